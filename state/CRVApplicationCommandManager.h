#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CRVHissGardenAudioProcessor;
class CRVPresetManager;
class CRVControllerManager;

/**
    The preset commands shared by the header's buttons and the preset display's menu: New, Save,
    Save As, the refresh of the preset box from the preset list, and the result notice.

    Owned by the preset display. Every dialog runs through CRVDialogs and may run a nested message
    loop, during which the host can close the editor and delete this object: after each dialog the
    commands check that they still exist before touching anything.
*/
class CRVApplicationCommandManager
{
public:
    /** Works on the processor's presets and undo history and refills presetBox. */
    CRVApplicationCommandManager (CRVHissGardenAudioProcessor* processor, juce::ComboBox* presetBox);
    ~CRVApplicationCommandManager();

    /** Every parameter back to its default as one undoable step "New Preset.". */
    void newPresetCallback();

    /** Writes the current parameters into the current preset's file; the edits stay marked
        unsaved and a "Failure" notice appears when nothing could be written. */
    void savePresetCallback();

    /** Asks for a name (and before overwriting a listed preset) and saves under it; a name that
        cannot be a file name is refused with the reason, and the name is asked for again. The
        saved file becoming current is an undo step of its own. */
    void saveAsPresetCallback();

    /** Refills the box from the preset list and re-selects the current preset without a change
        message, keeping its unsaved mark: nothing gets reloaded. */
    void updatePresetComboBox();

    /** Selects the current preset in the box without a change message: its item when it is
        listed and unedited, otherwise nothing, with its name and "*" shown. */
    void reselectCurrentPreset();

    /** Start of the undo step name of a Save As, followed by the preset's name. */
    static inline const juce::String saveAsStepPrefix { "Save Preset As: " };

    /** Shows "Success" or "Failure" for an operation such as "save", "import" or "export". */
    static void displaySuccessWindow (bool success, juce::String operant);

    /** Shows "Failure" for an operation, with the reason below the usual message. */
    static void displayFailureWindow (const juce::String& operant, const juce::String& reason);

    /** The name that Save As proposes: the current name, with "_copy" while it is unedited. */
    static juce::String proposedName (const CRVPresetManager& presets);

    /** When true, the preset display takes the box's next change as a silent load and clears it.
        Never raised, so that every load stays an undo step of its own. */
    bool loadNextSilently = false;

private:
    CRVHissGardenAudioProcessor* processor = nullptr;
    juce::ComboBox* presetBox = nullptr;
    juce::UndoManager* undoManager = nullptr;
    CRVPresetManager* presetManager = nullptr;
    CRVControllerManager* controllerManager = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CRVApplicationCommandManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVApplicationCommandManager)
};
