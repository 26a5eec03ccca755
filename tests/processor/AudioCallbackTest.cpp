#include "tests/processor/ProcessorTestUtils.h"

#include "processor/SynthProcessor.h"

#include <algorithm>
#include <limits>
#include <random>
#include <thread>

using namespace processor_test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    float meterFor (float sample)
    {
        return std::log ((std::abs (sample) + 0.0125f) / 0.0125f) / 4.39444923f;
    }

    struct PreparedProcessor
    {
        explicit PreparedProcessor (bool gateOn = true, int maxBlock = blockSize, double sampleRate = rate)
        {
            setParameter (p, "GATE", gateOn ? 1.0f : 0.0f);
            p.prepareToPlay (sampleRate, maxBlock);
        }

        CRVHissGardenAudioProcessor p;
    };
}

TEST (AudioCallback, GateOffGivesExactZerosAndMeterZero)
{
    PreparedProcessor prepared (false);
    prepared.p.parameterState.getRawParameterValue ("GAIN")->store (10.0f);

    for (int b = 0; b < 20; ++b)
    {
        const auto block = renderBlock (prepared.p, 2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (block.getSample (c, i), 0.0f);
    }

    EXPECT_EQ (prepared.p.getOutputGainMeterLevel(), 0.0f);
}

TEST (AudioCallback, GateOnPlaysIdenticalChannelsAndPublishesLoad)
{
    PreparedProcessor prepared;
    juce::AudioBuffer<float> block;

    // A value no block can publish, so that only a write by the callback passes below.
    prepared.p.cpuLoadPercent.store (-1.0f);

    for (int b = 0; b < 40; ++b)
        block = renderBlock (prepared.p, 2, blockSize);

    const auto level = rms (block.getReadPointer (0), blockSize);
    EXPECT_GT (level, 0.01);
    EXPECT_LT (level, 1.0);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (block.getSample (0, i), block.getSample (1, i));

    const auto load = prepared.p.cpuLoadPercent.load();
    EXPECT_TRUE (load >= 0.0f && load <= 100.0f) << load;
}

TEST (AudioCallback, LevelCurveAndSettledGain)
{
    EXPECT_FLOAT_EQ (SynthProcessor::levelToGain (0.0f), 0.0f);
    EXPECT_NEAR (SynthProcessor::levelToGain (5.0f), 0.1f, 1.0e-6f);
    EXPECT_NEAR (SynthProcessor::levelToGain (10.0f), 1.0f, 1.0e-6f);

    // Same noise in both: once the gain smoothers settle, Level 5 is exactly a tenth of Level 10.
    PreparedProcessor loud, quiet;
    setParameter (loud.p, "GAIN", 10.0f);
    setParameter (quiet.p, "GAIN", 5.0f);

    const auto a = renderSamples (loud.p, 40, blockSize);
    const auto b = renderSamples (quiet.p, 40, blockSize);

    for (size_t i = a.size() - 1024; i < a.size(); ++i)
    {
        if (std::abs (a[i]) > 1.0e-3f)
        {
            ASSERT_NEAR (b[i] / a[i], 0.1f, 1.0e-4f) << i;
        }
    }
}

TEST (AudioCallback, TwoProcessorsRenderIdenticalOutput)
{
    PreparedProcessor a, b;
    setParameter (a.p, "TONE", -3.0f);
    setParameter (b.p, "TONE", -3.0f);

    for (int size : { 512, 17, 1, 0, 300, 512 })
    {
        const auto x = renderBlock (a.p, 2, size);
        const auto y = renderBlock (b.p, 2, size);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                ASSERT_EQ (x.getSample (c, i), y.getSample (c, i)) << size << " " << i;
    }
}

namespace
{
    // A kernel of its own, driven as the Part for the audio callback states, with the white noise
    // taken from std::mt19937_64 seeded 5489 and converted by the direct double conversion. Its
    // output is a fixed function of its input, so the processor's blocks match it bit for bit only
    // if the processor fed its kernel exactly these samples.
    struct ExpectedRendering
    {
        explicit ExpectedRendering (CRVHissGardenAudioProcessor& p) : processor (p) {}

        void prepare (double sampleRate)
        {
            kernel = std::make_unique<mydsp>();
            map = std::make_unique<MapUI>();
            kernel->init ((int) sampleRate);
            kernel->buildUserInterface (map.get());
            map->setControlValue ("ALPHA_SMOOTH", std::exp (-12.566371f / (float) (int) sampleRate));
        }

        void release() { kernel->instanceClear(); }

        std::vector<float> render (int numSamples)
        {
            auto value = [this] (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); };
            map->setControlValue ("GATE", value ("GATE") != 0.0f ? 1.0f : 0.0f);
            map->setControlValue ("GAIN", 0.0125f * (std::exp (value ("GAIN") / 10.0f * 4.39444923f) - 1.0f));
            map->setControlValue ("ATTACK", value ("ATTACK") / 1000.0f);
            map->setControlValue ("RELEASE", value ("RELEASE") / 1000.0f);
            map->setControlValue ("TONE", value ("TONE") / 3.0f);

            for (const char* id : { "LOW_CUT_FREQ", "HIGH_CUT_ORDER", "LOW_CUT_ORDER", "HIGH_CUT_FREQ" })
                map->setControlValue (id, value (id));

            std::vector<float> input ((size_t) numSamples), left ((size_t) numSamples), right ((size_t) numSamples);

            for (auto& x : input)
                x = 2.0f * (float) ((double) noise() * 0x1p-64) - 1.0f;

            float* ins[] = { input.data() };
            float* outs[] = { left.data(), right.data() };
            const juce::ScopedNoDenormals noDenormals; // as in the audio callback
            kernel->compute (numSamples, ins, outs);
            return left;
        }

        CRVHissGardenAudioProcessor& processor;
        std::mt19937_64 noise { 5489u };
        std::unique_ptr<mydsp> kernel;
        std::unique_ptr<MapUI> map;
    };
}

