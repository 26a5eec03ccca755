/*
 * Probes the kernel's boundary behavior through KernelHarness. It covers silence with the gate
 * off, zero-length calls, the floor on envelope times, the clamping of cut-offs, sample rates and
 * stage orders, restarts after instanceClear, default control values, and independence from block
 * size. Most tests render the same fixed noise through two kernels that differ in one setting and
 * compare the outputs exactly with ==, so any difference fails. Where only near-equality is
 * expected, they compare the part after a settling stretch against a fraction of its RMS.
 */
#include "tests/kernel/KernelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Gate on, gain 1, Tone as given; every other field keeps ReferenceControls' default, so both
    // cut stages stay at whatever order that default gives unless a test sets it.
    ReferenceControls gateOn (float tone = 0.0f)
    {
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.tone = tone;
        return c;
    }

    std::vector<float> renderWith (int rate, const ReferenceControls& c, size_t length, int blockSize = 256)
    {
        // A fresh kernel on each call, so no state carries over between renders. whiteNoise's
        // default seed gives every call the same input.
        KernelHarness h (rate);
        applyControls (h, c);
        return h.render (whiteNoise (length), blockSize);
    }

    // Skips the first from samples, usually a settling stretch; from must be less than x.size(),
    // or the division is by zero.
    double rms (const std::vector<float>& x, size_t from = 0)
    {
        double sum = 0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - from));
    }

    double maxAbsDiff (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
    {
        double worst = 0;
        // Indexes b up to a.size(), so b must be at least as long as a.
        for (size_t i = from; i < a.size(); ++i)
            worst = std::max (worst, std::abs ((double) a[i] - b[i]));
        return worst;
    }
}

TEST (NoiseKernel, GateOffFromTheStartGivesExactSilence)
{
    // Tone and both cut stages are active, so the whole chain is exercised, yet every sample must
    // be exactly 0.0, not merely small.
    auto c = gateOn (1.7f);
    c.gate = 0.0f;
    c.lowCutOrder = 2.0f;
    c.highCutOrder = 3.0f;

    for (int rate : { 8000, 44100, 192000 })
    {
        const auto out = renderWith (rate, c, 20000);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; })) << rate;
    }
}

TEST (NoiseKernel, EmptyCallChangesNothing)
{
    const auto input = whiteNoise (2048);
    const std::vector<float> firstHalf (input.begin(), input.begin() + 1024);
    const std::vector<float> secondHalf (input.begin() + 1024, input.end());

    KernelHarness plain (48000), interrupted (48000);
    applyControls (plain, gateOn (-1.0f));
    applyControls (interrupted, gateOn (-1.0f));

    const auto a1 = plain.render (firstHalf);
    const auto b1 = interrupted.render (firstHalf);

    // Sentinel values show any write: compute with 0 frames must leave them as they are.
    float dummyIn = 5.0f, dummyOut0 = 7.0f, dummyOut1 = 9.0f;
    float* ins[] = { &dummyIn };
    float* outs[] = { &dummyOut0, &dummyOut1 };
    interrupted.kernel->compute (0, ins, outs);
    EXPECT_EQ (dummyOut0, 7.0f);
    EXPECT_EQ (dummyOut1, 9.0f);

    EXPECT_TRUE (a1 == b1);
    // After the empty call both kernels must keep giving identical output, so the call also left
    // internal state untouched.
    EXPECT_TRUE (plain.render (secondHalf) == interrupted.render (secondHalf));
}

