// Host state and the program list, seen from JUCE's own VST3 host.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"

#include <cmath>
#include <set>

namespace
{
/** The host's state blob around a component state of our choosing. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** The plug-in's own document inside a host state blob. */
std::unique_ptr<juce::XmlElement> documentInside (const juce::MemoryBlock& hostState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

class VST3HostState : public FreshPresetFolderTest
{
protected:
    void SetUp() override
    {
        FreshPresetFolderTest::SetUp();
        if (HasFatalFailure())
            return;

        const auto bundle = juce::File (HISSGARDEN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static std::vector<float> values (juce::AudioPluginInstance& instance)
    {
        std::vector<float> result;

        for (int i = 0; i < 9; ++i)
            result.push_back (instance.getParameters()[i]->getValue());

        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace

TEST_F (VST3HostState, StateMovesToASecondInstance)
{
    auto first = create();
    ASSERT_NE (first, nullptr);

    const std::vector<float> edits { 1.0f, 0.25f, 0.7f, 0.1f, 0.875f, 0.3f, 0.6f, 0.5f, 1.0f };
    for (int i = 0; i < 9; ++i)
        first->getParameters()[i]->setValueNotifyingHost (edits[(size_t) i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto doc = documentInside (state);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "crv");
    EXPECT_EQ (doc->getNumChildElements(), 3);

    auto second = create();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (values (*second), values (*first));
    second->setStateInformation (state.getData(), (int) state.getSize());

    // The plug-in's own values (snapped to each parameter's grid) come across exactly ...
    juce::MemoryBlock restoredState;
    second->getStateInformation (restoredState);
    auto restoredDoc = documentInside (restoredState);
    ASSERT_NE (restoredDoc, nullptr);
    EXPECT_TRUE (restoredDoc->getChildElement (1)->isEquivalentTo (doc->getChildElement (1), false));

    // ... and the host sees what it set, up to that grid.
    const auto restored = values (*second), original = values (*first);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR (restored[i], original[i], 1.0e-4f) << i;
}

TEST_F (VST3HostState, GarbageStateChangesNothing)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    instance->getParameters()[4]->setValueNotifyingHost (0.8f);
    const auto before = values (*instance);

    const char zeros[4] = {};
    juce::MemoryBlock deep;
    {
        juce::String text ("<crv><metadata/><program TONE=\"0.1\"/>");
        text << juce::String::repeatedString ("<a>", 30000);
        const auto utf8 = text.toStdString();
        juce::MemoryOutputStream out (deep, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) utf8.size());
        out.write (utf8.data(), utf8.size());
        out.writeByte (0);
    }

    const std::vector<juce::MemoryBlock> componentStates {
        {}, juce::MemoryBlock (zeros, 4), juce::MemoryBlock ("not a state at all", 18), deep };

    for (const auto& component : componentStates)
    {
        const auto state = hostStateAround (component);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (values (*instance), before);
    }

    // Garbage that is not even the host's own wrapper.
    instance->setStateInformation (zeros, 4);
    instance->setStateInformation ("\x56\x43\x32\x21\xff\xff\xff\x7f", 8);
    EXPECT_EQ (values (*instance), before);
}

// The client strips a tail of its own ("JUCEPrivateData", preceded by the private data's 64-bit
// size) from every state before the plug-in sees it. A size that does not fit inside the state is
// no such tail: the state is restored as a state without one.
TEST_F (VST3HostState, APrivateDataSizeLargerThanTheStateIsNoTail)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    // The client's own state, to take its tail's layout from.
    instance->getParameters()[4]->setValueNotifyingHost (0.25f);
    juce::MemoryBlock written;
    instance->getStateInformation (written);
    auto document = documentInside (written);
    ASSERT_NE (document, nullptr);

    juce::MemoryBlock plugin;
    juce::AudioProcessor::copyXmlToBinary (*document, plugin);
    const juce::String identifier ("JUCEPrivateData");

    // The plug-in's document, the zero word, some private bytes, the size word and the marker.
    const auto componentState = [&] (juce::uint64 sizeField, size_t privateBytes)
    {
        juce::MemoryOutputStream out;
        out.write (plugin.getData(), plugin.getSize());
        out.writeInt64 (0);
        for (size_t i = 0; i < privateBytes; ++i)
            out.writeByte ((char) 0x5a);
        out.writeInt64 ((juce::int64) sizeField);
        out << identifier;
        return out.getMemoryBlock();
    };

    const auto total = (juce::uint64) componentState (0, 0).getSize();

    // Among them sizes that wrap the remaining length to more than the state holds.
    for (const auto sizeField : { total, total - 23, total + 1, (juce::uint64) 1 << 32, (juce::uint64) 1 << 63,
                                  ~(juce::uint64) 0, ~(juce::uint64) 0 - 30, ((juce::uint64) 1 << 32) + total - 31 - (1 << 20) })
    {
        instance->getParameters()[4]->setValueNotifyingHost (0.75f);
        const auto state = hostStateAround (componentState (sizeField, 0));
        instance->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_NEAR (instance->getParameters()[4]->getValue(), 0.25f, 1.0e-6f) << sizeField;
    }

    // A size that fits still names the tail: the plug-in sees its document without it.
    for (const size_t privateBytes : { (size_t) 0, (size_t) 16 })
    {
        instance->getParameters()[4]->setValueNotifyingHost (0.75f);
        const auto state = hostStateAround (componentState (privateBytes, privateBytes));
        instance->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_NEAR (instance->getParameters()[4]->getValue(), 0.25f, 1.0e-6f) << privateBytes;
    }
}

// The client keeps the bypass state in that tail, as a value tree it writes itself. The state of
// a bypassed instance restores bypassed; a tail that is not one the client writes (here, one whose
// array count makes the framework's value tree reader grow an array without end) is not read.
TEST_F (VST3HostState, TheTailIsReadOnlyAsTheClientWritesIt)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    auto* bypass = first->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    first->getParameters()[4]->setValueNotifyingHost (0.25f);
    juce::MemoryBlock written;
    first->getStateInformation (written);

    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (written.getData(), (int) written.getSize());
    EXPECT_EQ (second->getBypassParameter()->getValue(), 1.0f);
    EXPECT_NEAR (second->getParameters()[4]->getValue(), 0.25f, 1.0e-6f);

    auto document = documentInside (written);
    ASSERT_NE (document, nullptr);
    juce::MemoryBlock plugin;
    juce::AudioProcessor::copyXmlToBinary (*document, plugin);

    juce::MemoryOutputStream crafted;
    crafted.writeString ("JUCEPrivateData");
    crafted.writeCompressedInt (1);
    crafted.writeString ("Bypass");
    crafted.writeCompressedInt (10);
    crafted.writeByte (7);                      // an array ...
    crafted.writeCompressedInt (0x7fffffff);    // ... of 2^31 - 1 elements, none of them there

    juce::MemoryOutputStream component;
    component.write (plugin.getData(), plugin.getSize());
    component.writeInt64 (0);
    component.write (crafted.getData(), crafted.getDataSize());
    component.writeInt64 ((juce::int64) crafted.getDataSize());
    component << juce::String ("JUCEPrivateData");

    auto third = create();
    ASSERT_NE (third, nullptr);
    const auto state = hostStateAround (component.getMemoryBlock());
    third->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (third->getBypassParameter()->getValue(), 0.0f);
    EXPECT_NEAR (third->getParameters()[4]->getValue(), 0.25f, 1.0e-6f);
}

TEST_F (VST3HostState, ProgramListIsThePresetList)
{
    struct Case { int presets; int programs; };

    for (const auto& c : { Case { 0, 0 }, Case { 1, 0 }, Case { 2, 2 }, Case { 5, 5 } })
    {
        SCOPED_TRACE (c.presets);
        presetFolder().deleteRecursively();
        std::set<juce::String> names;

        for (int i = 0; i < c.presets; ++i)
        {
            const auto name = "Preset " + juce::String (i);
            writePreset (name, 0.1 + 0.2 * i);
            names.insert (name);
        }

        auto instance = create();
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (instance->getNumPrograms(), c.programs);

        std::set<juce::String> programNames;
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            programNames.insert (instance->getProgramName (i));

        if (c.programs > 0)
            EXPECT_EQ (programNames, names);

        // Every parameter, the program parameter among them, has a default inside 0..1.
        for (auto* parameter : instance->getParameters())
        {
            EXPECT_GE (parameter->getDefaultValue(), 0.0f) << parameter->getName (64);
            EXPECT_LE (parameter->getDefaultValue(), 1.0f) << parameter->getName (64);
        }

        // Choosing a program loads that preset.
        if (c.programs > 1)
        {
            for (int i : { c.programs - 1, 1 })
            {
                instance->setCurrentProgram (i);
                juce::MemoryBlock state;
                instance->getStateInformation (state);
                auto doc = documentInside (state);
                ASSERT_NE (doc, nullptr);

                const auto expectedTone = 0.1 + 0.2 * instance->getProgramName (i).getTrailingIntValue();
                EXPECT_NEAR (doc->getChildElement (1)->getDoubleAttribute ("TONE"), expectedTone, 1.0e-6) << i;
                EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("name"), instance->getProgramName (i));
            }
        }
    }
}

namespace
{
/** The plug-in's own document of an instance's current state. */
std::unique_ptr<juce::XmlElement> currentDocument (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return documentInside (state);
}

/** The Tone value written into the preset file of a program (see writePreset). */
double toneOfProgram (juce::AudioPluginInstance& instance, int program)
{
    return instance.getProgramName (program) == "Alpha" ? 0.25 : 0.75;
}

/** Every parameter the host sees, the program parameter among them, inside 0..1. */
void expectParametersInRange (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
    {
        EXPECT_GE (parameter->getDefaultValue(), 0.0f) << parameter->getName (64);
        EXPECT_LE (parameter->getDefaultValue(), 1.0f) << parameter->getName (64);
        EXPECT_GE (parameter->getValue(), 0.0f) << parameter->getName (64);
        EXPECT_LE (parameter->getValue(), 1.0f) << parameter->getName (64);
    }
}
} // namespace

// The everyday path: open the project, never open the editor, save.
TEST_F (VST3HostState, StateRestoredWithoutTheEditorKeepsNamingItsPreset)
{
    writePreset ("Alpha", 0.25);
    writePreset ("Beta", 0.75);

    auto first = create();
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->getNumPrograms(), 2);
    const int beta = first->getProgramName (0) == "Beta" ? 0 : 1;
    first->setCurrentProgram (beta);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto savedDoc = documentInside (saved);
    ASSERT_NE (savedDoc, nullptr);
    const auto* savedLink = savedDoc->getChildElement (2);
    ASSERT_NE (savedLink, nullptr);
    ASSERT_EQ (savedLink->getStringAttribute ("name"), "Beta");
    ASSERT_NE (savedLink->getIntAttribute ("id"), 0);

    auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    // Saved again, twice, it names the same preset file ...
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto doc = currentDocument (*second);
        ASSERT_NE (doc, nullptr);
        EXPECT_TRUE (doc->getChildElement (2)->isEquivalentTo (savedLink, false));
        EXPECT_TRUE (doc->getChildElement (1)->isEquivalentTo (savedDoc->getChildElement (1), false));
    }

