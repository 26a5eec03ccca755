#pragma once

#include "controls/CRVDrawButton.h"
#include "controls/CRVFooterButtons.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVMainPanel.h"
#include "panels/CRVPresetDisplay.h"
#include "panels/CRVTopPanel.h"
#include "processor/PluginProcessor.h"
#include "state/CRVApplicationCommandManager.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"
#include "support/ScriptedDialogs.h"
#include "support/ComponentSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

/**
    A processor whose preset folder holds the presets a test wrote, an open editor, and scripted
    dialogs in place of the real ones. Without a footer in the editor, stand-in UNDO and REDO
    controls are registered so that their help texts can be read.
*/
class HeaderTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes a preset file with these parameter values (by ID, in user units); the others keep
        their defaults. Call before createProcessor(), which lists the folder. */
    juce::File writePreset (const juce::String& name, const std::map<juce::String, float>& values = {});

    void createProcessor();
    void openEditor();
    void closeEditor();

    /** Lets queued messages (box changes, the parameter state's timer) arrive. */
    static void runMessageLoop (int milliseconds = 120);

    /** Types a value into the open editor's knob for this parameter: one edit of that control. */
    void editParameter (const juce::String& id, float userValue);

    float valueOf (const juce::String& id) const;
    juce::RangedAudioParameter& parameter (const juce::String& id) const;

    CRVTopPanel& header() const;
    CRVPresetDisplay& display() const { return *header().presetDisplay; }
    CRVApplicationCommandManager& commands() const { return *display().commandManager; }
    juce::ComboBox& box() const { return *display().presetBox; }
    CRVPresetManager& presets() const { return *processor->presetManager; }
    CRVControllerManager& registry() const { return *processor->controllerManager; }

    bool saveEnabled() const { return header().saveButton->innerButton->isEnabled(); }
    juce::String undoText() const;
    bool undoEnabled() const;
    juce::String redoText() const;
    bool redoEnabled() const;

    juce::String identityName() const { return processor->presetValueTree.getProperty ("Preset File Name"); }
    int identityID() const { return processor->presetValueTree.getProperty ("Preset File ID"); }
    int identityHash() const { return processor->presetValueTree.getProperty ("Preset File Hash"); }

    /** The names of the undo steps, newest first, as the history holds them now. */
    juce::StringArray undoSteps() const;

    juce::File presetFolder;
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    ScriptedDialogs dialogs;

private:
    std::unique_ptr<CRVDialogs::ScopedOverride> dialogsOverride;
    juce::Component undoControl, redoControl;
    juce::TextButton undoButton, redoButton;
    bool standInControls = false;
};

