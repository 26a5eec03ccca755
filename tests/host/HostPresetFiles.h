#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>

/** The preset folder of the user the hosted plug-in runs as (HOME points at a test folder). */
inline juce::File presetFolder()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/presets");
}

/** A preset file as the plug-in writes it, with normalised values of its own for these parameter IDs. */
inline void writePreset (const juce::String& name, std::initializer_list<std::pair<const char*, double>> values)
{
    juce::XmlElement root ("crv");
    root.createNewChildElement ("metadata");
    auto* program = root.createNewChildElement ("program");

    for (const auto& [id, value] : values)
        program->setAttribute (id, value);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    presetFolder().createDirectory();
    presetFolder().getChildFile (name + ".crvhgpreset").replaceWithData (block.getData(), block.getSize());
}

/** A preset file as the plug-in writes it, with a Tone value of its own. */
inline void writePreset (const juce::String& name, double tone)
{
    writePreset (name, { { "TONE", tone } });
}
