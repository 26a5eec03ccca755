#include "state/CRVApplicationCommandManager.h"

#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVDialogs.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"

namespace
{
constexpr int presetNameMaxLength = 32;

void showNotice (const juce::String& title, const juce::String& message)
{
    CRVDialogRequest notice;
    notice.title = title;
    notice.message = message;
    notice.icon = juce::MessageBoxIconType::NoIcon;
    notice.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };
    CRVDialogs::get().notify (notice);
}

juce::String failureMessage (const juce::String& operant)
{
    return juce::String ("Failed to <OPERANT> preset!").replaceFirstOccurrenceOf ("<OPERANT>", operant);
}
} // namespace

CRVApplicationCommandManager::CRVApplicationCommandManager (CRVHissGardenAudioProcessor* p, juce::ComboBox* box)
    : processor (p),
      presetBox (box),
      undoManager (&p->undoManager),
      presetManager (p->presetManager.get()),
      controllerManager (p->controllerManager.get())
{
}

CRVApplicationCommandManager::~CRVApplicationCommandManager() = default;

//==============================================================================
void CRVApplicationCommandManager::newPresetCallback()
{
    controllerManager->endHeldEdits();
    processor->beginUndoTransaction();

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getDefaultValue();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    // The identity changes inside the same step: undo brings the previous preset back, while redo
    // or a reopened editor does not find it again.
    CRVPresetIdentity::write (processor->presetValueTree, "Untitled", 0, 0, undoManager);
    processor->nameUndoTransaction ("New Preset.");

    controllerManager->presetSelected = false;
    processor->updatePresetDisplay();

    // Nothing is selected, whatever files are listed, even one named like the box's text.
    updatePresetComboBox();
}

void CRVApplicationCommandManager::savePresetCallback()
{
    // The edits being saved belong to the steps before the save.
    processor->flushParameterChanges();

    if (! presetManager->savePreset())
    {
        displaySuccessWindow (false, "save");
        return;
    }

    // The file is rewritten in place and keeps its identifier; a file that had gone missing is
    // written anew, and the link follows it.
    CRVPresetIdentity::write (processor->presetValueTree, presetManager->currentPresetName, presetManager->currentPresetFile, nullptr);
    processor->updatePresetDisplay();
}

juce::String CRVApplicationCommandManager::proposedName (const CRVPresetManager& presets)
{
    return presets.currentPresetName + (presets.presetIsUnmodified ? "_copy" : "");
}

void CRVApplicationCommandManager::saveAsPresetCallback()
{
    CRVDialogRequest prompt;
    prompt.title = "Save As...";
    prompt.message = "Enter a name for your preset.";
    prompt.icon = juce::MessageBoxIconType::NoIcon;
    prompt.fieldName = "presetName";
    prompt.fieldLabel = "Preset Name: ";
    prompt.fieldText = proposedName (*presetManager);
    prompt.fieldMaxLength = presetNameMaxLength;
    prompt.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                       { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

    const juce::WeakReference<CRVApplicationCommandManager> self (this);
    juce::String name;
    auto answer = CRVDialogs::get().askName (prompt, name);

    // A name that cannot be a preset's file name: say why, then ask again with what was typed,
    // so that the user can correct it.
    while (self != nullptr && answer != 0)
    {
        const auto problem = CRVPresetManager::presetNameProblem (name);

        if (problem.isEmpty())
            break;

        displayFailureWindow ("save", problem);

        if (self == nullptr)
            return;

        prompt.fieldText = name;
        answer = CRVDialogs::get().askName (prompt, name);
    }

    if (self == nullptr)
        return;

    bool saved = false;

    if (answer != 0)
    {
        // The question is asked whenever the folder has a file of that name, listed or not (another
        // instance may have made it since this one listed the folder); one that appears after the
        // question is never written over without it.
        bool proceed = true, mayReplace = false;

        for (;;)
        {
            if (presetManager->presetFileExists (name))
            {
                CRVDialogRequest question;
                question.title = "Preset Name Already Exists";
                question.message = "There is already a preset with the same name and it will be overwritten. "
                                   "Are you sure you want to proceed?";
                question.icon = juce::MessageBoxIconType::WarningIcon;
                question.buttons = { { "Yes", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                                     { "No", 0, {} } };

                proceed = CRVDialogs::get().confirm (question) != 0;

                if (self == nullptr)
                    return;

                mayReplace = proceed;
            }

            if (! proceed)
                break;

            saved = presetManager->saveAsPreset (name, mayReplace);

            if (saved || mayReplace || ! presetManager->presetFileExists (name))
                break;
        }

        if (proceed)
        {
            displaySuccessWindow (saved, "save");

            if (self == nullptr)
                return;
        }
    }

    if (saved)
    {
        // The preset manager made the new file current. The link follows at once, so that a SAVE
        // or an export right after writes the new file, and as an undo step of its own: undo
        // and redo move between the preset before and this one.
        processor->beginUndoTransaction();
        CRVPresetIdentity::write (processor->presetValueTree, presetManager->currentPresetName, presetManager->currentPresetFile, undoManager);
        processor->nameUndoTransaction (saveAsStepPrefix + presetManager->currentPresetName);
        controllerManager->presetSelected = presetManager->currentPresetIndex != -1;
        processor->updatePresetDisplay();
    }

    // Without a save the current preset and its unsaved edits stay as they are.
    updatePresetComboBox();
}

//==============================================================================
void CRVApplicationCommandManager::updatePresetComboBox()
{
    presetBox->clear (juce::dontSendNotification);

    for (int i = 0; i < presetManager->presetFiles.size(); ++i)
        presetBox->addItem (presetManager->presetFiles.getReference (i).getFileNameWithoutExtension(), i + 1);

    presetBox->setTextWhenNothingSelected ("Untitled*");
    presetBox->setTextWhenNoChoicesAvailable ("(no presets)");

    reselectCurrentPreset();
}

void CRVApplicationCommandManager::reselectCurrentPreset()
{
    controllerManager->reselectCurrentPreset (*presetBox, *presetManager);
}

void CRVApplicationCommandManager::displayFailureWindow (const juce::String& operant, const juce::String& reason)
{
    showNotice ("Failure", failureMessage (operant) + "\n" + reason);
}

void CRVApplicationCommandManager::displaySuccessWindow (bool success, juce::String operant)
{
    if (success)
        showNotice ("Success", juce::String ("Preset <OPERANT> successfully!")
                                   .replaceFirstOccurrenceOf ("<OPERANT>", operant + (operant.endsWith ("e") ? "d" : "ed")));
    else
        showNotice ("Failure", failureMessage (operant));
}
