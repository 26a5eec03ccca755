/*
 * Tests the controller manager through a real processor, with RegistryWidgets supplying the box,
 * buttons and help label it drives. The fixture builds the processor before the widgets and tears
 * them down in reverse order. Each test calls the manager's update methods and reads the widgets
 * back, or removes the widgets to check that the calls still run.
 */
#include "tests/state/StateTestSupport.h"

using namespace statetest;

namespace
{
struct BoxChanges : juce::ComboBox::Listener
{
    // Counts each change notification the box sends, so a test can show that an update went out
    // silently.
    void comboBoxChanged (juce::ComboBox*) override { ++count; }
    int count = 0;
};

class Registry : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        widgets = std::make_unique<RegistryWidgets> (*processor);
        widgets->box.addItem ("N", 1);
        widgets->box.addItem ("M", 2);
        // Selecting without notification keeps the setup out of the listener's count.
        widgets->box.setSelectedId (1, juce::dontSendNotification);
        widgets->box.addListener (&changes);
    }

    void TearDown() override
    {
        // The listener comes off while the box still exists, and the widgets go before the
        // processor they were built against.
        widgets->box.removeListener (&changes);
        widgets.reset();
        processor.reset();
        StateTest::TearDown();
    }

    CRVControllerManager& registry() { return *processor->controllerManager; }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    std::unique_ptr<RegistryWidgets> widgets;
    BoxChanges changes;
};
} // namespace

TEST_F (Registry, UndoAndRedoTooltips)
{
    widgets->help.setText ("hovered", juce::dontSendNotification);
    // The third argument decides whether the help label takes the tooltip; here it is false, so
    // "hovered" stays.
    registry().updateUndoTooltip ("'Tone: 0.0 --> 3.0 dB/Oct'", true, false);

    EXPECT_EQ (widgets->undoControl.getHelpText(), "Undo 'Tone: 0.0 --> 3.0 dB/Oct'");
    EXPECT_TRUE (widgets->undo.isEnabled());
    EXPECT_EQ (widgets->help.getText(), "hovered");
    EXPECT_EQ (widgets->redoControl.getHelpText(), "");

    registry().updateRedoTooltip ("Randomize Parameters.", true, true);
    EXPECT_EQ (widgets->redoControl.getHelpText(), "Redo Randomize Parameters.");
    EXPECT_EQ (widgets->help.getText(), "Redo Randomize Parameters.");

    // Disabling clears both the control's help text and the help label, and leaves redo unchanged.
    registry().updateUndoTooltip ("anything", false, true);
    EXPECT_EQ (widgets->undoControl.getHelpText(), "");
    EXPECT_EQ (widgets->help.getText(), "");
    EXPECT_FALSE (widgets->undo.isEnabled());
    EXPECT_TRUE (widgets->redo.isEnabled());
}

// SAVE has a file to write only for a listed preset: a modified sound without one is no reason.
TEST_F (Registry, UnsavedMark)
{
    // Only a listed and modified preset enables SAVE and sets hasUnsavedChanges.
    const struct { bool listed, modified, saveEnabled; } cases[] = {
        { true, false, false }, { true, true, true }, { false, true, false }, { false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.listed) + " " + juce::String ((int) c.modified));
        registry().showPresetState ("N", c.listed, c.modified);
        runMessageLoop (50);
        EXPECT_EQ (widgets->save.isEnabled(), c.saveEnabled);
        EXPECT_EQ (registry().hasUnsavedChanges, c.saveEnabled);
    }

    // No preset is current here: the box selects nothing and names the current preset with "*".
    EXPECT_EQ (widgets->box.getSelectedId(), 0);
    EXPECT_EQ (widgets->box.getText(), "");
    EXPECT_EQ (widgets->box.getTextWhenNothingSelected(), "Untitled*");
    // The selection moved from item 1 to none without a single notification.
    EXPECT_EQ (changes.count, 0);
}

TEST_F (Registry, EveryOperationToleratesMissingWidgets)
{
    widgets.reset();
    // Destroying the widgets unregisters them, so each call below runs with null widget pointers
    // and must not crash.
    ASSERT_EQ (registry().presetBox, nullptr);

    registry().updateUndoTooltip ("x", true, true);
    registry().updateRedoTooltip ("x", false, true);
    registry().showPresetState ("x", true, true);
    EXPECT_TRUE (registry().hasUnsavedChanges);
    registry().showHistory (CRVControllerManager::HistoryLabel::undo);

    processor->updatePresetDisplay();
    processor->setCurrentProgram (-1);

    // A button registered without the control around it.
    juce::TextButton loose;
    registry().undoButton = &loose;
    registry().updateUndoTooltip ("x", false, false);
    EXPECT_FALSE (loose.isEnabled());
    // Cleared before loose goes out of scope, so the manager is left holding no pointer to it.
    registry().undoButton = nullptr;

    // New widgets, because TearDown dereferences them.
    widgets = std::make_unique<RegistryWidgets> (*processor); // for TearDown
}
