#pragma once

#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Delivers the messages queued so far (each pass of the loop handles at least one batch). */
inline void dispatchMessages()
{
    for (int pass = 0; pass < 5; ++pass)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** Stand-ins for the footer, preset display and header widgets that the registry points at. */
struct RegistryWidgets
{
    RegistryWidgets()
    {
        undoControl.addAndMakeVisible (undoButton);
        redoControl.addAndMakeVisible (redoButton);
        presetBox.addItem ("First", 1);
    }

    juce::Label helpLabel;
    juce::Component undoControl, redoControl;
    juce::TextButton undoButton, redoButton, saveButton;
    juce::ComboBox presetBox;
};

/** A processor with its registry filled as an open editor fills it. */
class ParameterControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        fillRegistry();
    }

    void TearDown() override
    {
        emptyRegistry();
        juce::File (processor->presetManager->presetFolderPath).deleteRecursively();
    }

    void fillRegistry()
    {
        auto& r = registry();
        r.helpLabel = &widgets.helpLabel;
        r.undoButton = &widgets.undoButton;
        r.redoButton = &widgets.redoButton;
        r.presetBox = &widgets.presetBox;
        r.saveButton = &widgets.saveButton;
    }

    void emptyRegistry()
    {
        auto& r = registry();
        r.helpLabel = nullptr;
        r.undoButton = r.redoButton = r.saveButton = nullptr;
        r.presetBox = nullptr;
    }

    CRVControllerManager& registry() { return *processor->controllerManager; }
    juce::UndoManager& undo() { return processor->undoManager; }

    /** Lets queued asynchronous notifications arrive; whatever a control records it records itself. */
    void settle()
    {
        dispatchMessages();
    }

    /** What the processor does before every command: records pending outside changes in the
        step they belong to. */
    void flushOutsideChanges() { processor->flushParameterChanges(); }

    float value (const juce::String& id) { return processor->parameterState.getRawParameterValue (id)->load(); }

    /** Sets a parameter as the host, a preset load or randomisation does. */
    void setFromOutside (const juce::String& id, float userValue)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (userValue));
        p->endChangeGesture();
    }

    /** Makes a listed preset of the current values current and unmodified, as a preset load
        leaves it: a file of that name alone in the preset folder. */
    void makePresetCurrent (const juce::String& name)
    {
        auto& presets = *processor->presetManager;
        juce::File (presets.presetFolderPath).deleteRecursively();
        ASSERT_TRUE (presets.saveAsPreset (name));
        CRVPresetIdentity::write (processor->presetValueTree, name, presets.currentPresetFile, nullptr);
        processor->updatePresetDisplay();
        ASSERT_EQ (widgets.presetBox.getSelectedId(), 1);
        ASSERT_FALSE (widgets.saveButton.isEnabled());
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    RegistryWidgets widgets;
};

/** A mouse event as the framework would deliver it to target (positions in target's coordinates). */
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      int clicks = 1, juce::Point<float> downPosition = {},
                                      juce::Time time = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, time, downPosition, time, clicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
