#include "state/CRVPresetIdentity.h"

#include "state/CRVFileAccess.h"
#include "state/CRVPresetManager.h"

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
