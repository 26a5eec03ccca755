#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CRVHissGardenAudioProcessor;
class CRVParameterBase;
class CRVPresetManager;
class CRVSlider;

/**
    Registry through which processor-side code reaches the open editor's status widgets.

    Every entry is non-owning and null while no editor exists; the editor fills the five widget
    entries while it is built and sets them back to null before its widgets go away. All access
    happens on the message thread.
*/
class CRVControllerManager
{
public:
    /** Creates an empty registry for the given processor. */
    explicit CRVControllerManager (CRVHissGardenAudioProcessor* processor);

    /** Sets the UNDO control's help text ("Undo " + text when enabled), optionally shows it in the
        footer label, and enables UNDO exactly when enabled is true. */
    void updateUndoTooltip (juce::String text, bool enabled, bool showInLabel);

    /** The same as updateUndoTooltip() for the REDO control, with the prefix "Redo ". */
    void updateRedoTooltip (juce::String text, bool enabled, bool showInLabel);

    /** Shows the current preset: its item selected when it is listed and unmodified, otherwise
        nothing selected and name + "*". SAVE, and the unsaved flag, exactly when a listed preset
        is modified: nothing else has a file that SAVE could write. */
    void showPresetState (const juce::String& name, bool listed, bool modified);

    /** Which of the two help texts the footer's label shows after showHistory(). */
    enum class HistoryLabel { none, undo, redo };

    /** UNDO and REDO as the undo history stands: each enabled exactly when the history can take
        that step, with the step's description as help text (none when disabled). */
    void showHistory (HistoryLabel shownInLabel = HistoryLabel::none);

    /** Ends every edit that a control of the open editor holds, as a release of the button would:
        called first by everything that replaces the values, so that a held edit is a step and a
        host gesture of its own and the rest of its press changes nothing. */
    void endHeldEdits();

    /** Selects the current preset in a preset box without a change message: its item when it is
        listed and unedited, otherwise nothing, with its name and "*" shown. */
    void reselectCurrentPreset (juce::ComboBox& box, const CRVPresetManager& presets) const;

    /** The knob drag style that a SLIDER_STYLE value stands for (1, 2, 3: the drag variants,
        anything else: the plain rotary style). */
    static juce::Slider::SliderStyle rotaryStyleFor (int sliderStyleValue) noexcept;

    /** The footer's help-text label. */
    juce::Label* helpLabel = nullptr;
    /** The button inside the footer's UNDO control. */
    juce::Button* undoButton = nullptr;
    /** The button inside the footer's REDO control. */
    juce::Button* redoButton = nullptr;
    /** The preset display's box. */
    juce::ComboBox* presetBox = nullptr;
    /** The button inside the header's SAVE control. */
    juce::Button* saveButton = nullptr;

    /** True while the parameters differ from the current preset's file. */
    bool hasUnsavedChanges = false;
    /** True after a listed preset was loaded through the preset box or the arrows. */
    bool presetSelected = false;
    /** The raw SLIDER_STYLE value, copied from the settings by the processor. */
    int sliderStyle = 3;

    /** The open editor's parameter controls. */
    juce::Array<CRVParameterBase*> parameterControls;
    /** The open editor's knobs. */
    juce::Array<CRVSlider*> rotarySliders;

private:
    CRVHissGardenAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVControllerManager)
};
