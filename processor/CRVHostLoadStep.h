#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

/**
    Keeps a host's program load made off the message thread an undo step of its own. Its values
    are in place at once, but the parameter state records them into the undo history later, on
    the message thread, whenever its timer next runs: possibly before the work the load posted
    there, which completes the load's step. Watching the parameter state's tree, this begins the
    step, under the load's name, at the first change recorded after such a load, so that the
    load's values never join the step before them.

    What the user changed between the load and its completion is recorded with the load's values;
    the completion moves it out into a step after the load's.
*/
class CRVHostLoadStep : private juce::ValueTree::Listener
{
public:
    /** The values a load set: parameter ID and value as the parameter state's tree holds it. */
    using Values = std::vector<std::pair<juce::String, float>>;

    CRVHostLoadStep (juce::ValueTree parameterTree, juce::UndoManager& undoManager);
    ~CRVHostLoadStep() override;

    /** A load off the message thread, whose step is named stepName, is about to change the
        values; from any thread. */
    void loadStarting (const juce::String& stepName);

    /** On the message thread, after the pending changes were recorded, for the latest load, which
        set these values: makes the load's step the current one (begun now when nothing of it was
        recorded) and lets it end at the loaded values; completeStep then names it and records
        the rest of it. Values that differ from the loaded ones by now become a step of their own
        after it, under the name an edit gave the load's step meanwhile. */
    void completeLoad (const Values& loaded, const std::function<void()>& completeStep);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void beginLoadStep();

    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    std::atomic<bool> unrecorded { false };
    juce::CriticalSection nameLock;
    juce::String pendingStepName;
    // The name the latest load's step was begun with; on the message thread.
    juce::String loadStepName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHostLoadStep)
};
