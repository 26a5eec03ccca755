/*
 * Runs the header's preset box. The combo box covers the whole display, with an arrow button over
 * each end, and a right-click opens the preset menu. Arrow clicks and user selections go through
 * updatePreset, which asks the processor to load the entry as an undo step. comboBoxChanged
 * instead loads directly when nothing is selected or the command manager asked for a silent load.
 * Import and export wait on CRVDialogs' chooser and confirm results, then recheck a SafePointer
 * after each, because the display may be deleted while a dialog is open.
 */
#include "panels/CRVPresetDisplay.h"

#include "controls/CRVArrowButton.h"
#include "processor/PluginProcessor.h"
#include "state/CRVApplicationCommandManager.h"
#include "state/CRVControllerManager.h"
#include "state/CRVDialogs.h"
#include "state/CRVPresetManager.h"

#include <utility>

namespace
{
constexpr int prevPresetId = 4;
constexpr int nextPresetId = 5;

// Result ids of the preset menu; a menu closed without a choice yields 0, which buttonMenuCallback
// ignores.
enum MenuItem
{
    newPresetItem = 1,
    savePresetItem = 2,
    saveAsPresetItem = 3,
    importPresetItem = 6,
    exportPresetItem = 7
};

CRVDialogRequest presetExistsQuestion()
{
    CRVDialogRequest question;
    question.title = "Preset Exists";
    question.message = "A preset with the same name already exists. Do you want to overwrite it?";
    question.icon = juce::MessageBoxIconType::WarningIcon;
    // Yes returns 1 and No returns 0; callers treat any nonzero result as consent.
    question.buttons = { { "Yes", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { "No", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    return question;
}

CRVChooserRequest presetChooser (const juce::String& title)
{
    // The chooser opens on the desktop and filters on "*" followed by the preset extension.
    return { title,
             juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
             juce::String ("*") + CRVPresetManager::presetFileExtension };
}
} // namespace

CRVPresetDisplay::CRVPresetDisplay (CRVHissGardenAudioProcessor* p)
    : CRVPanelBase (p),
      undoManager (&p->undoManager),
      presetManager (p->presetManager.get()),
      controllerManager (p->controllerManager.get())
{
    presetBox = std::make_unique<juce::ComboBox> (juce::String());
    presetBox->setJustificationType (juce::Justification::centred);
    presetBox->addListener (this);
    // Every click over the box reaches the display, which tells the two buttons apart.
    presetBox->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (presetBox.get());

    nextPresetButton = std::make_unique<CRVArrowButton> (p, nextPresetId);
    nextPresetButton->innerButton->addListener (this);
    addAndMakeVisible (nextPresetButton.get());

    prevPresetButton = std::make_unique<CRVArrowButton> (p, prevPresetId);
    prevPresetButton->innerButton->addListener (this);
    addAndMakeVisible (prevPresetButton.get());

    // The command manager keeps a pointer to the box and fills it from the preset list.
    commandManager = std::make_unique<CRVApplicationCommandManager> (p, presetBox.get());
    // No change message here: opening the editor must neither reload the current preset nor
    // forget that it was edited; the header's preset display refresh settles the box.
    commandManager->updatePresetComboBox();

    // Registered so the controller manager can reach the box; the destructor clears this only if
    // it still points here.
    controllerManager->presetBox = presetBox.get();
}

CRVPresetDisplay::~CRVPresetDisplay()
{
    // Closes a menu this display opened before its members and the look-and-feel go away.
    dismissPresetMenu();

    // Another display may have registered its own box since; that registration is left alone.
    if (controllerManager->presetBox == presetBox.get())
        controllerManager->presetBox = nullptr;

    commandManager.reset();
    prevPresetButton.reset();
    nextPresetButton.reset();
    presetBox.reset();
}

//==============================================================================
void CRVPresetDisplay::mouseEnter (const juce::MouseEvent&)
{
    if (auto* label = controllerManager->helpLabel)
        label->setText ("Select Preset. Right-click for more options.", juce::dontSendNotification);
}

void CRVPresetDisplay::mouseExit (const juce::MouseEvent&)
{
    if (auto* label = controllerManager->helpLabel)
        label->setText ({}, juce::dontSendNotification);
}

void CRVPresetDisplay::mouseDown (const juce::MouseEvent& event)
{
    // forComponent hands the callback a null display if this one is deleted while the menu is
    // open.
    if (event.mods.isRightButtonDown())
    {
        presetMenuShowing = true;
        createPresetMenu().showMenuAsync (juce::PopupMenu::Options(),
                                          juce::ModalCallbackFunction::forComponent (buttonMenuCallback, this));
        return;
    }

    // The box takes no clicks itself, so a left click is forwarded to open its list.
    presetBox->mouseDown (event);
}

void CRVPresetDisplay::paint (juce::Graphics&)
{
}

void CRVPresetDisplay::lookAndFeelChanged()
{
    dismissPresetMenu();
}

void CRVPresetDisplay::dismissPresetMenu()
{
    // An open menu would outlive the display and the header's look-and-feel it draws with.
    if (std::exchange (presetMenuShowing, false))
        juce::PopupMenu::dismissAllActiveMenus();
}

void CRVPresetDisplay::resized()
{
    presetBox->setBounds (0, 0, getWidth(), getHeight());

    // For a 200 x 30 display the inset is 10 and the side 30, giving 10 x 10 arrows at (10, 10)
    // and (180, 10).
    const auto inset = presetBox->getHeight() / 3;
    const auto side = juce::jmin (presetBox->getWidth(), presetBox->getHeight());

    prevPresetButton->setBounds (juce::Rectangle<int> (0, 0, side, side).reduced (inset));
    nextPresetButton->setBounds (juce::Rectangle<int> (presetBox->getWidth() - side, 0, side, side).reduced (inset));
}

//==============================================================================
int CRVPresetDisplay::arrowTarget (bool next, int currentIndex, int numPresets) noexcept
{
    // Both directions wrap: with 5 presets, next from 4 gives 0 and previous from 0 gives 4; a
    // current index of -1 steps to 0 or to the last entry.
    if (next)
        return currentIndex < numPresets - 1 ? currentIndex + 1 : 0;

    return currentIndex > 0 ? currentIndex - 1 : numPresets - 1;
}

void CRVPresetDisplay::buttonClicked (juce::Button* button)
{
    // The current index comes from the preset manager, and the count from the box's items.
    const auto current = presetManager->currentPresetIndex;
    const auto count = presetBox->getNumItems();

    if (button == nextPresetButton->innerButton.get())
        updatePreset (arrowTarget (true, current, count));
    else if (button == prevPresetButton->innerButton.get())
        updatePreset (arrowTarget (false, current, count));
}

void CRVPresetDisplay::comboBoxChanged (juce::ComboBox* box)
{
    if (box != presetBox.get())
        return;

    const auto index = presetBox->getSelectedItemIndex();
    const auto silent = commandManager->loadNextSilently;

    // A real selection outside a silent load goes through the undo-step path and returns here.
    if (index != -1 && ! silent)
    {
        updatePreset (index);
        return;
    }

    presetManager->loadPreset (index);
    // Reselecting without notification keeps this from calling comboBoxChanged again.
    presetBox->setSelectedId (presetBox->getItemId (index), juce::dontSendNotification);
    updatePresetData (index);
    // The flag enables the menu's Export item only while a preset is selected.
    controllerManager->presetSelected = index != -1;
    processor->updatePresetDisplay();

    // The silent flag covers one change only and is cleared once it has been used.
    if (silent)
        commandManager->loadNextSilently = false;
}

//==============================================================================
void CRVPresetDisplay::updatePreset (int index)
{
    // The failure notice appears only for an index inside the list; a failed load of an
    // out-of-range index stays silent.
    if (! processor->loadPresetAsUndoStep (index) && juce::isPositiveAndBelow (index, presetManager->presetFiles.size()))
        CRVApplicationCommandManager::displaySuccessWindow (false, "load");
}

void CRVPresetDisplay::updatePresetData (int index)
{
    // The empty file outside the list.
    CRVPresetIdentity::write (processor->presetValueTree, presetManager->currentPresetName,
                              presetManager->presetFiles[index], undoManager);
}

//==============================================================================
juce::PopupMenu CRVPresetDisplay::createPresetMenu() const
{
    juce::PopupMenu menu;

    // The menu draws with the parent's look-and-feel, so lookAndFeelChanged closes it before that
    // goes.
    if (auto* parent = getParentComponent())
        menu.setLookAndFeel (&parent->getLookAndFeel());

    menu.addItem (newPresetItem, "New Preset");
    menu.addSeparator();
    // Save is enabled only with unsaved changes; Export is enabled only while a preset is
    // selected.
    menu.addItem (savePresetItem, "Save Preset", controllerManager->hasUnsavedChanges);
    menu.addItem (saveAsPresetItem, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (importPresetItem, "Import Preset");
    menu.addItem (exportPresetItem, "Export Preset", controllerManager->presetSelected);
    return menu;
}

void CRVPresetDisplay::buttonMenuCallback (int result, CRVPresetDisplay* display)
{
    if (display == nullptr)
        return;

    // Cleared so a later dismissPresetMenu does not close menus opened elsewhere.
    display->presetMenuShowing = false;

    switch (result)
    {
        case newPresetItem:    display->commandManager->newPresetCallback(); break;
        case savePresetItem:   display->commandManager->savePresetCallback(); break;
        case saveAsPresetItem: display->commandManager->saveAsPresetCallback(); break;
        case importPresetItem: display->importPresetCallback(); break;
        case exportPresetItem: display->exportPresetCallback(); break;
        default: break;
    }
}

void CRVPresetDisplay::importPresetCallback()
{
    const juce::Component::SafePointer<CRVPresetDisplay> self (this);
    auto& dialogs = CRVDialogs::get();

    juce::File file;
    const auto chosen = dialogs.chooseFile (presetChooser ("Select preset file to import..."), file);

    if (self == nullptr)
        return;

    if (chosen)
    {
        const auto name = file.getFileNameWithoutExtension();
        // The destination is a file of the same name in the preset folder.
        const auto destination = CRVPresetManager::fileInFolder (juce::File (presetManager->presetFolderPath), file.getFileName());

        // Asked whenever the folder has a file of that name, listed or not, and again should one
        // appear after the question; a file imported from the folder itself replaces nothing.
        const auto wouldReplace = [&] { return destination != file && CRVFileAccess::pathIsTaken (destination); };
        // proceed goes false when the user declines, mayReplace records consent to overwrite, and
        // imported is the final outcome.
        auto proceed = true, mayReplace = false, imported = false;

        // If an import refused without consent finds the destination taken afterwards, the loop
        // asks and imports once more; one pass ends it in every other case.
        for (;;)
        {
            if (wouldReplace())
            {
                proceed = dialogs.confirm (presetExistsQuestion()) != 0;

                if (self == nullptr)
                    return;

                mayReplace = proceed;
            }

            if (! proceed)
                break;

            // A file without the preset extension would be copied but never listed or loaded.
            imported = file.hasFileExtension (CRVPresetManager::presetFileExtension);

            if (! imported)
                break;

            processor->beginUndoTransaction();
            imported = presetManager->importPreset (file, mayReplace);

            const auto index = presetManager->getPresetIndex (name);
            // Success needs the name to be listed and to be the current preset afterwards.
            imported = imported && index >= 0 && presetManager->currentPresetIndex == index;

            // Runs only on success, with the index of the preset just imported.
            if (imported)
                processor->completePresetLoad (index);

            if (imported || mayReplace || ! wouldReplace())
                break;
        }

        // A declined overwrite shows no notice, but a wrong extension still shows a failure
        // notice.
        if (proceed)
        {
            CRVApplicationCommandManager::displaySuccessWindow (imported, "import");

            if (self == nullptr)
                return;
        }
    }

    // The imported preset is already loaded; anything else keeps the current preset as it is.
    commandManager->updatePresetComboBox();
}

void CRVPresetDisplay::exportPresetCallback()
{
    const juce::Component::SafePointer<CRVPresetDisplay> self (this);
    auto& dialogs = CRVDialogs::get();

    juce::File folder;
    const auto chosen = dialogs.chooseFolder (presetChooser ("Select where to export preset..."), folder);

    if (self == nullptr || ! chosen)
        return;

    // The target is the current preset's name plus the preset extension, in the chosen folder.
    const auto target = CRVPresetManager::fileInFolder (folder, presetManager->currentPresetName
                                                                    + CRVPresetManager::presetFileExtension);

    // As for import: asked whenever the name is taken, and again should it be taken after the look.
    const auto wouldReplace = [&] { return target != presetManager->currentPresetFile && CRVFileAccess::pathIsTaken (target); };
    // mayReplace records consent to overwrite; exported is the outcome shown in the notice.
    auto mayReplace = false, exported = false;

    for (;;)
    {
        if (wouldReplace())
        {
            mayReplace = dialogs.confirm (presetExistsQuestion()) != 0;

            // Declining ends the export with no notice.
            if (self == nullptr || ! mayReplace)
                return;
        }

        exported = presetManager->exportPreset (folder, mayReplace);

        // A refused export without consent is retried only if the target has become taken, so the
        // question is asked first.
        if (exported || mayReplace || ! wouldReplace())
            break;
    }

    CRVApplicationCommandManager::displaySuccessWindow (exported, "export");
}
