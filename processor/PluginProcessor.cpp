#include "processor/PluginProcessor.h"

#include "controls/CRVParameterSlider.h"
#include "panels/CRVX11Atoms.h"
#include "panels/PluginEditor.h"

#include "state/CRVControllerManager.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"

#include <cmath>
#include <optional>

namespace
{
    constexpr float meterFloor = 0.0125f;
    constexpr float lnOf81 = 4.39444923f;

    bool isRotaryStyle (juce::Slider::SliderStyle style) noexcept
    {
        return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
            || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
    }

    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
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
    initializePresetValueTree();

    if (wrapperType == wrapperType_VST3)
        fixedHostPrograms = presetManager->presetFiles;

    // The client builds a program parameter only for more than one program; it shows program 0
    // until a program is loaded or a state restored.
    hostHasProgramParameter = wrapperType == wrapperType_VST3 && getNumPrograms() > 1;
    hostFacing = std::make_unique<CRVHostFacingState> (hostHasProgramParameter);
    hostFacing->follow (presetValueTree);
    hostLoadStep = std::make_unique<CRVHostLoadStep> (parameterState.state, undoManager);

    // No editor exists yet, so the list is empty and only the stored value counts: each knob
    // takes this style when it is built.
    controllerManager->sliderStyle = propManager->sliderStyle;
    const auto style = CRVControllerManager::rotaryStyleFor (controllerManager->sliderStyle);

    for (auto* knob : controllerManager->rotarySliders)
        if (knob != nullptr && isRotaryStyle (knob->getSliderStyle()) && knob->getSliderStyle() != style)
            knob->setSliderStyle (style);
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
    presetValueTree = CRVPresetIdentity::createTree();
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

    loadMeasurer.reset (sampleRate, maxBlock);

    // At a rate the synth refuses nothing renders, so nothing loads the processor.
    if (! processorGraph->getSynth().isPrepared())
        cpuLoadPercent.store (0.0f);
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
        cpuLoadPercent.store (0.0f);
        return;
    }

    const auto numSamples = buffer.getNumSamples();

    // Timed against how long this block lasts, whatever the block size given at prepare; an
    // empty block lasts no time and is not timed.
    std::optional<juce::AudioProcessLoadMeasurer::ScopedTimer> timer;

    if (numSamples > 0)
        timer.emplace (loadMeasurer, numSamples);

    const juce::ScopedNoDenormals noDenormals;

    // A plain load first: the exchange locks the bus, and a clear is rarely due.
    if (clearRequested.load (std::memory_order_relaxed) && clearRequested.exchange (false))
        processorGraph->clear();

    // Rendered straight into the host's channels, whatever their number: every channel is
    // overwritten, so a working copy would only cost two copies and, for more channels than it
    // was sized for, an allocation. A block longer than announced at prepare renders in slices
    // that the kernel's buffers hold.
    const auto maxBlock = synth.getMaxBlockSize();
    int start = 0;

    do
    {
        const auto length = juce::jmin (maxBlock, numSamples - start);
        processorGraph->render (buffer, start, length);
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
    // Before the editor's window exists: a host on a bare X server would not survive it otherwise.
    CRVX11Atoms::ensureCreated();

    return new CRVHissGardenAudioProcessorEditor (*this);
}

bool CRVHissGardenAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
const juce::Array<juce::File>& CRVHissGardenAudioProcessor::hostPrograms() const
{
    return fixedHostPrograms.has_value() ? *fixedHostPrograms : presetManager->presetFiles;
}

int CRVHissGardenAudioProcessor::hostProgramNamed (int fileID, int pathHash) const
{
    return CRVPresetIdentity::findFile (hostPrograms(), fileID, pathHash);
}

void CRVHissGardenAudioProcessor::presetBecameCurrent (const juce::File& file)
{
    // Also called while the preset manager is built, before there is anything to follow.
    if (hostFacing != nullptr && ! completingRestore)
        hostFacing->presetBecameCurrent (file == juce::File() ? -1 : hostPrograms().indexOf (file));
}

