#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/**
    Work that a host call made on another thread leaves for the message thread: what only the
    message thread may touch (the undo history, the editor and its widgets). Posting never waits;
    the work runs in order of posting, on the message thread, while its owner exists (the owner
    is destroyed on the message thread, so none runs during or after that).
*/
class CRVMessageThreadQueue : private juce::AsyncUpdater
{
public:
    CRVMessageThreadQueue();
    ~CRVMessageThreadQueue() override;

    /** Queues work for the message thread; from any thread. */
    void post (std::function<void()> work);

    /** Runs everything queued so far; on the message thread only. Called from work it runs, it
        does nothing: that work finishes first. */
    void runPending();

private:
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    std::vector<std::function<void()>> queue;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVMessageThreadQueue)
};
