// The VST3 client reads the current program to show it (its program parameter's default, and its
// value when the controller syncs with a state) and before passing a host's program request on.
// Seen through the bundle's raw IComponent and IEditController, in the orders hosts use.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"
#include "host/RawVST3Instance.h"
#include "processor/CRVHostProgramReads.h"

#include <functional>

namespace
{
using RawInstance = RawVST3Instance;

/** The name of the preset the component's state names. */
juce::String presetInState (RawInstance& instance)
{
    const auto state = instance.getState();
    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (document == nullptr || document->getChildElement (2) == nullptr)
        return "(no document)";

    return document->getChildElement (2)->getStringAttribute ("name");
}

/** Later, as a host's next event is: the host calls from a thread other than the client's message
    thread here, so the reads a call made due last only a short while after it. */
void later()
{
    juce::Thread::sleep (4 * CRVHostProgramReads::offThreadLifetimeMs);
}

using VST3ProgramReads = RawVST3Test;
} // namespace

TEST_F (VST3ProgramReads, ProgramZeroLoadsAndTheProgramParameterStaysInRange)
{
    struct Order
    {
        const char* name;
        std::function<void (RawInstance&)> run;
    };

    const Order orders[] = {
        { "the usual sync at start", [] (RawInstance& p) { p.sync(); } },
        { "a first getState with no sync", [] (RawInstance& p) { p.getState(); later(); } },
        { "setState with no setComponentState", [] (RawInstance& p)
          {
              p.sync();
              const auto state = p.getState();
              later();
              p.setState (state);
              later();
          } },
        { "a second sync later", [] (RawInstance& p)
          {
              p.sync();
              later();
              p.sync();
              EXPECT_EQ (p.numPrograms == 0 ? 0.0 : p.controller->getParamNormalized (p.programID), 0.0);
          } },
    };

    for (int presets : { 0, 1, 2, 5 })
    {
        presetFolder().deleteRecursively();

        for (int i = 0; i < presets; ++i)
            writePreset ("Preset " + juce::String (i), 0.1 + 0.2 * i);

        for (const auto& order : orders)
        {
            SCOPED_TRACE (juce::String (presets) + " presets, " + order.name);
            RawInstance instance;
            ASSERT_NE (instance.controller, nullptr);
            EXPECT_EQ (instance.numPrograms, presets > 1 ? presets : 0);
            instance.expectParametersInRange();

            order.run (instance);
            instance.expectParametersInRange();
            EXPECT_EQ (presetInState (instance), "Untitled") << "a preset was loaded without being asked for";

            if (presets < 2)
                continue;

            later();

            const auto first = instance.programName (0);
            ASSERT_TRUE (first.startsWith ("Preset "));
            instance.chooseProgram (0);
            EXPECT_EQ (presetInState (instance), first);
            instance.expectParametersInRange();
        }
    }
}