// The floor is the time constant whose one-pole coefficient is 0.999: 20.823 ms at 48 kHz.
TEST (NoiseKernel, EnvelopeTimesBelowTheFloorBehaveAsTheFloor)
{
    // 1 / (0.0010005003 × 48000) = 0.020823 s, the floor stated above.
    const float floorSeconds = 1.0f / (0.0010005003f * 48000.0f);
    EXPECT_NEAR (floorSeconds, 0.020823f, 1.0e-6f);

    // Renders 4096 samples with the gate on, then 4096 with it off, so both the attack and the
    // release shape the output.
    auto withTimes = [] (float attack, float release)
    {
        auto c = gateOn();
        c.attack = attack;
        c.release = release;
        KernelHarness h (48000);
        applyControls (h, c);
        const auto input = whiteNoise (8192);
        auto out = h.render ({ input.begin(), input.begin() + 4096 });
        c.gate = 0.0f;
        applyControls (h, c);
        const auto tail = h.render ({ input.begin() + 4096, input.end() });
        out.insert (out.end(), tail.begin(), tail.end());
        return out;
    };

    const auto atFloor = withTimes (floorSeconds, floorSeconds);

    // Zero, times below the floor, and a negative time must all give output bit-identical to the
    // floor.
    for (float t : { 0.0f, 0.005f, 0.02f, -1.0f })
        EXPECT_TRUE (withTimes (t, t) == atFloor) << t;

    // 30 ms is above the floor, so raising either time alone must change the output. This shows
    // the equality above does not come from the times being ignored.
    EXPECT_FALSE (withTimes (0.03f, floorSeconds) == atFloor);
    EXPECT_FALSE (withTimes (floorSeconds, 0.03f) == atFloor);
}

TEST (NoiseKernel, AttackCoversAllButAThousandthOfItsDistanceInItsTime)
{
    // With Tone 0 and the cut stages off, a slowly rising envelope scales the output; a twin
    // kernel with the shortest attack (settled within a few ms) gives the unscaled signal.
    auto c = gateOn();
    c.attack = 0.5f;
    KernelHarness h (48000);
    applyControls (h, c);

    KernelHarness settled (48000);
    auto s = c;
    s.attack = 0.0f;
    applyControls (settled, s);

    const auto input = whiteNoise (48000);
    const auto rising = h.render (input);
    const auto reference = settled.render (input);

    // At 0.5 s (sample 24000) the envelope has covered 99.9 %; at 0.1 s far less.
    auto ratioAround = [&] (size_t n)
    {
        // Least-squares gain of rising against reference over the 128 samples around n: sum(rising
        // × reference) / sum(reference²). This estimates the envelope level there.
        double num = 0, den = 0;
        for (size_t i = n - 64; i < n + 64; ++i)
        {
            num += (double) rising[i] * reference[i];
            den += (double) reference[i] * reference[i];
        }
        return num / den;
    };

    EXPECT_NEAR (ratioAround (24000), 0.999, 0.002);
    // At sample 4800 (0.1 s, a fifth of the attack time), the level must still be below 0.8.
    EXPECT_LT (ratioAround (4800), 0.8);
}

TEST (NoiseKernel, FractionalOrdersSwitchOnTheNextWholeStage)
{
    struct Case { float order; float sameAs; };

    // Orders round up to the next whole stage and are clamped to 0..4: 1.5 acts as 2, 0.2 as 1,
    // 3.01 as 4, 9 as 4, and -1 as 0.
    for (const auto& [order, sameAs] : { Case { 1.5f, 2.0f }, Case { 0.2f, 1.0f }, Case { 3.01f, 4.0f },
                                         Case { 9.0f, 4.0f }, Case { -1.0f, 0.0f } })
    {
        auto a = gateOn (0.3f), b = gateOn (0.3f);
        a.lowCutOrder = a.highCutOrder = order;
        b.lowCutOrder = b.highCutOrder = sameAs;
        EXPECT_TRUE (renderWith (48000, a, 4096) == renderWith (48000, b, 4096)) << order;
    }

    auto one = gateOn(), two = gateOn();
    one.lowCutOrder = 1.0f;
    two.lowCutOrder = 2.0f;
    // Orders 1 and 2 must differ, so the equalities above do not come from the stages having no
    // effect.
    EXPECT_FALSE (renderWith (48000, one, 4096) == renderWith (48000, two, 4096));
}

