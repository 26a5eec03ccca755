/*
 * Loads the plug-in bundle through JUCE's VST3 host and checks it from the host's side: its
 * factory description, bus layouts, the nine parameters plus bypass, and the noise it renders.
 * Before each test the fixture finds the bundle from the binary directory, requires exactly one
 * plug-in type in it, and creates a fresh instance at 48 kHz with 512-sample blocks. TearDown
 * releases that instance afterwards. renderRms drives processBlock and measures the settled
 * output, and expectedRms gives the analytic value the noise test accepts within 3 percent.
 */
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

// The bundle under test: its binary lies in <bundle>/Contents/<architecture>-linux.
static juce::File getBundle()
{
    return juce::File (HISSGARDEN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

class VST3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto bundle = getBundle();
        // A wrong build directory fails here, before the scan, rather than as an empty or
        // unexpected description list.
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
        ASSERT_EQ (bundle.getFileName(), juce::String ("HissGarden.vst3"));

        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        // With exactly one type, every test can take descriptions[0] as the plug-in.
        ASSERT_EQ (descriptions.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        // The instance is null when SetUp stopped early on a fatal assertion, and gtest still runs
        // TearDown in that case.
        if (instance != nullptr)
            instance->releaseResources();

        instance.reset();
    }

    // Indices follow the order checked in NineParametersPlusBypass: 0 is Gate, 1 Level, up to 8
    // High-Cut Slope, then 9 the bypass.
    juce::AudioProcessorParameter* parameter (int index) const
    {
        return instance->getParameters()[index];
    }

    /** Renders numBlocks blocks of 512 stereo samples and returns the RMS of channel 0 over the
        last `measured` blocks; checks on the way that both channels agree and all is finite. */
    double renderRms (int numBlocks, int measured)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double sum = 0.0;
        long count = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            // Each block starts from zeros, so a silent output reads as exactly 0 rather than as
            // leftovers of the previous block.
            buffer.clear();
            instance->processBlock (buffer, midi);

            for (int i = 0; i < 512; ++i)
            {
                const auto s = buffer.getSample (0, i);
                EXPECT_TRUE (std::isfinite (s));
                // The check needs the two channels to be identical sample for sample, not merely
                // close.
                EXPECT_EQ (s, buffer.getSample (1, i));

                // With renderRms (200, 150) only blocks 50 to 199 count, 150 × 512 = 76800
                // samples, while every block is still checked for finiteness and matching
                // channels.
                if (b >= numBlocks - measured)
                {
                    sum += (double) s * s;
                    ++count;
                }
            }
        }

        return std::sqrt (sum / (double) count);
    }

    /** RMS of the settled output for white noise at a Level: the Level curve's gain times the
        uniform noise's RMS, through the two DC blockers (Tone 0, both slopes off). */
    static double expectedRms (double level)
    {
        // The gain is 0.0125 × (81^(level/10) − 1): Level 10 gives 0.0125 × 80 = 1.0, Level 5
        // gives 0.0125 × 8 = 0.1, Level 8 about 0.408, and Level 0 exactly 0.
        const auto gain = 0.0125 * (std::exp (level / 10.0 * std::log (81.0)) - 1.0);
        auto blockerPowerGain = [] (double scale, double pole)
        {
            // Sum of the squared impulse response of (1 − z⁻¹)/(1 − pole·z⁻¹), times scale²; at
            // pole 0.995 the bracket is about 1.0025.
            return scale * scale * (1.0 + (1.0 - pole) * (1.0 - pole) / (1.0 - pole * pole));
        };

        // The 1/3 is the variance of uniform noise on −1..1; the two blockers bring the factor
        // under the root to about 0.147, so the RMS is about 0.384 × gain.
        return gain * std::sqrt (1.0 / 3.0 * blockerPowerGain (0.665, 0.995) * blockerPowerGain (0.9975, 0.995));
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (VST3Host, FactoryIdentity)
{
    const auto& d = *descriptions[0];
    EXPECT_EQ (d.name, juce::String ("HissGarden"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Corvane"));
    EXPECT_EQ (d.version, juce::String ("1.0.0"));
    EXPECT_EQ (d.category, juce::String ("Instrument|Generator|Tools"));
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_EQ (instance->getName(), juce::String ("HissGarden"));
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (VST3Host, BusLayout)
{
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    juce::AudioProcessor::BusesLayout surround;
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (instance->setBusesLayout (surround));

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // Mono is accepted and the channel count changes at once; a fresh instance per test keeps this
    // from reaching other tests.
    EXPECT_TRUE (instance->setBusesLayout (mono));
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);
}

TEST_F (VST3Host, NineParametersPlusBypass)
{
    struct Expected { const char* name; const char* low; const char* high; const char* byDefault; };
    const Expected expected[] = {
        { "Gate", "Off", "On", "Off" },
        { "Level", "0.000", "10.000", "8.000" },
        { "Attack", "0.00", "20000.00", "5.00" },
        { "Release", "0.00", "20000.00", "2.00" },
        { "Tone", "-6.000", "6.000", "0.000" },
        { "Low-Cut Frequency", "20.000", "20000.000", "200.000" },
        { "High-Cut Frequency", "20.000", "20000.000", "2000.000" },
        { "Low-Cut Slope", "0", "4", "0" },
        { "High-Cut Slope", "0", "4", "0" },
    };

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 10);

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), juce::String (expected[i].name));
        EXPECT_EQ (p->getText (0.0f, 100), juce::String (expected[i].low));
        EXPECT_EQ (p->getText (1.0f, 100), juce::String (expected[i].high));
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (expected[i].byDefault));
        // Matching the default's text shows a new instance starts at every default.
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (expected[i].byDefault));
    }

    // The slopes are float parameters that snap to whole stages.
    EXPECT_EQ (parameters[7]->getText (0.6f, 100), juce::String ("2"));
    // On the 0..4 range, 0.6 and 0.65 fall at 2.4 and 2.6, so the text names the nearest whole
    // stage.
    EXPECT_EQ (parameters[8]->getText (0.65f, 100), juce::String ("3"));

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The bypass comes after the nine checked above, as the tenth parameter.
    EXPECT_EQ (bypass, parameters[9]);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (VST3Host, PlaysShapedNoiseWhileTheGateIsOn)
{
    instance->prepareToPlay (48000.0, 512);

    // Gate off: silence.
    EXPECT_EQ (renderRms (20, 20), 0.0);

    // Gate on at the default Level 8: once the envelope and the gain have settled, white noise
    // of the Level's gain through the two DC blockers.
    parameter (0)->setValueNotifyingHost (1.0f);
    // The first 50 blocks, about 0.53 s at 48 kHz, let the envelope and gain settle; at Level 8
    // the expected RMS is about 0.157.
    const auto loud = renderRms (200, 150);
    EXPECT_NEAR (loud, expectedRms (8.0), 0.03 * expectedRms (8.0));

    // Level 5 from the host side.
    parameter (1)->setValueNotifyingHost (0.5f);
    EXPECT_EQ (parameter (1)->getCurrentValueAsText(), juce::String ("5.000"));
    // Expected here is about 0.1 × 0.384 ≈ 0.038.
    const auto quiet = renderRms (200, 150);
    EXPECT_NEAR (quiet, expectedRms (5.0), 0.03 * expectedRms (5.0));

    // Gate off again: the release runs out into silence.
    parameter (0)->setValueNotifyingHost (0.0f);
    // Only the last 10 of 100 blocks are measured, so the release has roughly 0.96 s to reach
    // silence.
    EXPECT_LT (renderRms (100, 10), 1.0e-6);
}
