/*
 * Drives the processor's host program interface with the editor open or closed, then checks what
 * follows: parameter values, the preset box selection, the identity name, the undo history and the
 * save button. SetUp writes two preset files. programOf then maps each file to the program index
 * the host uses, which is its position in the preset manager's list. The undo history is compared
 * against names built by loadStep from the file identifier, so each program change must appear
 * there as exactly one named step.
 */
#include "panels/CRVBottomPanel.h"
#include "support/HeaderTestFixture.h"

// A host's program change seen from the open editor: it loads the preset as a load from the
// preset display does, as an undo step of its own, and a file that no longer loads changes nothing.
class HostProgramChange : public HeaderTestFixture
{
protected:
    void SetUp() override
    {
        HeaderTestFixture::SetUp();
        // Alpha's gain is written as 0.3 * 10 and read back as 3. The two presets have tone values
        // of opposite sign, so an undo that lands on the wrong preset shows up in TONE.
        alpha = writePreset ("Alpha", { { "GAIN", 0.3f * 10.0f }, { "TONE", -3.0f } });
        beta = writePreset ("Beta", { { "GAIN", 5.0f }, { "TONE", 3.0f } });
        openEditor();
    }

    CRVBottomPanel& footer() const { return *findComponent<CRVBottomPanel> (*editor); }
    // indexOf gives -1 for a file the manager does not list.
    int programOf (const juce::File& file) const { return presets().presetFiles.indexOf (file); }

    static juce::String loadStep (const juce::File& file)
    {
        return "Load Preset: " + juce::String (CRVPresetManager::getFileIdentifier (file));
    }

    juce::File alpha, beta;
};

TEST_F (HostProgramChange, IsAnUndoStepOfItsOwn)
{
    editParameter ("TONE", 2.0f);
    const auto toneStep = undoSteps()[0];
    ASSERT_TRUE (toneStep.startsWith ("'Tone: "));

    processor->setCurrentProgram (programOf (alpha));
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_EQ (box().getSelectedItemIndex(), programOf (alpha));
    EXPECT_EQ (identityName(), "Alpha");
    // Newest step first: the load sits above the tone edit, which remains a step of its own.
    EXPECT_EQ (undoSteps(), juce::StringArray (loadStep (alpha), toneStep));
    EXPECT_EQ (undoText(), "Undo Load Preset: Alpha");
    // Save stays disabled because the values now match the preset just loaded.
    EXPECT_FALSE (saveEnabled());

    // Undo takes back the program change alone: the edited values and no preset.
    footer().undoCallback();
    // Only TONE was edited before the load, so 8 is the gain the test started with, now restored.
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
    EXPECT_FLOAT_EQ (valueOf ("TONE"), 2.0f);
    EXPECT_EQ (identityName(), "Untitled");
    EXPECT_EQ (presets().currentPresetIndex, -1);
    EXPECT_EQ (undoText(), "Undo " + toneStep);

    // Redo brings the preset back, shown as unedited; a second program change is a step too.
    footer().redoCallback();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_EQ (presets().currentPresetName, "Alpha");
    EXPECT_EQ (box().getSelectedItemIndex(), programOf (alpha));

    processor->setCurrentProgram (programOf (beta));
    // Redo put alpha's step back, so beta's load stacks on top of it rather than replacing the
    // history.
    EXPECT_EQ (undoSteps(), juce::StringArray (loadStep (beta), loadStep (alpha), toneStep));
    footer().undoCallback();
    EXPECT_EQ (presets().currentPresetName, "Alpha");
    EXPECT_EQ (identityName(), "Alpha");
    EXPECT_FLOAT_EQ (valueOf ("TONE"), -3.0f);
}

TEST_F (HostProgramChange, WithTheEditorClosedItIsAStepToo)
{
    editParameter ("TONE", 2.0f);
    const auto toneStep = undoSteps()[0];
    closeEditor();

    // With no editor the change still records a step in the processor's history; undoTransaction
    // returns true when there was a step to take back.
    processor->setCurrentProgram (programOf (beta));
    EXPECT_EQ (undoSteps(), juce::StringArray (loadStep (beta), toneStep));
    ASSERT_TRUE (processor->undoTransaction());
    EXPECT_FLOAT_EQ (valueOf ("TONE"), 2.0f);
    EXPECT_EQ (identityName(), "Untitled");
}

TEST_F (HostProgramChange, AFileThatNoLongerLoadsChangesNothing)
{
    // Beta's file stays in the preset list, but its contents no longer form a preset, so selecting
    // it must fail without side effects.
    ASSERT_TRUE (beta.replaceWithText ("not a preset any more"));
    processor->setCurrentProgram (programOf (alpha));

    // Runs once on the unedited preset and once after an edit, so the save button and the unsaved
    // flag must keep whichever state they had before.
    for (const bool edited : { false, true })
    {
        SCOPED_TRACE (edited);

        if (edited)
            editParameter ("GAIN", 6.0f);

        const auto steps = undoSteps();
        const auto gain = valueOf ("GAIN");
        const auto selected = box().getSelectedItemIndex();
        const auto boxText = box().getText();
        // Cleared so the final check proves the failed load raised no dialog.
        dialogs.shown.clear();

        processor->setCurrentProgram (programOf (beta));
        // Pumps the message loop so any deferred reaction to the failed load happens before the
        // checks.
        runMessageLoop();

        EXPECT_EQ (presets().currentPresetName, "Alpha");
        EXPECT_EQ (presets().currentPresetIndex, programOf (alpha));
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), gain);
        EXPECT_EQ (box().getSelectedItemIndex(), selected);
        EXPECT_EQ (box().getText(), boxText);
        EXPECT_EQ (identityName(), "Alpha");
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_EQ (saveEnabled(), edited);
        EXPECT_EQ (registry().hasUnsavedChanges, edited);
        EXPECT_TRUE (dialogs.shown.empty());
    }
}

TEST_F (HostProgramChange, ProgramMinusOneLeavesNoPresetCurrent)
{
    processor->setCurrentProgram (programOf (alpha));
    const auto steps = undoSteps();

    processor->setCurrentProgram (-1);
    EXPECT_EQ (presets().currentPresetIndex, -1);
    EXPECT_EQ (presets().currentPresetFile, juce::File());
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);

    // A step of its own that changes only which preset is current: undo makes the preset current again.
    auto expected = steps;
    // The new step is named like a load, with 0 where a file identifier would stand.
    expected.insert (0, "Load Preset: 0");
    EXPECT_EQ (undoSteps(), expected);
    EXPECT_TRUE (processor->undoTransaction());
    // Undo makes alpha current again, compared by its file identifier.
    EXPECT_EQ (identityID(), CRVPresetManager::getFileIdentifier (alpha));
}
