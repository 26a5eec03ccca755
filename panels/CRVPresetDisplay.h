#pragma once

#include "panels/CRVPanelBase.h"
#include "state/CRVPresetIdentity.h"

#include <memory>

class CRVArrowButton;
class CRVApplicationCommandManager;
class CRVPresetManager;
class CRVControllerManager;

/**
    The header's preset box with an arrow at each end and a right-click menu (New, Save, Save As,
    Import, Export). Every load it performs is one undo step "Load Preset: <file identifier>" that
    also records the preset's identity in the processor's preset value tree.
*/
class CRVPresetDisplay : public CRVPanelBase,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    /** Start of the undo name of every load ("Load Preset: " and the file identifier); the footer
        turns the identifier back into a name. */
    static inline const juce::String& loadPresetPrefix = CRVPresetIdentity::loadStepPrefix;

    explicit CRVPresetDisplay (CRVHissGardenAudioProcessor* processor);
    ~CRVPresetDisplay() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    /** The look-and-feel an open preset menu draws with is going: the menu closes. */
    void lookAndFeelChanged() override;

    /** Loads list entry index as one undo step; a listed file that is missing, unreadable or
        holds no preset changes nothing and shows a "Failure" notice. */
    void updatePreset (int index);

    /** Records list entry index (name, file identifier, path hash) in the preset value tree. */
    void updatePresetData (int index);

    /** Runs a command of the preset menu; a display deleted meanwhile arrives as null. */
    static void buttonMenuCallback (int result, CRVPresetDisplay* display);

    /** The list index an arrow steps to from the current index in a list of numPresets. */
    static int arrowTarget (bool next, int currentIndex, int numPresets) noexcept;

    /** The right-click menu, with its items enabled as the registry's flags say. */
    juce::PopupMenu createPresetMenu() const;

    /** Menu "Import Preset": picks a file, asks before replacing a listed preset, loads it. */
    void importPresetCallback();

    /** Menu "Export Preset": picks a folder and copies the current preset's file into it. */
    void exportPresetCallback();

    std::unique_ptr<juce::ComboBox> presetBox;
    std::unique_ptr<CRVArrowButton> nextPresetButton;
    std::unique_ptr<CRVArrowButton> prevPresetButton;
    std::unique_ptr<CRVApplicationCommandManager> commandManager;

private:
    juce::UndoManager* undoManager = nullptr;
    CRVPresetManager* presetManager = nullptr;
    CRVControllerManager* controllerManager = nullptr;

    void dismissPresetMenu();

    bool presetMenuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPresetDisplay)
};
