#include "processor/CRVHostProgramReads.h"

CRVHostProgramReads::CRVHostProgramReads()
    : shared (std::make_shared<Shared>())
{
}

CRVHostProgramReads::~CRVHostProgramReads() = default;

void CRVHostProgramReads::expect (int reads)
{
    const auto generation = ++shared->generation;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        shared->deadline = 0;
        shared->pending = reads;

        if (messageManager != nullptr)
        {
            const std::weak_ptr<Shared> weak (shared);
            juce::MessageManager::callAsync ([weak, generation] { expire (weak, generation); });
        }

        return;
    }

    // The host's own loop cannot be seen from here, and this side's loop turns at any moment,
    // possibly before the host syncs right after this call. 0 means no deadline, so never use it.
    shared->deadline = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter() + (juce::uint32) offThreadLifetimeMs);
    shared->pending = reads;
}

bool CRVHostProgramReads::take() noexcept
{
    const auto deadline = shared->deadline.load();

    // Signed difference: the millisecond counter wraps.
    if (deadline != 0 && (juce::int32) (juce::Time::getMillisecondCounter() - deadline) > 0)
    {
        shared->pending = 0;
        return false;
    }

    auto pending = shared->pending.load();

    while (pending > 0)
        if (shared->pending.compare_exchange_weak (pending, pending - 1))
            return true;

    return false;
}

void CRVHostProgramReads::clear() noexcept
{
    ++shared->generation;
    shared->pending = 0;
    shared->deadline = 0;
}

void CRVHostProgramReads::expire (const std::weak_ptr<Shared>& weak, unsigned int generation)
{
    if (const auto state = weak.lock())
        if (state->generation == generation)
            state->pending = 0;
}
