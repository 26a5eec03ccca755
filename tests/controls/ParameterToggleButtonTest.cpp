#include "ParameterControlFixture.h"

#include "controls/CRVParameterToggleButton.h"

namespace
{
/** A user's click on the Gate button (Return key or accessibility press; both run the click asynchronously). */
void clickGate (CRVParameterToggleButton& gate)
{
    gate.button->triggerClick();
    dispatchMessages();
}
} // namespace

TEST_F (ParameterControlTest, GateClicksNameTheirStepsAndUndoRedo)
{
    CRVParameterToggleButton gate (processor.get(), 0);
    gate.setSize (30, 30);
    EXPECT_EQ (gate.button->getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (gate.getComponentID(), "GATE");
    EXPECT_EQ (gate.getHelpText(), "Turns on the plugin.");
    EXPECT_FALSE (gate.button->getToggleState());

    makePresetCurrent ("Deep");
    clickGate (gate);

    EXPECT_EQ (value ("GATE"), 1.0f);
    EXPECT_EQ (undo().getUndoDescription(), "'Gate: on state'");
    EXPECT_EQ (widgets.undoControl.getHelpText(), "Undo 'Gate: on state'");
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);
    EXPECT_TRUE (registry().hasUnsavedChanges);

    clickGate (gate);
    EXPECT_EQ (value ("GATE"), 0.0f);
    EXPECT_EQ (undo().getUndoDescription(), "'Gate: off state'");

    // Undo and redo move the button but are the footer's steps: nothing is marked or renamed.
    makePresetCurrent ("Deep");
    ASSERT_TRUE (undo().undo());
    EXPECT_TRUE (gate.button->getToggleState());
    EXPECT_EQ (undo().getUndoDescription(), "'Gate: on state'");
    EXPECT_EQ (undo().getRedoDescription(), "'Gate: off state'");
    ASSERT_TRUE (undo().undo());
    EXPECT_FALSE (gate.button->getToggleState());
    ASSERT_TRUE (undo().redo());
    EXPECT_TRUE (gate.button->getToggleState());
    EXPECT_EQ (undo().getRedoDescription(), "'Gate: off state'");
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);
}

TEST_F (ParameterControlTest, GateFollowingAPresetLoadLeavesThePresetUnmodified)
{
    setFromOutside ("GATE", 1.0f);
    flushOutsideChanges();

    CRVParameterToggleButton gate (processor.get(), 0);
    EXPECT_TRUE (gate.button->getToggleState()) << "the button starts from the parameter";
    EXPECT_EQ (undo().getCurrentTransactionName(), "") << "construction runs no click step";

    // A program change or redo after a load: the preset is already current when the value
    // arrives, and the caller names its own transaction.
    makePresetCurrent ("Deep");
    undo().beginNewTransaction();
    undo().setCurrentTransactionName ("Load Preset: 77");
    setFromOutside ("GATE", 0.0f);
    flushOutsideChanges();

    EXPECT_FALSE (gate.button->getToggleState());
    EXPECT_EQ (undo().getUndoDescription(), "Load Preset: 77");
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);
    EXPECT_FALSE (registry().hasUnsavedChanges);
    EXPECT_EQ (widgets.presetBox.getSelectedId(), 1);
}

TEST_F (ParameterControlTest, GateWorksWithoutRegistryWidgetsAndUnregisters)
{
    emptyRegistry();
    {
        CRVParameterToggleButton gate (processor.get(), 0);
        EXPECT_TRUE (registry().parameterControls.contains (&gate));

        gate.mouseEnter (mouseEventAt (*gate.button, { 1, 1 }, {}));
        gate.mouseExit (mouseEventAt (*gate.button, { 1, 1 }, {}));
        clickGate (gate);
        EXPECT_EQ (undo().getUndoDescription(), "'Gate: on state'");
    }
    EXPECT_TRUE (registry().parameterControls.isEmpty());
}

TEST_F (ParameterControlTest, HoverShowsTheHelpTextAndEditsMarkThePreset)
{
    CRVParameterToggleButton gate (processor.get(), 0);
    gate.mouseEnter (mouseEventAt (*gate.button, { 1, 1 }, {}));
    EXPECT_EQ (widgets.helpLabel.getText(), "Turns on the plugin.");
    gate.mouseExit (mouseEventAt (*gate.button, { 1, 1 }, {}));
    EXPECT_EQ (widgets.helpLabel.getText(), "");

    // No preset file current: the mark shows, but SAVE stays off.
    widgets.saveButton.setEnabled (false);
    gate.updateSavedState();
    EXPECT_EQ (widgets.presetBox.getTextWhenNothingSelected(), "Untitled*");
    EXPECT_FALSE (widgets.saveButton.isEnabled());
    EXPECT_FALSE (registry().hasUnsavedChanges);

    // The mark follows the values: an edit that changed nothing leaves the preset saved.
    makePresetCurrent ("Deep");
    gate.updateSavedState();
    EXPECT_EQ (widgets.presetBox.getSelectedId(), 1);
    EXPECT_FALSE (widgets.saveButton.isEnabled());

    setFromOutside ("GATE", 1.0f);
    gate.updateSavedState();
    EXPECT_EQ (widgets.presetBox.getTextWhenNothingSelected(), "Deep*");
    EXPECT_EQ (widgets.presetBox.getSelectedId(), 0);
    EXPECT_TRUE (widgets.saveButton.isEnabled());
    EXPECT_TRUE (registry().hasUnsavedChanges);
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);
}
