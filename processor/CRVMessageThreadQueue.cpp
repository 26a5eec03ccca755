#include "processor/CRVMessageThreadQueue.h"

CRVMessageThreadQueue::CRVMessageThreadQueue() = default;

CRVMessageThreadQueue::~CRVMessageThreadQueue()
{
    cancelPendingUpdate();
}

void CRVMessageThreadQueue::post (std::function<void()> work)
{
    {
        const juce::ScopedLock sl (lock);
        queue.push_back (std::move (work));
    }

    triggerAsyncUpdate();
}

void CRVMessageThreadQueue::runPending()
{
    // Work that runs what it calls into does not run later work in the middle of its own.
    if (running)
        return;

    const juce::ScopedValueSetter<bool> runningNow (running, true);
    std::vector<std::function<void()>> due;

    {
        const juce::ScopedLock sl (lock);
        due.swap (queue);
    }

    for (auto& work : due)
        work();
}

void CRVMessageThreadQueue::handleAsyncUpdate()
{
    runPending();
}