TEST (AudioCallback, KernelInputIsTheMT19937_64SequenceAcrossPrepareAndRelease)
{
    CRVHissGardenAudioProcessor p;
    setParameter (p, "GATE", 1.0f);
    setParameter (p, "ATTACK", 0.0f);
    setParameter (p, "TONE", -2.0f);
    setParameter (p, "LOW_CUT_ORDER", 1.0f);
    setParameter (p, "HIGH_CUT_ORDER", 2.0f);
    ExpectedRendering expected (p);

    const struct { const char* step; double rate; std::vector<int> blocks; } steps[] = {
        { "prepare", 48000.0, { 512, 17, 1, 0, 300, 512 } },
        { "release", 0.0, { 512, 64 } },
        { "prepare", 44100.0, { 256, 255, 3 } },
        { "release", 0.0, { 200 } },
        { "release", 0.0, { 256 } },
        { "prepare", 48000.0, { 512, 512 } },
    };

    int position = 0;

    for (const auto& step : steps)
    {
        if (step.rate > 0.0)
        {
            p.prepareToPlay (step.rate, 512);
            expected.prepare (step.rate);
        }
        else
        {
            p.releaseResources();
            expected.release();
        }

        for (int size : step.blocks)
        {
            const auto block = renderBlock (p, 2, size);
            const auto reference = expected.render (size);

            for (int i = 0; i < size; ++i)
            {
                ASSERT_EQ (block.getSample (0, i), reference[(size_t) i]) << "after " << step.step << ", sample " << position + i;
                ASSERT_EQ (block.getSample (1, i), reference[(size_t) i]) << "after " << step.step << ", sample " << position + i;
            }

            position += size;
        }
    }

    // The gate was open all along, so every block carried the noise.
    EXPECT_GT (rms (renderBlock (p, 2, 512).getReadPointer (0), 512), 0.01);
}

TEST (AudioCallback, MonoBusGetsTheFirstOutput)
{
    CRVHissGardenAudioProcessor mono, stereo;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (mono.setBusesLayout (layout));

    for (auto* p : { &mono, &stereo })
    {
        setParameter (*p, "GATE", 1.0f);
        p->prepareToPlay (rate, blockSize);
    }

    for (int b = 0; b < 5; ++b)
    {
        const auto m = renderBlock (mono, 1, blockSize);
        const auto s = renderBlock (stereo, 2, blockSize);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (m.getSample (0, i), s.getSample (0, i));
    }
}