// The VST3 client's list is fixed at construction, so these two read nothing that changes.
int CRVHissGardenAudioProcessor::getNumPrograms()
{
    return hostPrograms().size();
}

const juce::String CRVHissGardenAudioProcessor::getProgramName (int index)
{
    return hostPrograms()[index].getFileNameWithoutExtension();
}

int CRVHissGardenAudioProcessor::getCurrentProgram()
{
    return hostFacing->getCurrentProgram();
}

void CRVHissGardenAudioProcessor::setCurrentProgram (int index)
{
    if (index < -1 || index >= getNumPrograms() || ! hostFacing->requestChangesSomething (index))
        return;

    if (! onMessageThread())
    {
        loadHostProgramElsewhere (index);
        return;
    }

    // What other threads left for the message thread came first.
    messageThreadWork.runPending();

    if (index == -1)
    {
        makeNoPresetCurrent();
        return;
    }

    // The preset list keeps every file at the index it was listed at, so the host's program is
    // found where the client saw it.
    const auto listIndex = presetManager->presetFiles.indexOf (hostPrograms()[index]);

    if (listIndex >= 0)
        loadPresetAsUndoStep (listIndex);
}

void CRVHissGardenAudioProcessor::loadHostProgramElsewhere (int index)
{
    // Only the VST3 client calls from other threads, and its list never changes.
    if (index == -1)
    {
        const auto generation = hostFacing->programLoaded ({}, -1);

        messageThreadWork.post ([this, generation]
        {
            if (hostFacing->isLatest (generation))
                makeNoPresetCurrent();
        });

        return;
    }

    const auto file = hostPrograms()[index];
    juce::MemoryBlock data;

    if (! CRVPresetManager::readPresetFile (file, data))
        return;

    const auto document = CRVPresetManager::readPresetDocument (data.getData(), data.getSize());
    const auto* program = CRVPresetManager::findProgram (document.get());

    if (program == nullptr)
        return;

    const auto fileID = CRVPresetManager::getFileIdentifier (file);
    hostLoadStep->loadStarting (CRVPresetIdentity::loadStepPrefix + juce::String (fileID));
    presetManager->loadPresetForXml (program);

    // As the parameter state's tree will hold them, to tell the user's later changes apart.
    CRVHostLoadStep::Values loaded;

    presetManager->forEachProgramValue (*program, [&loaded] (juce::AudioProcessorParameter& parameter, float value)
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
            loaded.emplace_back (ranged->paramID, ranged->convertFrom0to1 (CRVPresetManager::valueAfterSetting (parameter, value)));
    });

    const CRVHostFacingState::Identity identity { CRVPresetIdentity::boundName (file.getFileNameWithoutExtension()),
                                                  fileID, CRVPresetManager::getPathHash (file) };
    const auto generation = hostFacing->programLoaded (identity, index);

    messageThreadWork.post ([this, generation, file, loaded = std::move (loaded)]
    {
        if (hostFacing->isLatest (generation))
            completeHostProgramLoad (file, loaded);
    });
}

void CRVHissGardenAudioProcessor::completeHostProgramLoad (const juce::File& file, const CRVHostLoadStep::Values& loaded)
{
    const auto listIndex = presetManager->presetFiles.indexOf (file);

    if (listIndex < 0)
        return;

    // A held edit ends first, as a release would, and everything pending is recorded: what
    // changed since the load landed, with the load's values in the load's step until the load
    // completes, which moves it into a step of its own after the load's.
    controllerManager->endHeldEdits();
    flushParameterChanges();

    hostLoadStep->completeLoad (loaded, [this, listIndex]
    {
        presetManager->setCurrentPresetIndex (listIndex);
        completePresetLoad (listIndex);
    });

    controllerManager->showHistory();
}

