#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

class CRVPresetManager;

/**
    Which preset file the current state belongs to, as the preset value tree "PresetIndex" records
    it: the preset's name, its file identifier and the hash of its path ("Untitled", 0 and 0 when
    none). Loads, SAVE, Save As, New, host program changes and state restore all write it here.
*/
class CRVPresetIdentity
{
public:
    /** A preset value tree that names no preset. */
    static juce::ValueTree createTree();

    /** Records a preset's name, file identifier and path hash, through undoManager when given.
        The name is cut to what a preset's name can be (boundName). */
    static void write (juce::ValueTree& tree, const juce::String& name, int fileID, int pathHash,
                       juce::UndoManager* undoManager);

    /** Records a preset's name with the identifier and path hash of its file (0 and 0 for the
        empty file). */
    static void write (juce::ValueTree& tree, const juce::String& name, const juce::File& file,
                       juce::UndoManager* undoManager);

    /** The name cut, at a character, to the longest a preset's name can be
        (CRVPresetManager::maxPresetNameBytes): whatever a restored state names, the next state
        written holds it as it was recorded, and stays within what a restore accepts. */
    static juce::String boundName (const juce::String& name);

    /** The recorded name, "Untitled" when none. */
    static juce::String getName (const juce::ValueTree& tree);

    /** The recorded file identifier, 0 when none. */
    static int getFileID (const juce::ValueTree& tree);

    /** The recorded path hash, 0 when none. */
    static int getPathHash (const juce::ValueTree& tree);

    /** The last index of the list whose file has this identifier and, when the hash is not 0,
        this path hash; -1 for none and for identifier 0, which is what a file that cannot be
        examined reports. A file system may give a deleted file's identifier to a new file, which
        the path hash tells apart. Looks the files up on disk now. */
    static int findFile (const juce::Array<juce::File>& files, int fileID, int pathHash);

    /** Start of the undo step name of every preset load, followed by the file identifier. */
    static inline const juce::String loadStepPrefix { "Load Preset: " };

    /** The text shown for an undo step's name: a preset load's file identifier becomes the name
        of the listed preset with that identifier ("Untitled" for none); other names pass. */
    static juce::String describeStep (const juce::String& stepName, const CRVPresetManager& presets);

    /** The integer formed by the decimal digits at the very end of text, negated when a '-' stands
        right before them; 0 when text ends in no digit, nothing when the number does not fit. */
    static std::optional<int> parseTrailingInt (const juce::String& text);
};
