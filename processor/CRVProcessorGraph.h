#pragma once

#include "processor/SynthProcessor.h"

#include <atomic>
#include <memory>

/** The processing graph behind the audio callback: runs the synth stage on a block and keeps the
    first output sample of each channel as that channel's level. */
class CRVProcessorGraph
{
public:
    /** Builds the synth stage on the given parameter state; one level per output channel. */
    CRVProcessorGraph (juce::AudioProcessorValueTreeState& parameterState, int numInputChannels, int numOutputChannels);
    ~CRVProcessorGraph();

    /** Prepares the synth stage for the rate and the largest block. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Renders numSamples samples (at most the prepared maximum) into every channel of buffer from
        startSample on, and records the channels' levels from the first of them. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Renders the whole buffer. */
    void render (juce::AudioBuffer<float>& buffer) noexcept { render (buffer, 0, buffer.getNumSamples()); }

    /** Clears the kernel's state; safe only when no block renders at the same time. */
    void clear() noexcept;

    /** The level of channel c as of the last rendered block (0 for a channel outside the array). */
    float getOutputLevel (int channel) const noexcept;

    /** Number of level entries (the output channels when the graph was built). */
    int getNumOutputLevels() const noexcept { return numOutputLevels; }

    /** The synth stage. */
    SynthProcessor& getSynth() noexcept { return *synth; }

private:
    juce::AudioProcessorValueTreeState& parameterState;
    int numOutputLevels = 0;
    // Written by the audio thread, read by the level meter on the message thread.
    std::unique_ptr<std::atomic<float>[]> outputLevels;
    std::unique_ptr<SynthProcessor> synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVProcessorGraph)
};
