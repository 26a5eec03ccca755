#include "processor/CRVHostLoadStep.h"

namespace
{
const juce::Identifier valueProperty ("value");
const juce::Identifier idProperty ("id");

/** A change of a parameter's value in the tree that is already in place when it is recorded:
    undo and redo set the tree, the first perform leaves it as it is. */
class RecordedChange : public juce::UndoableAction
{
public:
    RecordedChange (juce::ValueTree parameterIn, float beforeIn, float afterIn)
        : parameter (std::move (parameterIn)), before (beforeIn), after (afterIn)
    {
    }

    bool perform() override
    {
        if (std::exchange (inPlace, false))
            return true;

        parameter.setProperty (valueProperty, after, nullptr);
        return true;
    }

    bool undo() override
    {
        parameter.setProperty (valueProperty, before, nullptr);
        return true;
    }

private:
    juce::ValueTree parameter;
    float before, after;
    bool inPlace = true;
};
} // namespace

CRVHostLoadStep::CRVHostLoadStep (juce::ValueTree parameterTree, juce::UndoManager& undoManagerIn)
    : tree (std::move (parameterTree)), undoManager (undoManagerIn)
{
    tree.addListener (this);
}

CRVHostLoadStep::~CRVHostLoadStep()
{
    tree.removeListener (this);
}

void CRVHostLoadStep::loadStarting (const juce::String& stepName)
{
    {
        const juce::ScopedLock sl (nameLock);
        pendingStepName = stepName;
    }

    unrecorded = true;
}

void CRVHostLoadStep::beginLoadStep()
{
    {
        const juce::ScopedLock sl (nameLock);
        loadStepName = pendingStepName;
    }

    undoManager.beginNewTransaction (loadStepName);
}

void CRVHostLoadStep::completeLoad (const Values& loaded, const std::function<void()>& completeStep)
{
    if (unrecorded.exchange (false))
        beginLoadStep();

    // An edit that ended before this completion named the load's step: the name is the edit's.
    const auto nameGiven = undoManager.getCurrentTransactionName();
    const auto editName = nameGiven != loadStepName ? nameGiven : juce::String();

    struct Later
    {
        juce::ValueTree parameter;
        float loaded, now;
    };

    std::vector<Later> later;

    for (const auto& [id, value] : loaded)
    {
        auto parameter = tree.getChildWithProperty (idProperty, id);
        const auto* now = parameter.getPropertyPointer (valueProperty);

        if (now != nullptr && (float) *now != value)
            later.push_back ({ parameter, value, (float) *now });
    }

    for (const auto& change : later)
        undoManager.perform (new RecordedChange (change.parameter, change.now, change.loaded));

    completeStep();

    // Whatever comes next, a held edit's end included, is not the load's.
    undoManager.beginNewTransaction (later.empty() ? juce::String() : editName);

    for (const auto& change : later)
        undoManager.perform (new RecordedChange (change.parameter, change.loaded, change.now));
}

void CRVHostLoadStep::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // The undo manager adds a change to a step after performing it, so a step begun here holds
    // this change and those after it.
    if (! undoManager.isPerformingUndoRedo() && unrecorded.exchange (false))
        beginLoadStep();
}
