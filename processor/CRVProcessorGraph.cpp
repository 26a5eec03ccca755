/*
 * Runs the synth stage into a block and afterwards stores each output channel's first rendered
 * sample in an array of atomics that getOutputLevel reads from another thread. prepare zeroes
 * those levels whenever the synth ends up unprepared, and clear only forwards to the synth.
 */
#include "processor/CRVProcessorGraph.h"

CRVProcessorGraph::CRVProcessorGraph (juce::AudioProcessorValueTreeState& state, int numInputChannels, int numOutputChannels)
    : parameterState (state),
      numOutputLevels (juce::jmax (0, numOutputChannels)),
      outputLevels (new std::atomic<float>[(size_t) numOutputLevels]),
      synth (std::make_unique<SynthProcessor> (parameterState))
{
    juce::ignoreUnused (numInputChannels);

    // The atomics come from new[] without a value, so each is set to 0 before any reader can see
    // it; a negative channel count was already clamped to an empty array.
    for (int c = 0; c < numOutputLevels; ++c)
        outputLevels[(size_t) c].store (0.0f, std::memory_order_relaxed);
}

CRVProcessorGraph::~CRVProcessorGraph() = default;

void CRVProcessorGraph::prepare (double sampleRate, int maxBlockSize)
{
    synth->prepare (sampleRate, maxBlockSize);

    // A stage left silent by an unusable rate must not keep showing the old sound's level.
    if (! synth->isPrepared())
        for (int c = 0; c < numOutputLevels; ++c)
            outputLevels[(size_t) c].store (0.0f, std::memory_order_relaxed);
}

void CRVProcessorGraph::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    synth->render (buffer, startSample, numSamples);

    // An empty block keeps the previous levels and never reads startSample, which may then lie
    // past the buffer's end.
    if (numSamples <= 0)
        return;

    // Example: a 2-channel buffer with 1 level entry records only channel 0; entries beyond the
    // buffer's channels keep their old values.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), numOutputLevels);

    for (int c = 0; c < numChannels; ++c)
        outputLevels[(size_t) c].store (buffer.getSample (c, startSample), std::memory_order_relaxed);
}

void CRVProcessorGraph::clear() noexcept
{
    synth->clear();
}

float CRVProcessorGraph::getOutputLevel (int channel) const noexcept
{
    // Any channel outside the array reads as 0.
    return juce::isPositiveAndBelow (channel, numOutputLevels)
               ? outputLevels[(size_t) channel].load (std::memory_order_relaxed)
               : 0.0f;
}
