/*
 * Builds a bank of ten juce::dsp::Oversampling<float> objects, one per slot mode × numFactors +
 * factor, and prepares or resets all of them together under one lock. The factor is passed as the
 * number of 2x stages, so factors 0 to 4 give 1x to 16x. getOversampler checks the slot's range
 * before handing one out.
 */
#include "processor/CRVOSManager.h"

CRVOSManager::CRVOSManager()
{
    using Filter = juce::dsp::Oversampling<float>;

    for (int factor = 0; factor < numFactors; ++factor)
    {
        for (int mode = 0; mode < numModes; ++mode)
        {
            const auto type = mode == 0 ? Filter::filterHalfBandPolyphaseIIR
                                        : Filter::filterHalfBandFIREquiripple;
            // Slot example: mode 1, factor 3 lands in slot 1 × 5 + 3 = 8, an 8x equiripple FIR
            // with two channels.
            oversamplers[(size_t) (mode * numFactors + factor)]
                = std::make_unique<Filter> (2, (size_t) factor, type, true, false);
        }
    }

    // With both settings at their start values this is slot 0, 1x polyphase IIR.
    currentIndex = modeIndex * numFactors + factorIndex;
    juce::ignoreUnused (offlineFactorIndex, offlineModeIndex, offlineSameAsOnline);
}

CRVOSManager::~CRVOSManager()
{
    for (int slot = numOversamplers; --slot >= 0;)
        oversamplers[(size_t) slot].reset();
}

void CRVOSManager::prepare (double newSampleRate, int maxBlockSize)
{
    // Holding the lock keeps prepare and reset from working on the same oversamplers at once.
    const juce::ScopedLock lock (bankLock);

    sampleRate = (float) newSampleRate;

    for (int factor = 0; factor < numFactors; ++factor)
        for (int mode = 0; mode < numModes; ++mode)
            oversamplers[(size_t) (mode * numFactors + factor)]->initProcessing ((size_t) juce::jmax (0, maxBlockSize));
}

void CRVOSManager::reset()
{
    const juce::ScopedLock lock (bankLock);

    for (int factor = 0; factor < numFactors; ++factor)
        for (int mode = 0; mode < numModes; ++mode)
            oversamplers[(size_t) (mode * numFactors + factor)]->reset();
}

juce::dsp::Oversampling<float>* CRVOSManager::getOversampler (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numOversamplers) ? oversamplers[(size_t) slot].get() : nullptr;
}