// Every cut-off up to 0.45 x rate is a corner of its own (the whole High-Cut range at 48 kHz);
// above that limit a cut-off acts as the limit, so settings beyond it converge on one sound.
TEST (NoiseKernel, CutOffsActUpToTheCornerLimitAndAsItAbove)
{
    for (bool highCut : { true, false })
    {
        SCOPED_TRACE (highCut ? "High-Cut" : "Low-Cut");

        auto cut = [highCut] (float frequency)
        {
            auto c = gateOn (0.5f);
            (highCut ? c.highCutOrder : c.lowCutOrder) = 2.0f;
            (highCut ? c.highCutFreq : c.lowCutFreq) = frequency;
            return c;
        };

        // 12, 16 and 20 kHz are all below 0.45 × 48000 = 21600 Hz, so each neighboring pair must
        // differ by more than 1 % of the RMS after 4096 settling samples.
        const auto at12k = renderWith (48000, cut (12000.0f), 8192);
        const auto at16k = renderWith (48000, cut (16000.0f), 8192);
        const auto at20k = renderWith (48000, cut (20000.0f), 8192);
        EXPECT_GT (maxAbsDiff (at12k, at16k, 4096), 0.01 * rms (at16k, 4096));
        EXPECT_GT (maxAbsDiff (at16k, at20k, 4096), 0.01 * rms (at20k, 4096));

        // At 8 kHz the limit is 3600 Hz.
        const auto atLimit = renderWith (8000, cut (3600.0f), 16384);
        const auto above = renderWith (8000, cut (5000.0f), 16384);
        const auto far = renderWith (8000, cut (20000.0f), 16384);
        // 5 kHz and 20 kHz both lie above the 3600 Hz limit, so after 12000 samples they must
        // match it within 1e-5 of its RMS. 3 kHz lies below the limit and must differ by more than
        // 1 %.
        EXPECT_LT (maxAbsDiff (atLimit, above, 12000), 1.0e-5 * rms (atLimit, 12000));
        EXPECT_LT (maxAbsDiff (atLimit, far, 12000), 1.0e-5 * rms (atLimit, 12000));
        EXPECT_GT (maxAbsDiff (atLimit, renderWith (8000, cut (3000.0f), 16384), 12000), 0.01 * rms (atLimit, 12000));
    }
}

TEST (NoiseKernel, SampleRatesOutsideTheRangeUseTheNearestLimit)
{
    const auto c = gateOn (1.0f);
    // 1536000 acts as the top rate. The rate just above it and INT_MAX must match it bit for bit,
    // and 768000 must differ, so the clamp is not set lower.
    const auto atTop = renderWith (1536000, c, 4096);
    EXPECT_TRUE (std::all_of (atTop.begin(), atTop.end(), [] (float x) { return std::isfinite (x); }));
    EXPECT_FALSE (renderWith (768000, c, 4096) == atTop);
    EXPECT_TRUE (renderWith (1536001, c, 4096) == atTop);
    EXPECT_TRUE (renderWith (std::numeric_limits<int>::max(), c, 4096) == atTop);

    // At the bottom, a rate of 0 and a negative rate must both render exactly like a rate of 1,
    // with finite output throughout.
    const auto at1 = renderWith (1, c, 4096);
    EXPECT_TRUE (std::all_of (at1.begin(), at1.end(), [] (float x) { return std::isfinite (x); }));
    EXPECT_TRUE (renderWith (0, c, 4096) == at1);
    EXPECT_TRUE (renderWith (-48000, c, 4096) == at1);
}

