#pragma once

#include "state/CRVDocumentReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/**
    Reads the hand-written settings file once, when the processor is built: the knob drag style
    and one randomisation lock per host parameter. The file is never written. It is outside input:
    its XML goes through the checks of CRVDocumentReader, and a refused file gives the defaults,
    as a missing one does, and so does anything but a regular file (or a link to one).
*/
class CRVPropManager
{
public:
    /** Reads the settings file; every missing or unreadable key takes its default. */
    explicit CRVPropManager (juce::AudioProcessor* processor);

    /** The values of the keys the system reads ("SLIDER_STYLE" and the locks) as the settings
        file gives them, kept for the manager's lifetime; bound to no file. Other keys are passed
        over as they are read. */
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    /** The value of "SLIDER_STYLE" (3 when absent). */
    int sliderStyle = 3;
    /** One lock per host parameter, in parameter-table order; true keeps Randomize away. */
    juce::Array<bool> randomLocks;

    /** The most keys a settings file may hold in any of its forms: as many as the document checks
        let an XML settings file hold (one element each, inside the root). A file with more gives
        the defaults, as a refused one does. */
    static constexpr int maxKeys = CRVDocumentReader::maxDocumentElements - 1;

    /** The most bytes the compressed form may expand to; a file that expands to more gives the
        defaults. Expanding text that holds few repeats costs several times as much per byte as
        parsing plain XML, so this is an eighth of what a document may hold, which still leaves
        room for every key allowed with long values; a real settings file holds a few hundred
        bytes. */
    static constexpr size_t maxExpandedBytes = CRVDocumentReader::maxDocumentBytes / 8;

    /** The values of the given keys in a file of any of the framework's properties-file forms,
        read through the same checks as the settings file; nothing when the file is missing or
        refused. */
    static std::optional<juce::StringPairArray> readPropertiesFile (const juce::File& file, const juce::StringArray& keys);

    /** Where the settings file is looked for: beside the preset folder. */
    static juce::File getSettingsFile();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPropManager)
};
