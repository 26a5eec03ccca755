#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mydsp.h"
#include "processor/CRVNoiseGenerator.h"
#include "processor/CRVParameterTables.h"

class MapUI;

/** The synth stage: feeds the noise kernel with white noise and the nine parameter values,
    converted to the kernel's units, and renders blocks. */
class SynthProcessor
{
public:
    /** Reads its parameter values from the given parameter state, which must outlive it. */
    explicit SynthProcessor (juce::AudioProcessorValueTreeState& parameterState);
    ~SynthProcessor();

    /** Builds a new kernel and control map for the rate and block buffers for maxBlockSize samples.
        At a rate outside lowestRate...highestRate (or NaN) it drops the kernel instead, so that
        blocks are silent until the next prepare. */
    void prepare (double sampleRate, int maxBlockSize);

    /** The rates the stage renders at, in hertz: from the lowest that hosts use to the kernel's
        highest. */
    static constexpr int lowestRate = 8000;
    static constexpr int highestRate = mydsp::maxSampleRate;

    /** True for a rate from lowestRate to highestRate; false for NaN. */
    static bool isSupportedRate (double sampleRate) noexcept;

    /** Returns the kernel's filter and envelope state to zero, its smoothers to their controls' values;
        does nothing before prepare. */
    void clear() noexcept;

    /** True once prepare has built a kernel. */
    bool isPrepared() const noexcept { return kernel != nullptr && maxBlockSize > 0; }

    /** Largest block the prepared buffers hold. */
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    /** Renders numSamples samples (at most the prepared maximum) into every channel of the buffer
        from startSample on: channel c gets kernel output c (a mono buffer gets the first), the
        channels beyond the kernel's two get silence. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** The kernel, for inspection; nullptr before the first prepare. */
    mydsp* getKernel() const noexcept { return kernel.get(); }

    /** Kernel value for the Level parameter (0 to 10): 0.0125 × (exp (v / 10 × ln 81) − 1). */
    static float levelToGain (float level) noexcept;

private:
    void writeControls() noexcept;
    float readParameter (int row) const noexcept;

    juce::AudioProcessorValueTreeState& parameterState;
    std::unique_ptr<MapUI> controlMap;
    std::unique_ptr<mydsp> kernel;
    std::vector<float> inputBuffer;
    std::array<std::vector<float>, 2> outputBuffers; // for a kernel output the host has no channel for
    CRVNoiseGenerator noiseGenerator { CRVNoiseGenerator::defaultSeed };

    int maxBlockSize = 0;
    std::array<std::atomic<float>*, CRVNumHostParameters> parameterValues {};
    std::array<float, CRVNumHostParameters> defaultValues {};
    std::array<std::string, CRVNumHostParameters> controlLabels;
    // The kernel's slot for each row's label, looked up once per prepare instead of every block.
    std::array<float*, CRVNumHostParameters> controlSlots {};
    // The Level last converted and its gain (NaN: none yet).
    float lastLevel = std::numeric_limits<float>::quiet_NaN();
    float lastGain = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthProcessor)
};
