/*
 * Takes the message manager's lock only when one exists and this thread does not hold it, and
 * releases it on destruction.
 */
#include "processor/CRVHostCallGuard.h"

CRVHostCallGuard::CRVHostCallGuard()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && ! messageManager->currentThreadHasLockedMessageManager())
        lock.emplace();
}

CRVHostCallGuard::~CRVHostCallGuard() = default;