// After a prepare, a release or PANIC the sound comes back at the chosen setting, faded in only by
// the envelope (from silence, over about a thousand samples with the shortest attack). A twin that
// plays the same setting on the same noise without the interruption gives the settled sound: no
// 25 ms window of the first half second is more than 1 dB louder than the twin's, and once the
// attack is over (from 100 ms on) none more than 1 dB quieter.
TEST (AudioCallback, PrepareReleaseAndPanicComeBackAtTheChosenSound)
{
    struct Setting { const char* name; float tone, lowOrder, highOrder; };
    constexpr Setting settings[] = { { "Red, Low-Cut 2 kHz order 4", -6.0f, 4.0f, 0.0f },
                                     { "Violet, High-Cut 2 kHz order 2", 6.0f, 0.0f, 2.0f } };
    enum class Event { prepare, prepareFromAnotherRate, release, panic };

    for (double sampleRate : { 44100.0, 48000.0, 192000.0, 768000.0 })
    {
        const int rate = (int) sampleRate;
        const int window = rate / 40;
        const int blocks = rate / 2 / blockSize + 1;

        for (const auto& setting : settings)
        {
            for (auto event : { Event::prepare, Event::prepareFromAnotherRate, Event::release, Event::panic })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, " << setting.name << ", event " << (int) event);
                CRVHissGardenAudioProcessor interrupted, twin;

                for (auto* p : { &interrupted, &twin })
                {
                    setParameter (*p, "GATE", 1.0f);
                    setParameter (*p, "TONE", setting.tone);
                    setParameter (*p, "LOW_CUT_FREQ", 2000.0f);
                    setParameter (*p, "LOW_CUT_ORDER", setting.lowOrder);
                    setParameter (*p, "HIGH_CUT_FREQ", 2000.0f);
                    setParameter (*p, "HIGH_CUT_ORDER", setting.highOrder);
                }

                interrupted.prepareToPlay (event == Event::prepareFromAnotherRate ? 96000.0 : sampleRate, blockSize);
                twin.prepareToPlay (sampleRate, blockSize);

                // The same number of blocks on both, so that both draw the same noise from here on.
                renderSamples (interrupted, blocks / 2, blockSize);
                renderSamples (twin, blocks / 2, blockSize);

                if (event == Event::prepare || event == Event::prepareFromAnotherRate)
                    interrupted.prepareToPlay (sampleRate, blockSize);
                else if (event == Event::release)
                    interrupted.releaseResources();
                else
                    std::thread ([&] { interrupted.releaseResources(); }).join(); // the panic button's thread

                const auto after = renderSamples (interrupted, blocks, blockSize);
                const auto settled = renderSamples (twin, blocks, blockSize);
                const auto level = rms (settled.data(), (int) settled.size());

                EXPECT_LT (std::abs (after[0]), 0.02 * level) << "the envelope starts from silence";

                for (int w = 0; w < 20; ++w)
                {
                    const auto db = 20.0 * std::log10 (rms (after.data() + w * window, window) / rms (settled.data() + w * window, window));
                    EXPECT_LE (db, 1.0) << "window at " << w * 25 << " ms";

                    if (w >= 4)
                    {
                        EXPECT_GE (db, -1.0) << "window at " << w * 25 << " ms";
                    }
                }
            }
        }
    }
}

TEST (AudioCallback, RePrepareAtAnotherRateSetsToneSmoothing)
{
    CRVHissGardenAudioProcessor p;
    CRVProcessorGraph graph (p.parameterState, 0, 2);

    for (double sampleRate : { 48000.0, 96000.0, 44100.0, 192000.0 })
    {
        graph.prepare (sampleRate, 256);
        auto* kernel = graph.getSynth().getKernel();
        ASSERT_NE (kernel, nullptr);
        EXPECT_NEAR (readKernelControl (*kernel, "ALPHA_SMOOTH"), std::exp (-12.566371f / (float) sampleRate), 1.0e-7f)
            << sampleRate;
        EXPECT_FLOAT_EQ (readKernelControl (*kernel, "GAIN"), 0.5f);
    }

    EXPECT_NEAR (std::exp (-12.566371f / 48000.0f), 0.99973824f, 1.0e-7f);
}

