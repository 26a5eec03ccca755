#pragma once

#include <juce_core/juce_core.h>

/** The preset folder of the user the hosted plug-in runs as (HOME points at a test folder). */
inline juce::File presetFolder()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/presets");
}

/** A preset file as the plug-in writes it, with a Tone value of its own: the document in the
    framework's binary XML wrapper (magic number, length, the text and its terminating zero). */
inline void writePreset (const juce::String& name, double tone)
{
    juce::XmlElement root ("crv");
    root.createNewChildElement ("metadata");
    root.createNewChildElement ("program")->setAttribute ("TONE", tone);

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
