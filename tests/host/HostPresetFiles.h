#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

/** The preset folder of the user the hosted plug-in runs as (HOME points at a test folder). */
inline juce::File presetFolder()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/presets");
}

/** A preset file as the plug-in writes it, with normalised values of its own for these parameter
    IDs: the document in the framework's binary XML wrapper (magic number, length, the text and its
    terminating zero). */
inline void writePreset (const juce::String& name, std::initializer_list<std::pair<const char*, double>> values)
{
    juce::XmlElement root ("crv");
    root.createNewChildElement ("metadata");
    auto* program = root.createNewChildElement ("program");

    for (const auto& [id, value] : values)
        program->setAttribute (id, value);

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt (0);
        root.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);

    presetFolder().createDirectory();
    presetFolder().getChildFile (name + ".crvhgpreset").replaceWithData (block.getData(), block.getSize());
}

/** A preset file as the plug-in writes it, with a Tone value of its own. */
inline void writePreset (const juce::String& name, double tone)
{
    writePreset (name, { { "TONE", tone } });
}

/** A test of the hosted plug-in that starts and ends with no preset folder, in the test's HOME. */
class FreshPresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Should a later framework honour it, the plug-in must still find the test's HOME.
        ::unsetenv ("XDG_CONFIG_HOME");
        ASSERT_TRUE (presetFolder().getFullPathName().contains ("hissgarden-home-"));
        presetFolder().getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        presetFolder().getParentDirectory().deleteRecursively();
    }
};