TEST (AudioCallback, ParametersReachTheKernelConverted)
{
    CRVHissGardenAudioProcessor p;
    CRVProcessorGraph graph (p.parameterState, 0, 2);
    graph.prepare (rate, 64);

    const struct { const char* id; float user; float kernel; } cases[] = {
        { "GATE", 1.0f, 1.0f },
        { "GAIN", 5.0f, 0.1f },
        { "ATTACK", 250.0f, 0.25f },
        { "RELEASE", 1500.0f, 1.5f },
        { "TONE", -6.0f, -2.0f },
        { "LOW_CUT_FREQ", 440.0f, 440.0f },
        { "HIGH_CUT_FREQ", 9000.0f, 9000.0f },
        { "LOW_CUT_ORDER", 3.0f, 3.0f },
        { "HIGH_CUT_ORDER", 4.0f, 4.0f },
    };

    for (const auto& c : cases)
        setParameter (p, c.id, c.user);

    juce::AudioBuffer<float> buffer (2, 64);
    graph.render (buffer);

    for (const auto& c : cases)
        EXPECT_NEAR (readKernelControl (*graph.getSynth().getKernel(), c.id), c.kernel, 1.0e-4f * std::max (1.0f, std::abs (c.kernel))) << c.id;
}

TEST (AudioCallback, MeterFollowsTheInverseLevelCurve)
{
    PreparedProcessor prepared;
    juce::AudioBuffer<float> block;

    for (int b = 0; b < 20; ++b)
        block = renderBlock (prepared.p, 2, blockSize);

    const auto first = block.getSample (0, 0);
    EXPECT_NEAR (prepared.p.getOutputGainMeterLevel(), meterFor (first), 1.0e-6f);

    // A sample at the gain of Level L reads L / 10.
    for (float level : { 0.0f, 2.5f, 5.0f, 8.0f, 10.0f })
        EXPECT_NEAR (meterFor (SynthProcessor::levelToGain (level)), level / 10.0f, 1.0e-5f) << level;

    // Gate off: the meter drops to 0 at once, while the sound still dies away.
    setParameter (prepared.p, "GATE", 0.0f);
    EXPECT_EQ (prepared.p.getOutputGainMeterLevel(), 0.0f);
}

TEST (AudioCallback, HostileBlocksRenderWithoutCrashing)
{
    // Before any prepare: silence, no crash.
    {
        CRVHissGardenAudioProcessor p;
        setParameter (p, "GATE", 1.0f);
        p.releaseResources();
        juce::AudioBuffer<float> buffer (2, 256);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.7f, 256);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
        EXPECT_EQ (p.getOutputGainMeterLevel(), meterFor (0.0f));
    }

    // A block twice the prepared size renders in slices: the same samples as two regular blocks.
    PreparedProcessor sliced (true, 256), regular (true, 256);
    for (int b = 0; b < 3; ++b)
    {
        const auto big = renderBlock (sliced.p, 2, 512);
        const auto first = renderBlock (regular.p, 2, 256);
        const auto second = renderBlock (regular.p, 2, 256);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (big.getSample (1, i), first.getSample (1, i));
            ASSERT_EQ (big.getSample (1, 256 + i), second.getSample (1, i));
        }
    }

    // An empty block renders nothing and keeps the levels.
    const auto meter = sliced.p.getOutputGainMeterLevel();
    renderBlock (sliced.p, 2, 0);
    EXPECT_EQ (sliced.p.getOutputGainMeterLevel(), meter);
}

TEST (AudioCallback, NonFiniteParameterValuesTakeTheDefault)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // A NaN Gate does not open the gate.
    {
        PreparedProcessor prepared (false);
        prepared.p.parameterState.getRawParameterValue ("GATE")->store (nan);
        const auto samples = renderSamples (prepared.p, 10, blockSize);
        for (auto s : samples)
            ASSERT_EQ (s, 0.0f);
        EXPECT_EQ (prepared.p.getOutputGainMeterLevel(), 0.0f);
    }

    // Non-finite Level, Tone or cut-off: the same output as their defaults, never NaN.
    for (const char* id : { "GAIN", "TONE", "ATTACK", "LOW_CUT_FREQ", "HIGH_CUT_ORDER" })
    {
        for (float bad : { nan, inf, -inf })
        {
            PreparedProcessor hostile, reference;
            hostile.p.parameterState.getRawParameterValue (id)->store (bad);
            const auto a = renderSamples (hostile.p, 8, blockSize);
            const auto b = renderSamples (reference.p, 8, blockSize);

            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (a[i], b[i]) << id << " " << bad << " " << i;
        }
    }
}

