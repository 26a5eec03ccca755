#include "processor/CRVHostProgramReads.h"

CRVHostProgramReads::CRVHostProgramReads()
    : shared (std::make_shared<Shared>())
{
}

CRVHostProgramReads::~CRVHostProgramReads() = default;

void CRVHostProgramReads::expect (int reads)
{
    const auto generation = ++shared->generation;
    shared->pending = reads;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    const std::weak_ptr<Shared> weak (shared);

    if (messageManager->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([weak, generation] { expire (weak, generation); });
        return;
    }

    // The host's own loop cannot be seen from here, and this side's loop turns at any moment,
    // possibly before the host syncs right after this call.
    juce::MessageManager::callAsync ([weak, generation]
    {
        juce::Timer::callAfterDelay (offThreadLifetimeMs, [weak, generation] { expire (weak, generation); });
    });
}

bool CRVHostProgramReads::take() noexcept
{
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
}

void CRVHostProgramReads::expire (const std::weak_ptr<Shared>& weak, unsigned int generation)
{
    if (const auto state = weak.lock())
        if (state->generation == generation)
            state->pending = 0;
}
