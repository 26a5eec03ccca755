#pragma once

#include "kernel/MapUI.h"
#include "kernel/mydsp.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace processor_test
{
    /** Sets a host parameter in user units, the way a host does (normalised, notifying). */
    inline void setParameter (CRVHissGardenAudioProcessor& p, const juce::String& id, float userValue)
    {
        auto* parameter = p.parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (userValue));
    }

    /** Renders one block of the given size and channel count and returns it. */
    inline juce::AudioBuffer<float> renderBlock (juce::AudioProcessor& p, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer;
    }

    /** Renders numBlocks blocks and returns channel 0 of all of them, end to end. */
    inline std::vector<float> renderSamples (juce::AudioProcessor& p, int numBlocks, int blockSize, int numChannels = 2)
    {
        std::vector<float> samples;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto block = renderBlock (p, numChannels, blockSize);
            samples.insert (samples.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return samples;
    }

    inline double rms (const float* samples, int count)
    {
        double sum = 0.0;

        for (int i = 0; i < count; ++i)
            sum += (double) samples[i] * samples[i];

        return count > 0 ? std::sqrt (sum / count) : 0.0;
    }

    /** Reads a kernel control by label through a control map of its own. */
    inline float readKernelControl (mydsp& kernel, const std::string& label)
    {
        MapUI map;
        kernel.buildUserInterface (&map);
        const auto it = map.getLabelMap().find (label);
        return it != map.getLabelMap().end() ? *it->second : std::nanf ("");
    }
}
