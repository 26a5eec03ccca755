#include "processor/SynthProcessor.h"

#include "kernel/MapUI.h"
#include "kernel/mydsp.h"

#include <cmath>

namespace
{
    // Order in which the nine converted values are written into the kernel, by table row.
    constexpr std::array<int, CRVNumHostParameters> writeOrder { 0, 1, 2, 3, 4, 5, 8, 7, 6 };

    constexpr float lnOf81 = 4.39444923f;
}

SynthProcessor::SynthProcessor (juce::AudioProcessorValueTreeState& state)
    : parameterState (state)
{
    // The parameter state's atomics and the labels stay put for the processor's lifetime, so the
    // audio thread neither searches by ID nor builds a string.
    for (int row = 0; row < CRVNumHostParameters; ++row)
    {
        parameterValues[(size_t) row] = parameterState.getRawParameterValue (CRVParameterID[row]);
        controlLabels[(size_t) row] = CRVParameterID[row].toStdString();

        const auto* parameter = parameterState.getParameter (CRVParameterID[row]);
        defaultValues[(size_t) row] = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                           : CRVParameterDefaultValue[row];
    }
}

SynthProcessor::~SynthProcessor() = default;

bool SynthProcessor::isSupportedRate (double sampleRate) noexcept
{
    return sampleRate >= (double) lowestRate && sampleRate < (double) highestRate + 1.0;
}

void SynthProcessor::prepare (double sampleRate, int newMaxBlockSize)
{
    controlSlots.fill (nullptr);

    // A rate no host runs at (zero, negative, NaN, beyond the kernel's range) leaves the stage
    // without a kernel: silence until a prepare with a usable rate.
    const auto usable = isSupportedRate (sampleRate);
    const auto rate = usable ? (int) sampleRate : 0;

    if (usable)
    {
        // Value-initialised, so every field of the new kernel starts at zero before init.
        kernel = std::make_unique<mydsp>();
        controlMap = std::make_unique<MapUI>();
        kernel->init (rate);
        kernel->buildUserInterface (controlMap.get());
    }
    else
    {
        kernel.reset();
        controlMap.reset();
    }

    maxBlockSize = juce::jmax (0, newMaxBlockSize);
    inputBuffer.assign ((size_t) maxBlockSize, 0.0f);

    for (auto& output : outputBuffers)
        output.assign ((size_t) maxBlockSize, 0.0f);

    if (! usable)
        return;

    controlMap->setControlValue ("ALPHA_SMOOTH", std::exp (-12.566371f / (float) rate));

    for (size_t row = 0; row < controlSlots.size(); ++row)
        controlSlots[row] = controlMap->getControlSlot (controlLabels[row]);
}

void SynthProcessor::clear() noexcept
{
    if (kernel != nullptr)
        kernel->instanceClear();
}

float SynthProcessor::levelToGain (float level) noexcept
{
    return 0.0125f * (std::exp (level / 10.0f * lnOf81) - 1.0f);
}

float SynthProcessor::readParameter (int row) const noexcept
{
    const auto* value = parameterValues[(size_t) row];
    const auto v = value != nullptr ? value->load (std::memory_order_relaxed) : defaultValues[(size_t) row];

    // A non-finite value (from a misbehaving host) must neither open the gate nor poison a smoother.
    return std::isfinite (v) ? v : defaultValues[(size_t) row];
}

void SynthProcessor::writeControls() noexcept
{
    for (const auto row : writeOrder)
    {
        auto v = readParameter (row);

        switch (row)
        {
            case 0:  v = v != 0.0f ? 1.0f : 0.0f; break;
            case 1:
                // The curve's exponential only when the Level has moved.
                if (v != lastLevel)
                {
                    lastLevel = v;
                    lastGain = levelToGain (v);
                }

                v = lastGain;
                break;
            case 2:
            case 3:  v = v / 1000.0f; break;
            case 4:  v = v / 3.0f; break;
            default: break;
        }

        // What setControlValue by label would write, without searching the map every block.
        if (auto* slot = controlSlots[(size_t) row])
            *slot = v;
    }
}

void SynthProcessor::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! isPrepared() || numSamples > maxBlockSize || numSamples < 0 || startSample < 0
        || startSample + numSamples > buffer.getNumSamples())
    {
        jassertfalse;
        buffer.clear();
        return;
    }

    writeControls();

    noiseGenerator.fillNoise (inputBuffer.data(), numSamples);

    // The kernel writes straight into the host's first two channels; an output without a channel
    // goes to the stage's own buffer.
    const auto numChannels = buffer.getNumChannels();
    float* inputs[] = { inputBuffer.data() };
    float* outputs[] = { numChannels > 0 ? buffer.getWritePointer (0, startSample) : outputBuffers[0].data(),
                         numChannels > 1 ? buffer.getWritePointer (1, startSample) : outputBuffers[1].data() };
    kernel->compute (numSamples, inputs, outputs);

    for (int c = 2; c < numChannels; ++c)
        buffer.clear (c, startSample, numSamples);
}
