// The host's program value and its program requests, through the bundle's raw IComponent and
// IEditController, in the orders hosts use and with a host's own pauses between its calls. The
// host calls from a thread other than the plug-in's message thread here (no editor is attached),
// as a host does while the editor is closed.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"
#include "host/RawVST3Instance.h"

#include <functional>

namespace
{
using RawInstance = RawVST3Instance;

/** Two programs, Alpha and Beta, in name order, with Tone values of their own. */
constexpr double alphaTone = 0.25, betaTone = 0.75, editedTone = 0.4;

/** A state saved by another instance: Beta loaded and Tone edited, or no preset and Tone edited. */
juce::MemoryBlock savedState (bool withBeta)
{
    RawInstance saver;

    if (withBeta)
        saver.chooseProgram (1);

    saver.controller->setParamNormalized (saver.toneID, editedTone);
    return saver.getState();
}

/** The value the host's controller shows for the program parameter, sent back as a request. */
void echoTheProgramValue (RawInstance& p)
{
    p.controller->setParamNormalized (p.programID, p.controller->getParamNormalized (p.programID));
}

struct ProgramCase
{
    const char* name;
    bool restoresBeta;  // the state restored names Beta (otherwise no preset); unused without a restore
    // The host's calls, with wait() between them.
    std::function<void (RawInstance&, const juce::MemoryBlock&, const std::function<void()>&)> calls;
    const char* preset;  // what the state names at the end
    double tone;
    double programValue; // the program parameter at the end, -1 when not checked
};

class VST3HostProgram : public RawVST3Test
{
protected:
    void SetUp() override
    {
        RawVST3Test::SetUp();

        if (! HasFatalFailure())
        {
            writePreset ("Alpha", alphaTone);
            writePreset ("Beta", betaTone);
        }
    }
};
} // namespace

// No clock anywhere: whatever the host did before and however long ago, its program value lies
// among the programs, a request for a program is never dropped, and after a restore the host is
// shown the restored preset's program, whose echo keeps the restored sound. A state that names no
// listed preset shows the program the host was shown before (program 0 on a fresh instance), and
// an echo of that keeps the restored sound as well.
TEST_F (VST3HostProgram, EveryOrderAndEveryPauseGivesTheSameAnswers)
{
    const ProgramCase cases[] = {
        { "fresh: the usual sync, then program 0", false,
          [] (RawInstance& p, const juce::MemoryBlock&, const std::function<void()>& wait)
          {
              p.sync(); wait(); p.chooseProgram (0);
          }, "Alpha", alphaTone, 0.0 },
        { "fresh: an autosave's getState, then program 0", false,
          [] (RawInstance& p, const juce::MemoryBlock&, const std::function<void()>& wait)
          {
              p.getState(); wait(); p.chooseProgram (0);
          }, "Alpha", alphaTone, 0.0 },
        { "fresh: a sync, a getState, program 1, then program 0", false,
          [] (RawInstance& p, const juce::MemoryBlock&, const std::function<void()>& wait)
          {
              p.sync(); wait(); p.getState(); wait(); p.chooseProgram (1); wait(); p.getState(); wait(); p.chooseProgram (0);
          }, "Alpha", alphaTone, 0.0 },
        { "fresh: the sync asks for nothing", false,
          [] (RawInstance& p, const juce::MemoryBlock&, const std::function<void()>& wait)
          {
              p.sync(); wait(); p.sync();
          }, "Untitled", 0.5, 0.0 },
        { "restore, the controller synced a while later", true,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.setComponentState (state);
          }, "Beta", editedTone, 1.0 },
        { "restore, sync, the host sends its program value back", true,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.setComponentState (state); wait(); echoTheProgramValue (p); wait(); echoTheProgramValue (p);
          }, "Beta", editedTone, 1.0 },
        { "restore, getState, the host asks for the restored program", true,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.getState(); wait(); p.chooseProgram (1);
          }, "Beta", editedTone, -1.0 },
        { "restore, then another program, then the restored one", true,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.sync(); wait(); p.chooseProgram (0); wait(); p.chooseProgram (1);
          }, "Beta", betaTone, 1.0 },
        { "restore no preset, sync, the host sends its program value back", false,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.setComponentState (state); wait(); echoTheProgramValue (p);
          }, "Untitled", editedTone, 0.0 },
        { "program 1, restore no preset, the host sends its program value back", false,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.chooseProgram (1); wait(); p.setState (state); wait(); p.sync(); wait(); echoTheProgramValue (p);
          }, "Untitled", editedTone, 1.0 },
        { "restore no preset, then program 1 and program 0", false,
          [] (RawInstance& p, const juce::MemoryBlock& state, const std::function<void()>& wait)
          {
              p.setState (state); wait(); p.sync(); wait(); p.chooseProgram (1); wait(); p.chooseProgram (0);
          }, "Alpha", alphaTone, 0.0 },
    };

    const auto betaState = savedState (true);
    const auto untitledState = savedState (false);
    ASSERT_EQ (RawInstance::presetAndTone (betaState).first, "Beta");
    ASSERT_NEAR (RawInstance::presetAndTone (betaState).second, editedTone, 1.0e-6);
    ASSERT_EQ (RawInstance::presetAndTone (untitledState).first, "Untitled");

    for (const auto& c : cases)
    {
        for (int delay : { 0, 50, 150, 400 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (delay) + " ms between calls");
            RawInstance p;
            ASSERT_EQ (p.numPrograms, 2);
            ASSERT_EQ (p.programName (0), "Alpha");

            const auto wait = [&p, delay]
            {
                juce::Thread::sleep (delay);
                p.expectParametersInRange();
            };

            c.calls (p, c.restoresBeta ? betaState : untitledState, wait);
            wait();

            const auto [preset, tone] = p.presetAndTone();
            EXPECT_EQ (preset, c.preset);
            EXPECT_NEAR (tone, c.tone, 1.0e-6);

            if (c.programValue >= 0.0)
            {
                p.sync();
                EXPECT_EQ (p.controller->getParamNormalized (p.programID), c.programValue);
            }
        }
    }
}

// With fewer than two presets the client makes no program parameter, and nothing is loaded.
TEST_F (VST3HostProgram, WithoutAProgramListNothingLoads)
{
    for (int presets : { 0, 1 })
    {
        SCOPED_TRACE (presets);
        presetFolder().deleteRecursively();

        for (int i = 0; i < presets; ++i)
            writePreset ("Preset " + juce::String (i), 0.1);

        RawInstance p;
        EXPECT_EQ (p.numPrograms, 0);
        p.sync();
        p.expectParametersInRange();
        EXPECT_EQ (p.presetAndTone().first, "Untitled");
    }
}
