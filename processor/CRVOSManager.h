#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** A bank of ten ready-made oversamplers (1x to 16x, polyphase IIR or equiripple FIR),
    prepared and reset with the host. No audio passes through them. */
class CRVOSManager
{
public:
    /** Number of oversampling factors (1x, 2x, 4x, 8x, 16x). */
    static constexpr int numFactors = 5;
    /** Number of filter kinds ("Min. Phase", "Lin Phase"). */
    static constexpr int numModes = 2;
    /** Number of oversamplers in the bank. */
    static constexpr int numOversamplers = numFactors * numModes;

    /** Builds the ten oversamplers; the settings start at 1x, "Min. Phase". */
    CRVOSManager();
    /** Destroys the oversamplers from the last slot down to the first. */
    ~CRVOSManager();

    /** Stores the host's rate and prepares every oversampler for blocks of up to maxBlockSize. */
    void prepare (double sampleRate, int maxBlockSize);
    /** Resets every oversampler; safe beside a prepare on another thread (never the audio thread). */
    void reset();

    /** The oversampler in slot mode × 5 + factor, or nullptr for a slot outside the bank. */
    juce::dsp::Oversampling<float>* getOversampler (int slot) const noexcept;
    /** Slot of the oversampler that the settings select. */
    int getCurrentIndex() const noexcept { return currentIndex; }
    /** The host's rate as of the last prepare (48000 before the first). */
    float getSampleRate() const noexcept { return sampleRate; }

private:
    int factorIndex = 0;
    int modeIndex = 0;
    int offlineFactorIndex = 0;
    int offlineModeIndex = 0;
    bool offlineSameAsOnline = true;
    int currentIndex = 0;
    float sampleRate = 48000.0f;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numOversamplers> oversamplers;

    // The host prepares from its own thread while the panic button resets on the message thread.
    juce::CriticalSection bankLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVOSManager)
};
