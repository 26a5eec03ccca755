#include "support/HeaderTestFixture.h"

#include <thread>

// A host's program request from a thread other than the message thread: the values change at
// once, and the load becomes an undo step of its own on the message thread, whether the parameter
// state's timer records its values before that or after.
namespace
{
/** Processors built while this lives get the VST3 client's wrapper type, as the client makes them. */
struct AsVST3Client
{
    AsVST3Client() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
    ~AsVST3Client() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};
} // namespace

class HostLoadElsewhere : public HeaderTestFixture
{
};

TEST_F (HostLoadElsewhere, TheLoadIsAStepOfItsOwnWhoeverRecordsItFirst)
{
    writePreset ("Alpha", { { "TONE", -3.0f } });
    writePreset ("Beta", { { "TONE", 3.0f } });

    for (const bool timerFirst : { false, true })
    {
        SCOPED_TRACE (timerFirst ? "the timer records the values first" : "the posted work runs first");

        {
            AsVST3Client client;
            createProcessor();
        }

        openEditor();
        editParameter ("TONE", 1.0f);
        runMessageLoop();
        ASSERT_NEAR (valueOf ("TONE"), 1.0f, 1.0e-4f);

        std::thread host ([this] { processor->setCurrentProgram (1); });
        host.join();
        EXPECT_NEAR (valueOf ("TONE"), 3.0f, 1.0e-4f) << "the values are in place when the call returns";

        // What the parameter state's timer does when it runs before the posted work.
        if (timerFirst)
            processor->flushParameterChanges();

        runMessageLoop();
        EXPECT_EQ (presets().currentPresetIndex, 1);
        EXPECT_TRUE (processor->undoManager.getUndoDescription().startsWith ("Load Preset: "));

        ASSERT_TRUE (processor->undoTransaction());
        EXPECT_NEAR (valueOf ("TONE"), 1.0f, 1.0e-4f) << "undoing the load keeps the edit before it";
        ASSERT_TRUE (processor->undoTransaction());
        EXPECT_NEAR (valueOf ("TONE"), 0.0f, 1.0e-4f);

        closeEditor();
    }
}