// A stage switched off keeps running on silence, so switching it on again starts it from
// near-zero memories, exactly as if it had never been on.
TEST (NoiseKernel, StageSwitchedOnAgainStartsFromDecayedMemories)
{
    for (bool highPass : { true, false })
    {
        SCOPED_TRACE (highPass ? "high-pass" : "low-pass");
        const auto input = whiteNoise (3 * 16384);
        auto segment = [&] (int i) { return std::vector<float> (input.begin() + i * 16384, input.begin() + (i + 1) * 16384); };

        auto stages = [&] (float order)
        {
            auto c = gateOn (0.8f);
            c.lowCutFreq = 400.0f;
            c.highCutFreq = 600.0f;
            (highPass ? c.lowCutOrder : c.highCutOrder) = order;
            return c;
        };

        // wasOn runs 4 stages, then 0, then 4; neverOn runs 0 until the last segment. The middle
        // 16384 samples are where wasOn's switched-off stages decay.
        KernelHarness wasOn (48000), neverOn (48000);
        applyControls (wasOn, stages (4));
        applyControls (neverOn, stages (0));
        wasOn.render (segment (0));
        neverOn.render (segment (0));

        applyControls (wasOn, stages (0));
        wasOn.render (segment (1));
        neverOn.render (segment (1));

        applyControls (wasOn, stages (4));
        applyControls (neverOn, stages (4));
        const auto a = wasOn.render (segment (2));
        const auto b = neverOn.render (segment (2));

        // Only near-equality is required, within 1e-6 of the RMS, because wasOn's memories may not
        // have reached exactly zero.
        EXPECT_LT (maxAbsDiff (a, b), 1.0e-6 * rms (b));
    }
}

TEST (NoiseKernel, ClearRestartsFromSilenceWithControlsKept)
{
    const auto input = whiteNoise (4096);
    KernelHarness fresh (48000), cleared (48000);
    const auto c = gateOn (-1.3f);
    applyControls (fresh, c);
    applyControls (cleared, c);

    // Rendering 5000 samples of other noise (seed 99) leaves state that instanceClear must erase.
    // The controls are not applied again, so the comparison also checks that they survive the
    // clear.
    cleared.render (whiteNoise (5000, 99));
    cleared.kernel->instanceClear();

    const auto expected = fresh.render (input);
    const auto actual = cleared.render (input);
    EXPECT_TRUE (expected == actual);

    // The envelope restarts from 0 (its first step covers 1/145 of the way at the shortest attack).
    EXPECT_LT (std::abs (actual[0]), 0.02 * rms (actual, 2048)) << "envelope restarts from 0";
}

TEST (NoiseKernel, ControlsStartAtTheirDefaults)
{
    KernelHarness h (48000);
    // Values are read straight from the slots after construction, before anything is set.
    const std::pair<const char*, float> defaults[] = {
        { "GATE", 0.0f }, { "GAIN", 0.5f }, { "ATTACK", 0.005f }, { "RELEASE", 0.002f },
        { "TONE", 0.0f }, { "ALPHA_SMOOTH", 0.999f }, { "LOW_CUT_FREQ", 200.0f },
        { "LOW_CUT_ORDER", 0.0f }, { "HIGH_CUT_FREQ", 2000.0f }, { "HIGH_CUT_ORDER", 0.0f },
    };

    for (const auto& [label, value] : defaults)
        EXPECT_EQ (*h.map.getLabelMap().at (label), value) << label;
}

TEST (NoiseKernel, BlockSizeOnlyMattersThroughControlChanges)
{
    // A settled Tone (smoothing pole 0) and a gliding one take different paths through the tilt.
    for (float alpha : { 0.0f, 0.999f })
    {
        auto c = gateOn (1.1f);
        c.alphaSmooth = alpha;
        c.lowCutOrder = 1.0f;
        c.highCutOrder = 2.0f;
        // The reference renders all 6000 samples as one block. Every other size, including 1 and
        // sizes that do not divide 6000, must match it bit for bit.
        const auto ref = renderWith (44100, c, 6000, 6000);

        for (int blockSize : { 1, 7, 11, 12, 13, 64, 65, 512 })
            EXPECT_TRUE (renderWith (44100, c, 6000, blockSize) == ref) << "block " << blockSize << ", alpha " << alpha;
    }
}
