/*
 * Checks that CRVOSManager holds one oversampler for each pairing of mode and factor, found at
 * slot mode * numFactors + factor, and that prepare readies the whole bank for the host's sample
 * rate and block size. A new manager starts at index 0 and reports 48000 Hz until it is first
 * prepared.
 */
#include "processor/CRVOSManager.h"

#include <gtest/gtest.h>

TEST (OSManager, BankBuiltForEveryFactorAndMode)
{
    CRVOSManager manager;
    EXPECT_EQ (manager.getCurrentIndex(), 0);
    EXPECT_EQ (manager.getSampleRate(), 48000.0f);

    for (int mode = 0; mode < CRVOSManager::numModes; ++mode)
    {
        for (int factor = 0; factor < CRVOSManager::numFactors; ++factor)
        {
            // Slots are mode-major: factor n within a mode gives a 2^n oversampler, so factor 0 is
            // 1x, factor 2 is 4x, and the next mode starts numFactors slots later.
            auto* oversampler = manager.getOversampler (mode * CRVOSManager::numFactors + factor);
            ASSERT_NE (oversampler, nullptr);
            EXPECT_EQ (oversampler->getOversamplingFactor(), (size_t) 1 << factor) << mode << " " << factor;
        }
    }

    // One past either end of the bank gives null instead of an oversampler.
    EXPECT_EQ (manager.getOversampler (-1), nullptr);
    EXPECT_EQ (manager.getOversampler (CRVOSManager::numOversamplers), nullptr);

    // The two filter kinds differ in latency from 2x on; at 1x there is no stage at all.
    EXPECT_EQ (manager.getOversampler (0)->getLatencyInSamples(), 0.0f);
    EXPECT_NE (manager.getOversampler (1)->getLatencyInSamples(), manager.getOversampler (6)->getLatencyInSamples());
}

TEST (OSManager, PrepareAndResetFollowTheHost)
{
    CRVOSManager manager;
    manager.prepare (96000.0, 512);
    EXPECT_EQ (manager.getSampleRate(), 96000.0f);

    // Every oversampler is ready for blocks of the prepared size.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();

    for (int slot = 0; slot < CRVOSManager::numOversamplers; ++slot)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // Upsampling only returns factor * 512 samples if the slot was prepared for blocks of 512;
        // a 4x slot, for example, must hand back 2048.
        auto up = manager.getOversampler (slot)->processSamplesUp (block);
        EXPECT_EQ (up.getNumSamples(), (size_t) 512 * manager.getOversampler (slot)->getOversamplingFactor()) << slot;
    }

    // Reset followed by a new prepare at another rate must work, and the reported rate follows the
    // latest prepare.
    manager.reset();
    manager.prepare (44100.0, 64);
    EXPECT_EQ (manager.getSampleRate(), 44100.0f);
}