// Zero, negative, NaN, infinite or absurdly high rates: never NaN, never louder than at 48 kHz
// (silence until a prepare with a usable rate), and the level and CPU meters fall to 0.
TEST (AudioCallback, HostRatesOutOfRangeStaySilentUntilAUsablePrepare)
{
    auto loudRed = [] (CRVHissGardenAudioProcessor& p)
    {
        setParameter (p, "GATE", 1.0f);
        setParameter (p, "GAIN", 10.0f);
        setParameter (p, "TONE", -6.0f);
    };

    CRVHissGardenAudioProcessor reference;
    loudRed (reference);
    reference.prepareToPlay (48000.0, blockSize);
    const auto at48k = renderSamples (reference, 40, blockSize);
    const auto levelAt48k = rms (at48k.data() + 20 * blockSize, 20 * blockSize);
    ASSERT_GT (levelAt48k, 0.01);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    for (double bad : { 0.0, -1.0, -48000.0, nan, inf, -inf, 1.0e12, 1.0e300, 7999.0, 1536001.0 })
    {
        CRVHissGardenAudioProcessor p;
        loudRed (p);
        p.prepareToPlay (48000.0, blockSize);
        renderSamples (p, 4, blockSize);

        ASSERT_GT (p.cpuLoadPercent.load(), 0.0f);
        p.prepareToPlay (bad, blockSize);
        EXPECT_EQ (p.cpuLoadPercent.load(), 0.0f) << bad << ": nothing renders, so the CPU meter reads 0";
        const auto samples = renderSamples (p, 40, blockSize);
        EXPECT_EQ (p.cpuLoadPercent.load(), 0.0f) << bad;

        ASSERT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); })) << bad;
        EXPECT_LE (rms (samples.data(), (int) samples.size()), levelAt48k) << bad;
        EXPECT_EQ (p.getOutputGainMeterLevel(), 0.0f) << bad;

        p.prepareToPlay (44100.0, blockSize);
        const auto again = renderSamples (p, 40, blockSize);
        EXPECT_GT (rms (again.data() + 20 * blockSize, 20 * blockSize), 0.01) << "after " << bad;
    }

    // The extremes of the range render.
    for (double edge : { 8000.0, 1536000.0 })
    {
        CRVHissGardenAudioProcessor p;
        loudRed (p);
        p.prepareToPlay (edge, blockSize);
        const auto samples = renderSamples (p, 40, blockSize);
        EXPECT_GT (rms (samples.data() + 20 * blockSize, 20 * blockSize), 0.001) << edge;
    }
}

// The CPU load is the time a block took against the time that block lasts, whatever block size
// was announced at prepare. Prepared for 4096 and rendered in blocks of 64 it must read about what
// matched blocks of 64 read, not a 64th of it; prepared for 64 and rendered in blocks of 4096, not
// 64 times as much. Medians of interleaved rounds, so that a stall of the machine cannot decide.
TEST (AudioCallback, LoadIsMeasuredAgainstTheRenderedBlock)
{
    auto median = [] (std::vector<float> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };

    for (int rendered : { 64, 4096 })
    {
        PreparedProcessor matched (true, rendered), mismatched (true, rendered == 64 ? 4096 : 64);
        std::vector<float> matchedLoads, mismatchedLoads;

        for (int round = 0; round < 15; ++round)
        {
            for (auto* prepared : { &matched, &mismatched })
            {
                renderSamples (prepared->p, rendered == 64 ? 64 : 4, rendered);
                (prepared == &matched ? matchedLoads : mismatchedLoads).push_back (prepared->p.cpuLoadPercent.load());
            }
        }

        const auto expected = median (matchedLoads), measured = median (mismatchedLoads);
        ASSERT_GT (expected, 0.0f) << rendered;
        EXPECT_GT (measured, expected / 8.0f) << "blocks of " << rendered;
        EXPECT_LT (measured, expected * 8.0f) << "blocks of " << rendered;
    }
}
