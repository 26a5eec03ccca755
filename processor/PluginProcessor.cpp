#include "processor/PluginProcessor.h"
#include "processor/CRVHostCallGuard.h"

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

    if (wrapperType == wrapperType_VST3)
        fixedHostPrograms = presetManager->presetFiles;

    // The client builds a program parameter only for more than one program, reading the current
    // program for its default right after this constructor, in the same call; its controller reads
    // it once more when it connects (see setIHostApplication).
    hostHasProgramParameter = wrapperType == wrapperType_VST3 && getNumPrograms() > 1;

    if (hostHasProgramParameter)
        hostProgramReads.expect (1);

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

void CRVHissGardenAudioProcessor::setIHostApplication (Steinberg::FUnknown*)
{
    const CRVHostCallGuard guard;

    // Called as the client's controller connects, right before it reads the current program for
    // its program parameter's default.
    if (hostHasProgramParameter)
        hostProgramReads.expect (1);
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
    const CRVHostCallGuard guard;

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

int CRVHissGardenAudioProcessor::currentHostProgram() const
{
    // A preset listed after the client was built is none of the host's programs.
    const auto index = presetManager->currentPresetIndex;
    return index < 0 ? -1 : hostPrograms().indexOf (presetManager->presetFiles[index]);
}

// The VST3 client's list is fixed at construction, so these two need no guard.
int CRVHissGardenAudioProcessor::getNumPrograms()
{
    return hostPrograms().size();
}

int CRVHissGardenAudioProcessor::getCurrentProgram()
{
    const CRVHostCallGuard guard;
    const auto index = currentHostProgram();

    if (wrapperType == wrapperType_Undefined)
        return index;

    // The VST3 client turns this into its program parameter's default and, when it syncs with a
    // state, its value: both must lie inside 0..1, so those reads get program 0 while none of the
    // host's programs is current. The client also passes a host's program request on only when it
    // differs from this; every other call therefore gets -1 then, and a request for program 0 loads
    // it too.
    const bool clientShowsProgram = hostProgramReads.take();

    if (index < 0 && clientShowsProgram)
        return 0;

    return index;
}

void CRVHissGardenAudioProcessor::setCurrentProgram (int index)
{
    const CRVHostCallGuard guard;
    const auto& programs = hostPrograms();

    if (index < -1 || index >= programs.size() || index == currentHostProgram())
        return;

    hostProgramReads.clear();

    // Program -1 names no file: no preset is current any more, and the box selects nothing.
    if (index == -1)
    {
        presetManager->setCurrentPresetIndex (-1);

        if (auto* box = controllerManager->presetBox)
            box->setSelectedId (0, juce::dontSendNotification);

        return;
    }

    // The preset list keeps every file at the index it was listed at, so the host's program is
    // found where the client saw it.
    const auto listIndex = presetManager->presetFiles.indexOf (programs[index]);

    if (listIndex >= 0)
        loadPresetAsUndoStep (listIndex);
}

const juce::String CRVHissGardenAudioProcessor::getProgramName (int index)
{
    return hostPrograms()[index].getFileNameWithoutExtension();
}

void CRVHissGardenAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    juce::ignoreUnused (index, newName);
}

void CRVHissGardenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const CRVHostCallGuard guard;

    stateXml->deleteAllChildElements();
    presetManager->getPreset (stateXml.get());

    // A restored state names its preset in the preset value tree, which only an open editor
    // resolves into a current preset: until the user picks another, the state names it too.
    const int restoredID = CRVPresetIdentity::getFileID (presetValueTree);

    if (presetManager->currentPresetIndex < 0 && restoredID != 0)
    {
        if (auto* filedata = stateXml->getChildByName ("filedata"))
        {
            filedata->setAttribute ("name", CRVPresetIdentity::getName (presetValueTree));
            filedata->setAttribute ("id", restoredID);
            filedata->setAttribute ("hash", CRVPresetIdentity::getPathHash (presetValueTree));
        }
    }

    copyXmlToBinary (*stateXml, destData);

    // A host may sync the client's controller with this state next, which reads the current
    // program twice (for the program parameter's value, and before passing that value on).
    if (hostHasProgramParameter)
        hostProgramReads.expect (2);
}

void CRVHissGardenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const CRVHostCallGuard guard;

    // The restore clears the history: an edit held now must not go on into what comes after it.
    withheldGestures.collect ([this] { controllerManager->endHeldEdits(); });

    const auto document = sizeInBytes > 0 ? CRVPresetManager::readPresetDocument (data, (size_t) sizeInBytes)
                                          : std::unique_ptr<juce::XmlElement>();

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

        presetManager->setCurrentPresetIndex (-1);
        presetManager->loadPresetForXml (document->getChildElement (1));

        juce::String name ("Untitled");
        int id = 0, hash = 0;

        if (auto* filedata = document->getChildElement (2))
        {
            name = filedata->getStringAttribute ("name", name);
            id = filedata->getStringAttribute ("id").getIntValue();
            hash = filedata->getStringAttribute ("hash").getIntValue();
        }

        CRVPresetIdentity::write (presetValueTree, name, id, hash, &undoManager);

        if (getActiveEditor() != nullptr || controllerManager->presetBox != nullptr)
            updatePresetDisplay();

        // The parameter state copies new values into its tree, through the undo history, from its
        // timer; copying them now keeps that from recording the restore after the history is cleared.
        parameterState.copyState();
    }

    undoManager.clearUndoHistory();
    controllerManager->showEmptyHistory();

    // The VST3 client passed none of the gesture ends above to the host.
    if (wrapperType == wrapperType_VST3)
        withheldGestures.reopenUntilAfterThisCall();

    // The host syncs the client's controller with this state next, reading the current program.
    if (hostHasProgramParameter)
        hostProgramReads.expect (2);
}

