/*
 * Stores which preset file is current as a name, a file identifier and a path hash on a ValueTree,
 * finds that file again in a list, and turns undo step names that carry a trailing preset
 * identifier into readable text. Identifier and hash come from CRVPresetManager; zero means none.
 */
#include "state/CRVPresetIdentity.h"

#include "state/CRVFileAccess.h"
#include "state/CRVPresetManager.h"

#include <limits>

namespace
{
const juce::Identifier treeType ("PresetIndex");
const juce::Identifier nameProperty ("Preset File Name");
const juce::Identifier idProperty ("Preset File ID");
const juce::Identifier hashProperty ("Preset File Hash");
const juce::String untitled ("Untitled");
} // namespace

juce::ValueTree CRVPresetIdentity::createTree()
{
    juce::ValueTree tree (treeType);
    // A new tree starts as "Untitled" with identifier and hash both 0, which findFile treats as no
    // file.
    write (tree, untitled, 0, 0, nullptr);
    return tree;
}

juce::String CRVPresetIdentity::boundName (const juce::String& name)
{
    // Walks no further than the limit, however long the name.
    return CRVFileAccess::startWithinBytes (name, (size_t) CRVPresetManager::maxPresetNameBytes);
}

void CRVPresetIdentity::write (juce::ValueTree& tree, const juce::String& name, int fileID, int pathHash,
                               juce::UndoManager* undoManager)
{
    tree.setProperty (nameProperty, boundName (name), undoManager);
    tree.setProperty (idProperty, fileID, undoManager);
    tree.setProperty (hashProperty, pathHash, undoManager);
}

void CRVPresetIdentity::write (juce::ValueTree& tree, const juce::String& name, const juce::File& file,
                               juce::UndoManager* undoManager)
{
    write (tree, name, CRVPresetManager::getFileIdentifier (file), CRVPresetManager::getPathHash (file), undoManager);
}

juce::String CRVPresetIdentity::getName (const juce::ValueTree& tree)
{
    return tree.getProperty (nameProperty, untitled).toString();
}

int CRVPresetIdentity::getFileID (const juce::ValueTree& tree)
{
    return tree.getProperty (idProperty, 0);
}

int CRVPresetIdentity::getPathHash (const juce::ValueTree& tree)
{
    return tree.getProperty (hashProperty, 0);
}

// An identifier of 0 matches nothing. A path hash of 0 matches any path. When several files match,
// the last one in the list wins.
int CRVPresetIdentity::findFile (const juce::Array<juce::File>& files, int fileID, int pathHash)
{
    int index = -1;

    if (fileID != 0)
        for (int i = 0; i < files.size(); ++i)
            if (CRVPresetManager::getFileIdentifier (files.getReference (i)) == fileID
                && (pathHash == 0 || CRVPresetManager::getPathHash (files.getReference (i)) == pathHash))
                index = i;

    return index;
}

juce::String CRVPresetIdentity::describeStep (const juce::String& stepName, const CRVPresetManager& presets)
{
    // Step names without the prefix are returned unchanged. The others are rebuilt from the
    // trailing number, with "Untitled" when that number does not fit an int.
    if (! stepName.contains (loadStepPrefix))
        return stepName;

    const auto identifier = parseTrailingInt (stepName);
    return loadStepPrefix + (identifier.has_value() ? presets.getPresetNameFromID (*identifier) : untitled);
}

std::optional<int> CRVPresetIdentity::parseTrailingInt (const juce::String& text)
{
    // String::getTrailingIntValue overflows on INT_MIN and on long digit runs; this reads the
    // same number without undefined behaviour and reports what does not fit an int.
    const auto utf8 = text.toStdString();   // digits and '-' are single bytes in UTF-8
    auto start = utf8.size();

    while (start > 0 && utf8[start - 1] >= '0' && utf8[start - 1] <= '9')
        --start;

    // Text with no trailing digits yields 0, not nullopt.
    if (start == utf8.size())
        return 0;

    const bool negative = start > 0 && utf8[start - 1] == '-';
    // The negative limit is one larger than the positive one. "x-2147483648" gives value
    // 2147483648, which does not exceed the limit, and returns INT_MIN; "x2147483648" exceeds
    // INT_MAX's limit and returns nullopt.
    const juce::int64 limit = negative ? -(juce::int64) std::numeric_limits<int>::min()
                                       : (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (auto i = start; i < utf8.size(); ++i)
    {
        // The limit is checked after each digit, so value stays below about ten times the limit
        // and the 64-bit arithmetic cannot overflow, however long the run of digits.
        value = value * 10 + (utf8[i] - '0');

        if (value > limit)
            return std::nullopt;
    }

    return (int) (negative ? -value : value);
}
