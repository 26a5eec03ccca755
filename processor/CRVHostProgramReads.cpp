#include "processor/CRVHostProgramReads.h"

CRVHostProgramReads::CRVHostProgramReads() = default;
CRVHostProgramReads::~CRVHostProgramReads() = default;

void CRVHostProgramReads::expect (int reads)
{
    const auto announcement = ++generation;
    pending = reads;
    deadline = 0;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([weak = juce::WeakReference<CRVHostProgramReads> (this), announcement]
        {
            if (auto* reads = weak.get())
                if (reads->generation == announcement)
                    reads->pending = 0;
        });

        return;
    }

    // The host's own loop cannot be seen from here, and this side's loop turns at any moment,
    // possibly before the host syncs right after this call. 0 means no deadline, so never use it.
    deadline = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter() + (juce::uint32) offThreadLifetimeMs);
}

bool CRVHostProgramReads::take() noexcept
{
    // Signed difference: the millisecond counter wraps.
    if (deadline != 0 && (juce::int32) (juce::Time::getMillisecondCounter() - deadline) > 0)
        pending = 0;

    if (pending <= 0)
        return false;

    --pending;
    return true;
}

void CRVHostProgramReads::clear() noexcept
{
    ++generation;
    pending = 0;
    deadline = 0;
}
