/*
 * Keeps the open editor's UNDO, REDO and SAVE controls, footer label and preset box in step with
 * the processor's undo history and preset manager, and ends held edits before values are replaced.
 * Each widget pointer is checked for null before use, so these calls do nothing to absent widgets
 * while no editor exists. showHistory runs the history's step names through
 * CRVPresetIdentity::describeStep into the two tooltip methods, and showPresetState sets
 * hasUnsavedChanges before reselectCurrentPreset reads it.
 */
#include "state/CRVControllerManager.h"

#include "controls/CRVParameterBase.h"
#include "processor/PluginProcessor.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"

CRVControllerManager::CRVControllerManager (CRVHissGardenAudioProcessor* p)
    : processor (p)
{
}

void CRVControllerManager::updateUndoTooltip (juce::String text, bool enabled, bool showInLabel)
{
    // A disabled step gets empty help text, so no stale description lingers on the control or the
    // label.
    const auto tip = enabled ? "Undo " + text : juce::String();

    if (undoButton != nullptr)
    {
        if (auto* control = undoButton->getParentComponent())
            control->setHelpText (tip);

        undoButton->setEnabled (enabled);
    }

    if (showInLabel && helpLabel != nullptr)
        helpLabel->setText (tip, juce::dontSendNotification);
}

void CRVControllerManager::updateRedoTooltip (juce::String text, bool enabled, bool showInLabel)
{
    const auto tip = enabled ? "Redo " + text : juce::String();

    if (redoButton != nullptr)
    {
        if (auto* control = redoButton->getParentComponent())
            control->setHelpText (tip);

        redoButton->setEnabled (enabled);
    }

    if (showInLabel && helpLabel != nullptr)
        helpLabel->setText (tip, juce::dontSendNotification);
}

void CRVControllerManager::showPresetState (const juce::String& name, bool listed, bool modified)
{
    // Must be set before reselectCurrentPreset below, which reads this flag to choose between
    // selecting the item and showing the starred name.
    hasUnsavedChanges = listed && modified;

    if (saveButton != nullptr)
        saveButton->setEnabled (hasUnsavedChanges);

    if (presetBox == nullptr)
        return;

    presetBox->setTextWhenNothingSelected (name + "*");
    reselectCurrentPreset (*presetBox, *processor->presetManager);
}

void CRVControllerManager::showHistory (HistoryLabel shownInLabel)
{
    const auto& history = processor->undoManager;
    const auto& presets = *processor->presetManager;
    const auto canUndo = history.canUndo();
    const auto canRedo = history.canRedo();

    updateUndoTooltip (CRVPresetIdentity::describeStep (history.getUndoDescription(), presets), canUndo,
                       shownInLabel == HistoryLabel::undo);
    updateRedoTooltip (CRVPresetIdentity::describeStep (history.getRedoDescription(), presets), canRedo,
                       shownInLabel == HistoryLabel::redo);
}

void CRVControllerManager::endHeldEdits()
{
    // A copy: the list belongs to the controls.
    const auto controls = parameterControls;

    for (auto* control : controls)
        if (control != nullptr)
            control->endHeldEdit();
}

void CRVControllerManager::reselectCurrentPreset (juce::ComboBox& box, const CRVPresetManager& presets) const
{
    const auto index = presets.currentPresetIndex;

    // Example: index 2 in a box of 5 items with no unsaved changes selects the third item's id;
    // index -1 or 5 takes the else branch.
    if (juce::isPositiveAndBelow (index, box.getNumItems()) && ! hasUnsavedChanges)
    {
        box.setSelectedId (box.getItemId (index), juce::dontSendNotification);
    }
    else
    {
        box.setTextWhenNothingSelected (presets.currentPresetName + "*");
        // Id 0 clears the selection, so the box shows the starred name set just above.
        box.setSelectedId (0, juce::dontSendNotification);
    }
}

juce::Slider::SliderStyle CRVControllerManager::rotaryStyleFor (int value) noexcept
{
    // The sliderStyle field's default of 3 maps to RotaryHorizontalVerticalDrag; 0, negatives and
    // values above 3 give plain Rotary.
    switch (value)
    {
        case 1:  return juce::Slider::RotaryHorizontalDrag;
        case 2:  return juce::Slider::RotaryVerticalDrag;
        case 3:  return juce::Slider::RotaryHorizontalVerticalDrag;
        default: return juce::Slider::Rotary;
    }
}
