#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/**
    Keeps a host's program load made off the message thread an undo step of its own. Its values
    are in place at once, but the parameter state records them into the undo history later, on
    the message thread, whenever its timer next runs: possibly before the work the load posted
    there, which begins and names the load's step. Watching the parameter state's tree, this
    begins the new step at the first change recorded after such a load, so that the load's values
    never join the step before them.
*/
class CRVHostLoadStep : private juce::ValueTree::Listener
{
public:
    CRVHostLoadStep (juce::ValueTree parameterTree, juce::UndoManager& undoManager);
    ~CRVHostLoadStep() override;

    /** A load off the message thread is about to change the values; from any thread. */
    void loadStarting() noexcept;

    /** On the message thread, as the load's step is completed: true when its values have not
        been recorded yet (the caller begins the step), false when their recording began it. */
    bool takeUnrecorded() noexcept;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    std::atomic<bool> unrecorded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHostLoadStep)
};