void CRVHissGardenAudioProcessor::makeNoPresetCurrent()
{
    // A step of its own, as a load is: undo and redo move between it and the preset before.
    controllerManager->endHeldEdits();
    beginUndoTransaction();
    CRVPresetIdentity::write (presetValueTree, "Untitled", 0, 0, &undoManager);
    nameUndoTransaction (CRVPresetIdentity::loadStepPrefix + "0");
    updatePresetDisplay();
}

void CRVHissGardenAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    juce::ignoreUnused (index, newName);
}

void CRVHissGardenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Parameter values and the identity as the last host call or the message thread left them;
    // a restore made on another thread names its preset until another one is loaded.
    const auto identity = hostFacing->getIdentity();
    juce::XmlElement document ("crv");
    presetManager->getDocument (document, identity.name, identity.fileID, identity.pathHash);
    copyXmlToBinary (document, destData);
}

void CRVHissGardenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto here = onMessageThread();

    if (here)
    {
        messageThreadWork.runPending();

        // The restore clears the history: an edit held now must not go on into what comes after it.
        // The VST3 client tells the host of its end once the restore has returned.
        controllerManager->endHeldEdits();
    }

    const auto document = sizeInBytes > 0 ? CRVPresetManager::readPresetDocument (data, (size_t) sizeInBytes)
                                          : std::unique_ptr<juce::XmlElement>();

    juce::uint32 generation = 0;

    if (document != nullptr)
    {
        for (auto* parameter : getParameters())
        {
            const auto value = parameter->getDefaultValue();
            parameter->beginChangeGesture();
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
            parameter->endChangeGesture();
        }

        presetManager->loadPresetForXml (document->getChildElement (1));

        CRVHostFacingState::Identity identity;

        if (auto* filedata = document->getChildElement (2))
        {
            identity.name = CRVPresetIdentity::boundName (filedata->getStringAttribute ("name", identity.name));
            identity.fileID = filedata->getStringAttribute ("id").getIntValue();
            identity.pathHash = filedata->getStringAttribute ("hash").getIntValue();
        }

        // Resolved now, so that the host is shown the restored preset's program whether or not an
        // editor ever opens.
        generation = hostFacing->restored (identity, hostProgramNamed (identity.fileID, identity.pathHash));
    }

    const auto applied = document != nullptr;

    if (here)
    {
        completeRestore (applied, true);
        return;
    }

    messageThreadWork.post ([this, applied, generation]
    {
        completeRestore (applied, applied && hostFacing->isLatest (generation));
    });
}

void CRVHissGardenAudioProcessor::completeRestore (bool applied, bool latest)
{
    // A change made since (a preset the user loaded, a later load or restore) has its own step
    // and display, which this restore must not take away.
    if (applied && ! latest)
        return;

    if (applied)
    {
        // The preset display resolves the identity again; the host's program was resolved at the
        // restore and stays.
        const juce::ScopedValueSetter<bool> restoring (completingRestore, true);
        const auto identity = hostFacing->getIdentity();

        presetManager->setCurrentPresetIndex (-1);
        CRVPresetIdentity::write (presetValueTree, identity.name, identity.fileID, identity.pathHash, &undoManager);

        if (getActiveEditor() != nullptr || controllerManager->presetBox != nullptr)
            updatePresetDisplay();

        // The parameter state copies new values into its tree, through the undo history, from its
        // timer; copying them now keeps that from recording the restore after the history is cleared.
        parameterState.copyState();
    }

    undoManager.clearUndoHistory();
    controllerManager->showHistory();
}

void CRVHissGardenAudioProcessor::updatePresetDisplay()
{
    auto& files = presetManager->presetFiles;
    const auto index = CRVPresetIdentity::findFile (files, CRVPresetIdentity::getFileID (presetValueTree),
                                                    CRVPresetIdentity::getPathHash (presetValueTree));

    // Only a listed file can be current; without one, every value counts as an edit of nothing.
    const auto modified = ! parametersMatch (files[index]);

    presetManager->setCurrentPresetIndex (index);

    if (modified)
        presetManager->presetIsUnmodified = false;

    if (index < 0)
        controllerManager->presetSelected = false;

    controllerManager->showPresetState (presetManager->currentPresetName, index >= 0, modified);
}

