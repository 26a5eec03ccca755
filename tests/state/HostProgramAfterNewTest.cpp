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

/** A host's program choice as the VST3 client passes it on: only when it differs from the
    current program. */
void chooseProgram (juce::AudioProcessor& processor, int program)
{
    if (program != processor.getCurrentProgram())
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

    // The client's reads for its program parameter's default lie among the programs: one in the
    // call that makes the processor, one as its controller connects.
    for (int read = 0; read < 2; ++read)
    {
        if (read == 1)
            processor->setIHostApplication (nullptr);

        const auto current = processor->getCurrentProgram();
        EXPECT_GE (current, 0);
        EXPECT_LT (current, 2);
    }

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

// The client's own reads are due only within the host call that made them due: on the message
// thread, until the next turn of the message loop. Every state call makes two due (a sync of the
// controller reads twice); any other read is a host's request and gets -1 while no preset is current.
TEST_F (HostProgramAfterNew, ClientReadsLastUntilTheNextTurnOfTheMessageLoop)
{
    writePreset ("Alpha", { { "TONE", -3.0f } });
    writePreset ("Beta", { { "TONE", 3.0f } });

    {
        AsVST3Client client;
        createProcessor();
    }

    auto& p = *processor;
    auto reads = [&p] (int count)
    {
        std::vector<int> answers;
        for (int i = 0; i < count; ++i)
            answers.push_back (p.getCurrentProgram());
        return answers;
    };

    EXPECT_EQ (reads (1), std::vector<int> ({ 0 }));
    p.setIHostApplication (nullptr);
    EXPECT_EQ (reads (2), std::vector<int> ({ 0, -1 }));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    EXPECT_EQ (reads (3), std::vector<int> ({ 0, 0, -1 }));

    const std::function<void()> stateCalls[] = {
        [&] { p.getStateInformation (state); },
        [&] { p.setStateInformation (state.getData(), (int) state.getSize()); },
        [&] { p.setIHostApplication (nullptr); },
    };

    for (const auto& call : stateCalls)
    {
        // Again and again: a second call replaces what the first made due, it does not add to it.
        call();
        call();
        EXPECT_EQ (reads (1), std::vector<int> ({ 0 }));
        runMessageLoop (20);
        EXPECT_EQ (reads (1), std::vector<int> ({ -1 }));
    }
}
