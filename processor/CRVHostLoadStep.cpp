#include "processor/CRVHostLoadStep.h"

CRVHostLoadStep::CRVHostLoadStep (juce::ValueTree parameterTree, juce::UndoManager& undoManagerIn)
    : tree (std::move (parameterTree)), undoManager (undoManagerIn)
{
    tree.addListener (this);
}

CRVHostLoadStep::~CRVHostLoadStep()
{
    tree.removeListener (this);
}

void CRVHostLoadStep::loadStarting() noexcept
{
    unrecorded = true;
}

bool CRVHostLoadStep::takeUnrecorded() noexcept
{
    return unrecorded.exchange (false);
}

void CRVHostLoadStep::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The undo manager adds a change to a step after performing it, so a step begun here holds
    // this change and those after it.
    if (! undoManager.isPerformingUndoRedo() && unrecorded.exchange (false))
        undoManager.beginNewTransaction();
}
