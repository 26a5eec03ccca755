#include "support/HeaderTestFixture.h"

// New from the editor leaves no preset current while the host still shows the last program it
// chose; choosing any program then loads it. The VST3 host test covers a fresh instance and a
// restore; New exists only in the editor, so this runs in process, as the client would see it.
namespace
{
/** Processors built while this lives get the VST3 client's wrapper type, as the client makes them. */
struct AsVST3Client
{
    AsVST3Client() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
    ~AsVST3Client() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A host's program choice as the VST3 client passes it on: every one. */
void chooseProgram (juce::AudioProcessor& processor, int program)
{
    processor.setCurrentProgram (program);
}
} // namespace

class HostProgramAfterNew : public HeaderTestFixture
{
};

TEST_F (HostProgramAfterNew, EitherProgramLoadsAfterNew)
{
    writePreset ("Alpha", { { "TONE", -3.0f } });
    writePreset ("Beta", { { "TONE", 3.0f } });

    {
        AsVST3Client client;
        createProcessor();
    }

    // The client shows the current program in its program parameter: one of the programs.
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    openEditor();
    const std::map<juce::String, float> tones { { "Alpha", -3.0f }, { "Beta", 3.0f } };

    for (int program : { 0, 1 })
    {
        SCOPED_TRACE (program);
        chooseProgram (*processor, 1 - program);
        chooseProgram (*processor, program);
        ASSERT_EQ (presets().currentPresetIndex, program);

        commands().newPresetCallback();
        runMessageLoop();
        ASSERT_EQ (presets().currentPresetIndex, -1);
        ASSERT_NEAR (valueOf ("TONE"), 0.0f, 1.0e-5f);

        chooseProgram (*processor, program);
        EXPECT_EQ (presets().currentPresetIndex, program);
        EXPECT_NEAR (valueOf ("TONE"), tones.at (processor->getProgramName (program)), 1.0e-4f);
    }
}