void CRVHissGardenAudioProcessor::updatePresetDisplay()
{
    const int id = CRVPresetIdentity::getFileID (presetValueTree);
    const int hash = CRVPresetIdentity::getPathHash (presetValueTree);
    auto& files = presetManager->presetFiles;

    // 0 is what a file that cannot be examined reports; and a file system may give a deleted
    // file's identifier to a new file, which the path hash tells apart.
    int index = -1;

    if (id != 0)
        for (int i = 0; i < files.size(); ++i)
            if (CRVPresetManager::getFileIdentifier (files.getReference (i)) == id
                && (hash == 0 || CRVPresetManager::getPathHash (files.getReference (i)) == hash))
                index = i;

    bool unchanged = false;
    juce::MemoryBlock data;

    if (CRVPresetManager::readPresetFile (files[index], data))
    {
        unchanged = true;

        if (auto document = CRVPresetManager::readPresetDocument (data.getData(), data.getSize()))
        {
            if (auto* program = document->getChildElement (1))
            {
                presetManager->forEachProgramValue (*program, [&unchanged] (juce::AudioProcessorParameter& parameter, float value)
                {
                    // Compared as loading would have set it: the parameter's own rounding of a
                    // stored value must not count as an edit.
                    if (parameter.getValue() != CRVPresetManager::valueAfterSetting (parameter, value))
                        unchanged = false;
                });
            }
        }
    }

    presetManager->setCurrentPresetIndex (index);

    // Parameters that differ from the file are an edit of it, however they came about.
    if (! unchanged)
        presetManager->presetIsUnmodified = false;

    controllerManager->setUnsavedText (presetManager->currentPresetName, unchanged);

    if (unchanged)
        if (auto* box = controllerManager->presetBox)
            box->setSelectedId (box->getItemId (index), juce::dontSendNotification);

    if (id == 0)
    {
        controllerManager->markSaved();
        controllerManager->presetSelected = false;
    }
}

//==============================================================================
void CRVHissGardenAudioProcessor::flushParameterChanges()
{
    // The framework's own flush is private; copying the state runs it.
    parameterState.copyState();
}

void CRVHissGardenAudioProcessor::beginUndoTransaction()
{
    flushParameterChanges();
    undoManager.beginNewTransaction();
}

void CRVHissGardenAudioProcessor::nameUndoTransaction (const juce::String& name)
{
    flushParameterChanges();
    undoManager.setCurrentTransactionName (name);
}

bool CRVHissGardenAudioProcessor::undoTransaction()
{
    controllerManager->endHeldEdits();
    flushParameterChanges();
    return undoManager.undo();
}

bool CRVHissGardenAudioProcessor::redoTransaction()
{
    controllerManager->endHeldEdits();
    flushParameterChanges();
    return undoManager.redo();
}

void CRVHissGardenAudioProcessor::markPresetModified()
{
    auto& registry = *controllerManager;
    registry.setUnsavedText (presetManager->currentPresetName, false);
    presetManager->presetIsUnmodified = false;

    // Without a current preset file there is nothing SAVE could overwrite.
    if (CRVPresetIdentity::getFileID (presetValueTree) == 0)
        registry.markSaved();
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
    auto& registry = *controllerManager;

    if (auto* box = registry.presetBox)
        box->setSelectedId (box->getItemId (index), juce::dontSendNotification);

    const auto& file = presetManager->presetFiles.getReference (index);
    const auto fileID = CRVPresetManager::getFileIdentifier (file);

    // In the same step, so that undo and redo move between presets with their values.
    CRVPresetIdentity::write (presetValueTree, presetManager->currentPresetName, file, &undoManager);
    nameUndoTransaction (CRVPresetIdentity::loadStepPrefix + juce::String (fileID));

    // A load of the values and the preset already there made no step; UNDO and REDO still show
    // the history as it is.
    if (undoManager.getNumActionsInCurrentTransaction() > 0)
    {
        registry.updateUndoTooltip (CRVPresetIdentity::loadStepPrefix + presetManager->getPresetNameFromID (fileID), true, false);
        registry.updateRedoTooltip ({}, false, false);
    }

    registry.presetSelected = true;
    registry.markSaved();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CRVHissGardenAudioProcessor();
}
