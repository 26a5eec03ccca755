#include "processor/PluginProcessor.h"

#include "panels/PluginEditor.h"

#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"

#include <cmath>

namespace
{
    constexpr float meterFloor = 0.0125f;
    constexpr float lnOf81 = 4.39444923f;
}

//==============================================================================
CRVHissGardenAudioProcessor::CRVHissGardenAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, &undoManager, "CRV", buildParameterLayout())
{
    processorGraph = std::make_unique<CRVProcessorGraph> (parameterState, getTotalNumInputChannels(), getTotalNumOutputChannels());
    presetManager = std::make_unique<CRVPresetManager> (this);
    propManager = std::make_unique<CRVPropManager> (this);
    controllerManager = std::make_unique<CRVControllerManager> (this);
    osManager = std::make_unique<CRVOSManager>();
    stateXml = std::make_unique<juce::XmlElement> ("crv");
    initializePresetValueTree();

    // No editor exists yet, so no knob is registered: each knob takes this style when it is built.
    controllerManager->sliderStyle = propManager->sliderStyle;
}

CRVHissGardenAudioProcessor::~CRVHissGardenAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout CRVHissGardenAudioProcessor::buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int row = 0; row < CRVNumHostParameters; ++row)
    {
        const juce::ParameterID id { CRVParameterID[row], 1 };

        if (CRVParameterType[row] == 1)
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (id, CRVParameterLabel[row],
                                                                    CRVParameterDefaultValue[row] != 0.0f));
        }
        else
        {
            const auto range = CRVParameterRanges[row];
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, CRVParameterLabel[row], range,
                                                                     range.snapToLegalValue (CRVParameterDefaultValue[row])));
        }
    }

    return layout;
}

void CRVHissGardenAudioProcessor::initializePresetValueTree()
{
    static const juce::Identifier presetInd ("PresetIndex");
    static const juce::Identifier presetFileName ("Preset File Name");
    static const juce::Identifier presetFileID ("Preset File ID");
    static const juce::Identifier presetFileHash ("Preset File Hash");

    juce::ValueTree tree (presetInd);
    tree.setProperty (presetFileName, "Untitled", nullptr);
    tree.setProperty (presetFileID, 0, nullptr);
    tree.setProperty (presetFileHash, 0, nullptr);
    presetValueTree = tree;
}

//==============================================================================
const juce::String CRVHissGardenAudioProcessor::getName() const
{
    return "HissGarden";
}

double CRVHissGardenAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool CRVHissGardenAudioProcessor::acceptsMidi() const { return false; }
bool CRVHissGardenAudioProcessor::producesMidi() const { return false; }
bool CRVHissGardenAudioProcessor::isMidiEffect() const { return false; }

bool CRVHissGardenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
void CRVHissGardenAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);

    osManager->prepare (sampleRate, maxBlock);
    processorGraph->prepare (sampleRate, maxBlock);

    // Sized now so that no block allocates on the audio thread.
    scratchBuffer.setSize (juce::jmax (2, getTotalNumOutputChannels()), maxBlock);

    loadMeasurer.reset (sampleRate, maxBlock);
}

void CRVHissGardenAudioProcessor::releaseResources()
{
    clearRequested.store (true);
    osManager->reset();
}

void CRVHissGardenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ignoreUnused (midiMessages);

    auto& synth = processorGraph->getSynth();

    if (! synth.isPrepared())
    {
        buffer.clear();
        return;
    }

    const juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer);
    const juce::ScopedNoDenormals noDenormals;

    if (clearRequested.exchange (false))
        processorGraph->clear();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto maxBlock = synth.getMaxBlockSize();

    // A block longer than announced at prepare renders in slices that the kernel's buffers hold.
    int start = 0;

    do
    {
        const auto length = juce::jmin (maxBlock, numSamples - start);

        scratchBuffer.setSize (numChannels, length, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            scratchBuffer.copyFrom (c, 0, buffer, c, start, length);

        processorGraph->render (scratchBuffer);

        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, start, scratchBuffer, c, 0, length);

        start += length;
    }
    while (start < numSamples);

    cpuLoadPercent.store ((float) (loadMeasurer.getLoadAsProportion() * 100.0));
}

float CRVHissGardenAudioProcessor::getOutputGainMeterLevel() const
{
    const auto* gate = parameterState.getRawParameterValue (CRVParameterID[0]);
    const auto gateValue = gate != nullptr ? gate->load() : 0.0f;

    if (gateValue == 0.0f || ! std::isfinite (gateValue))
        return 0.0f;

    const auto x = processorGraph->getNumOutputLevels() > 0 ? processorGraph->getOutputLevel (0) : 0.0f;
    return std::log ((std::abs (x) + meterFloor) / meterFloor) / lnOf81;
}

//==============================================================================
juce::AudioProcessorEditor* CRVHissGardenAudioProcessor::createEditor()
{
    return new CRVHissGardenAudioProcessorEditor (*this);
}

bool CRVHissGardenAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int CRVHissGardenAudioProcessor::getNumPrograms()
{
    return 0;
}

int CRVHissGardenAudioProcessor::getCurrentProgram()
{
    return -1;
}

void CRVHissGardenAudioProcessor::setCurrentProgram (int index)
{
    juce::ignoreUnused (index);
}

const juce::String CRVHissGardenAudioProcessor::getProgramName (int index)
{
    juce::ignoreUnused (index);
    return {};
}

void CRVHissGardenAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    juce::ignoreUnused (index, newName);
}

void CRVHissGardenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ignoreUnused (destData);
}

void CRVHissGardenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ignoreUnused (data, sizeInBytes);
}

void CRVHissGardenAudioProcessor::updatePresetDisplay()
{
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CRVHissGardenAudioProcessor();
}