    // ... until the host chooses another preset.
    second->setCurrentProgram (1 - beta);
    const auto changed = currentDocument (*second);
    ASSERT_NE (changed, nullptr);
    EXPECT_EQ (changed->getChildElement (2)->getStringAttribute ("name"), "Alpha");
}

// The client passes a program request on only when it differs from the current program, which
// while no preset is current must not be one of the host's programs.
TEST_F (VST3HostState, ChoosingTheFirstProgramLoadsItWheneverItIsNotCurrent)
{
    writePreset ("Alpha", 0.25);
    writePreset ("Beta", 0.75);

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getNumPrograms(), 2);
    expectParametersInRange (*instance);

    const auto untitled = currentDocument (*instance);
    ASSERT_NE (untitled, nullptr);
    ASSERT_EQ (untitled->getChildElement (2)->getStringAttribute ("name"), "Untitled");
    juce::MemoryBlock untitledState;
    instance->getStateInformation (untitledState);

    auto expectProgramLoaded = [&] (int program)
    {
        const auto doc = currentDocument (*instance);
        ASSERT_NE (doc, nullptr);
        EXPECT_NEAR (doc->getChildElement (1)->getDoubleAttribute ("TONE"), toneOfProgram (*instance, program), 1.0e-6);
        EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("name"), instance->getProgramName (program));
        expectParametersInRange (*instance);
    };

    {
        SCOPED_TRACE ("fresh instance");
        instance->setCurrentProgram (0);
        expectProgramLoaded (0);
    }

    // A restored state that names no listed preset: nothing is current again, whatever the host
    // shows, and both programs load.
    for (int program : { 1, 0 })
    {
        SCOPED_TRACE ("after a restore, program " + juce::String (program));
        instance->setCurrentProgram (1 - program);
        instance->setStateInformation (untitledState.getData(), (int) untitledState.getSize());
        expectParametersInRange (*instance);

        const auto restored = currentDocument (*instance);
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->getChildElement (1)->isEquivalentTo (untitled->getChildElement (1), false))
            << "the restore itself loaded a program";

        instance->setCurrentProgram (program);
        expectProgramLoaded (program);
    }

    // Chosen again while it is current, even edited, the program is not loaded again.
    instance->getParameters()[4]->setValueNotifyingHost (0.5f);
    instance->setCurrentProgram (0);
    const auto edited = currentDocument (*instance);
    ASSERT_NE (edited, nullptr);
    EXPECT_NEAR (edited->getChildElement (1)->getDoubleAttribute ("TONE"), 0.5, 1.0e-6);
}
