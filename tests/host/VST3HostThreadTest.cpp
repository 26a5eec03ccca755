// A host that calls from a thread of its own. On Linux the client services its messages on a
// background thread of its own until a host attaches its run loop, which a host does only for an
// editor shown in its window; every call this test makes therefore comes from a thread other than
// the plug-in's message thread, where the parameter state's timer writes into the undo history.
// The TSan stage builds the bundle and this test with ThreadSanitizer: any race fails it there.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"
#include "host/RawVST3Instance.h"

namespace
{
class VST3HostThread : public RawVST3Test
{
protected:
    void SetUp() override
    {
        RawVST3Test::SetUp();

        if (! HasFatalFailure())
        {
            writePreset ("Alpha", 0.25);
            writePreset ("Beta", 0.75);
        }
    }
};

/** The host's loop: a Level edit, a change to program 0 and to 1 at every turn, and at every 50th
    turn a restore of the state with the controller's sync. Long enough for the parameter state's
    timer (ten times a second) to write the edits into the undo history many times over. */
void hostLoop (RawVST3Instance& instance)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (int turn = 0; turn < 200 || juce::Time::getMillisecondCounter() - start < 2000; ++turn)
    {
        ASSERT_NE (instance.levelID, 0u);

        instance.controller->setParamNormalized (instance.levelID, (double) (turn % 97) / 96.0);

        // A host's events come apart in time: the timer gets to record the edit in between.
        juce::Thread::sleep (2);

        instance.controller->setParamNormalized (instance.programID, 0.0);
        instance.controller->setParamNormalized (instance.programID, 1.0);

        if (turn % 50 == 0)
        {
            const auto state = instance.getState();
            instance.setState (state);
            instance.setComponentState (state);
        }
    }
}
} // namespace

TEST_F (VST3HostThread, CallsWithTheEditorClosed)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    hostLoop (instance);
    instance.expectParametersInRange();
}

TEST_F (VST3HostThread, CallsWithTheEditorOpen)
{
    RawVST3Instance instance;
    ASSERT_EQ (instance.numPrograms, 2);
    instance.openEditor();
    hostLoop (instance);
    instance.expectParametersInRange();
    instance.closeEditor();
}
