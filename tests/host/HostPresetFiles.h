#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset folder of the user the hosted plug-in runs as (HOME points at a test folder). */
inline juce::File presetFolder()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/presets");
}

/** A preset file as the plug-in writes it, with a Tone value of its own. */
inline void writePreset (const juce::String& name, double tone)
{
    juce::XmlElement root ("crv");
    root.createNewChildElement ("metadata");
    root.createNewChildElement ("program")->setAttribute ("TONE", tone);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    presetFolder().createDirectory();
    presetFolder().getChildFile (name + ".crvhgpreset").replaceWithData (block.getData(), block.getSize());
}