bool CRVHissGardenAudioProcessor::parametersMatch (const juce::File& file) const
{
    juce::MemoryBlock data;

    if (! CRVPresetManager::readPresetFile (file, data))
        return false;

    bool match = true;

    if (auto document = CRVPresetManager::readPresetDocument (data.getData(), data.getSize()))
    {
        if (auto* program = document->getChildElement (1))
        {
            presetManager->forEachProgramValue (*program, [&match] (juce::AudioProcessorParameter& parameter, float value)
            {
                // Compared as loading would have set it: the parameter's own rounding of a
                // stored value must not count as an edit.
                if (parameter.getValue() != CRVPresetManager::valueAfterSetting (parameter, value))
                    match = false;
            });
        }
    }

    return match;
}

//==============================================================================
void CRVHissGardenAudioProcessor::flushParameterChanges()
{
    // The framework's own flush is private; copying the state runs it.
    parameterState.copyState();
}

void CRVHissGardenAudioProcessor::beginUndoTransaction()
{
    // A host's load that other threads left for the message thread completes its own step first.
    messageThreadWork.runPending();
    flushParameterChanges();
    undoManager.beginNewTransaction();
}

void CRVHissGardenAudioProcessor::nameUndoTransaction (const juce::String& name)
{
    flushParameterChanges();
    undoManager.setCurrentTransactionName (name);
    controllerManager->showHistory();
}

bool CRVHissGardenAudioProcessor::undoTransaction()
{
    messageThreadWork.runPending();
    controllerManager->endHeldEdits();
    flushParameterChanges();

    if (! undoManager.undo())
        return false;

    settleParameterTree();
    return true;
}

bool CRVHissGardenAudioProcessor::redoTransaction()
{
    messageThreadWork.runPending();
    controllerManager->endHeldEdits();
    flushParameterChanges();

    if (! undoManager.redo())
        return false;

    settleParameterTree();
    return true;
}

void CRVHissGardenAudioProcessor::settleParameterTree()
{
    // A value the tree gives a parameter comes back through the parameter's own rounding, which
    // the parameter state would otherwise record later as a change: a step of its own, with no
    // name, that ends the redo list.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto child = parameterState.state.getChildWithProperty ("id", ranged->paramID);
            const auto held = ranged->convertFrom0to1 (ranged->getValue());

            if (child.isValid() && (float) child.getProperty ("value") != held)
                child.setProperty ("value", held, nullptr);
        }
    }
}

void CRVHissGardenAudioProcessor::markPresetModified()
{
    updatePresetDisplay();
}

bool CRVHissGardenAudioProcessor::loadPresetAsUndoStep (int index)
{
    // A held edit is a step of its own, before the load's.
    controllerManager->endHeldEdits();
    beginUndoTransaction();

    // A failed load is no load: nothing is selected, named, recorded or marked saved.
    if (! presetManager->loadPreset (index))
    {
        if (auto* box = controllerManager->presetBox)
            controllerManager->reselectCurrentPreset (*box, *presetManager);

        return false;
    }

    completePresetLoad (index);
    return true;
}

void CRVHissGardenAudioProcessor::completePresetLoad (int index)
{
    const auto& file = presetManager->presetFiles.getReference (index);

    // In the same step, so that undo and redo move between presets with their values.
    CRVPresetIdentity::write (presetValueTree, presetManager->currentPresetName, file, &undoManager);
    nameUndoTransaction (CRVPresetIdentity::loadStepPrefix + juce::String (CRVPresetManager::getFileIdentifier (file)));

    controllerManager->presetSelected = true;

    // From the values: a change made since the load landed is an edit of the loaded preset.
    updatePresetDisplay();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CRVHissGardenAudioProcessor();
}
