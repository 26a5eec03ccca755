#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

#include "processor/CRVHostFacingState.h"
#include "processor/CRVHostLoadStep.h"
#include "processor/CRVMessageThreadQueue.h"
#include "processor/CRVOSManager.h"
#include "processor/CRVParameterTables.h"
#include "processor/CRVProcessorGraph.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"

class CRVPresetManager;
class CRVPropManager;
class CRVControllerManager;

/** The plug-in's audio processor: owns the parameter state, the undo history, the managers and
    the processing graph that renders the shaped noise. */
class CRVHissGardenAudioProcessor : public juce::AudioProcessor
{
public:
    /** Builds the bus layout, the nine host parameters, the graph and the managers. */
    CRVHissGardenAudioProcessor();
    ~CRVHissGardenAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Clears the kernel's state and resets the oversamplers; also the panic button's action,
        safe to call from the message thread while blocks render. */
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Makes the listed preset that the preset value tree names current (none when no listed
        file has its identity) and shows it: "*" when the parameters differ from its file (always
        for none), SAVE enabled only for a listed preset with "*". */
    void updatePresetDisplay();

    /** The preset manager made the listed file current (the empty file: none); on the message
        thread. The host's program follows. */
    void presetBecameCurrent (const juce::File& file);

    //==============================================================================
    /** Writes the parameter changes that the parameter state still holds back (it records them
        from its timer, up to half a second late) into the undo history now, into the step they
        belong to. Every command calls it before it begins, names, undoes or redoes a step. */
    void flushParameterChanges();

    /** Begins a new undo step, after the pending changes went into the previous one and what
        other threads left for the message thread has run. */
    void beginUndoTransaction();

    /** Names the current (or the pending new) undo step, after the pending changes went into it;
        UNDO and REDO then show the history as it is. */
    void nameUndoTransaction (const juce::String& name);

    /** Ends a held edit as a release would, then undoes the newest step with every change made
        so far in it; false when there is none. */
    bool undoTransaction();

    /** Ends a held edit as a release would, then redoes the next step, after recording pending
        changes (which end the redo list); false when there is none. */
    bool redoTransaction();

    /** Loads the listed preset at index as an undo step of its own, named "Load Preset: " and the
        file's identifier, which also records the preset's identity; an open editor shows it
        selected and saved. False, with nothing changed but the preset box showing the current
        preset again, when the file is missing, unreadable or holds no preset. */
    bool loadPresetAsUndoStep (int index);

    /** Names, records and shows a load of the listed preset at index that has just succeeded in
        the step begun before it. */
    void completePresetLoad (int index);

    /** After an edit: the preset box and SAVE follow the values (updatePresetDisplay). */
    void markPresetModified();

    /** The level meter's value: 0 while the Gate is off, else the inverse Level curve of the
        first output sample of channel 0 (a sample at the gain of Level L reads L / 10). */
    float getOutputGainMeterLevel() const;

    //==============================================================================
    /** The one undo history of this instance. */
    juce::UndoManager undoManager;
    /** The nine host parameters (state type "CRV"), recorded in undoManager. */
    juce::AudioProcessorValueTreeState parameterState;
    /** Identity of the current preset file ("PresetIndex"). */
    juce::ValueTree presetValueTree;
    /** Preset list, current preset and preset document. */
    std::unique_ptr<CRVPresetManager> presetManager;
    /** Knob drag style and random locks from the settings file. */
    std::unique_ptr<CRVPropManager> propManager;
    /** Registry of the open editor's status widgets. */
    std::unique_ptr<CRVControllerManager> controllerManager;
    /** Oversampler bank, prepared and reset with the host. */
    std::unique_ptr<CRVOSManager> osManager;

private:
    juce::AudioProcessLoadMeasurer loadMeasurer;

public:
    /** CPU load of the audio callback in percent, written once per block by the audio thread. */
    std::atomic<float> cpuLoadPercent { 0.0f };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
    void initializePresetValueTree();

    // The programs the VST3 client was built with. It cannot grow its program parameter, so its
    // host keeps this list for the life of the instance, while the preset list grows with each
    // Save As and import; without the client the program list is the preset list, used on the
    // message thread only.
    std::optional<juce::Array<juce::File>> fixedHostPrograms;
    const juce::Array<juce::File>& hostPrograms() const;
    /** The host's program that names this preset file (its identifier and path hash, as a state
        records them); -1 for none. */
    int hostProgramNamed (int fileID, int pathHash) const;

    /** A host's program request, made off the message thread: the values and the identity now,
        the undo step and the displays on the message thread. */
    void loadHostProgramElsewhere (int program);
    /** Names, records and shows a host's program load made off the message thread. */
    void completeHostProgramLoad (const juce::File& file, const CRVHostLoadStep::Values& loaded);
    /** The undo history cleared and the displays refreshed after a restore; on the message thread.
        A restore that a later change made stale leaves both alone. */
    void completeRestore (bool applied, bool latest);
    /** Gives the parameter state's tree the values the parameters hold after an undo or redo set
        them from it, outside the history. */
    void settleParameterTree();
    /** No preset current, as an undo step of its own: a host's request for program -1. */
    void makeNoPresetCurrent();
    /** Whether the parameters hold what this preset file holds (as loading it would set them). */
    bool parametersMatch (const juce::File& file) const;

    // A host calls from any thread. On the message thread its calls run as the editor's commands
    // do. On any other thread they touch only the parameters, preset files and hostFacing, and
    // never wait for the message thread: what only it may touch (the undo history, the preset
    // manager's current preset, the preset value tree, the registry, the editor) is left to
    // messageThreadWork.
    bool hostHasProgramParameter = false;
    std::unique_ptr<CRVHostFacingState> hostFacing;
    std::unique_ptr<CRVHostLoadStep> hostLoadStep;
    // Set while a restore completes: the preset display's resolution is no change of program.
    bool completingRestore = false;
    CRVMessageThreadQueue messageThreadWork;

    std::unique_ptr<CRVProcessorGraph> processorGraph;

    // Set by releaseResources, honoured by the audio thread before its next block, so the
    // kernel is never cleared while a block renders.
    std::atomic<bool> clearRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHissGardenAudioProcessor)
};
