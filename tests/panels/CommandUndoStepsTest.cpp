/*
 * Drives the header's commands, preset picks and the footer's undo and redo one after another,
 * with no message loop between them. Each command or edit must become its own undo step with the
 * expected name. The fixture writes two presets, opens an editor and wraps clicks, preset picks,
 * undo and redo. It also builds the expected "Load Preset: <id>" step name from a preset's file.
 * The tests walk the undo history step by step and check parameter values, preset name, save state
 * and button texts. A final test checks that control presses which change nothing leave UNDO and
 * REDO as they were.
 */
#include "controls/CRVArrowButton.h"
#include "controls/CRVParameterDoubleSlider.h"
#include "panels/CRVBottomPanel.h"
#include "panels/CRVPluginPanel.h"
#include "panels/MainSection.h"
#include "support/HeaderTestFixture.h"

// Commands follow each other at a person's speed: no message loop runs between them, so the
// parameter state's timer never gets to record anything on its own.
class CommandUndoSteps : public HeaderTestFixture
{
protected:
    void SetUp() override
    {
        // Base setup comes first. Both presets are written before the editor opens, so the editor
        // lists them.
        HeaderTestFixture::SetUp();
        pads = writePreset ("Pads", { { "GAIN", 3.0f }, { "TONE", -4.0f } });
        writePreset ("Keys", { { "GAIN", 4.0f }, { "TONE", 2.0f } });
        openEditor();
    }

    CRVBottomPanel& footer() const { return *findComponent<CRVBottomPanel> (*editor); }

    template <typename ButtonType>
    void click (ButtonType& button) { header().buttonClicked (button.innerButton.get()); }
    // A preset is picked by its index in the list, through the preset display.
    void pick (const juce::String& name) { display().updatePreset (presets().getPresetIndex (name)); }
    void undo() { footer().undoCallback(); }
    void redo() { footer().redoCallback(); }

    juce::String loadStep (const juce::String& name) const
    {
        // The identifier comes from the preset's file in the preset folder, matching how load
        // steps are named.
        return "Load Preset: " + juce::String (CRVPresetManager::getFileIdentifier (presetFolder.getChildFile (name + CRVPresetManager::presetFileExtension)));
    }

    juce::File pads;
};

TEST_F (CommandUndoSteps, NewThenALoadAtOnceKeepTheirOwnChanges)
{
    pick ("Pads");
    click (*header().initButton);

    // The arrow from "no preset" goes to the first listed file.
    const auto first = presets().presetFiles[0].getFileNameWithoutExtension();
    // Pressed right after New, when no preset is selected.
    display().buttonClicked (display().nextPresetButton->innerButton.get());
    ASSERT_EQ (presets().currentPresetName, first);

    // undoSteps lists the newest step first.
    const juce::StringArray expectedSteps { loadStep (first), "New Preset.", loadStep ("Pads") };
    EXPECT_EQ (undoSteps(), expectedSteps);

    // Undoing the load gives New's defaults, with no preset.
    undo();
    // New sets GAIN to 8 and TONE to 0.
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
    EXPECT_NEAR (valueOf ("TONE"), 0.0f, 1.0e-5f);
    EXPECT_EQ (presets().currentPresetName, "Untitled");
    EXPECT_EQ (identityName(), "Untitled");

    // Undoing New gives the preset's values and name together.
    undo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf ("TONE"), -4.0f);
    EXPECT_EQ (presets().currentPresetName, "Pads");
    EXPECT_EQ (box().getText(), "Pads");
    // The UNDO text shows the preset's name, not the identifier stored in the step.
    EXPECT_EQ (undoText(), "Undo " + juce::String ("Load Preset: Pads"));

    // The timer finds nothing left to record: both steps stay available for redo.
    runMessageLoop (700);
    EXPECT_EQ (undoSteps(), juce::StringArray (loadStep ("Pads")));
    EXPECT_EQ (processor->undoManager.getRedoDescription(), "New Preset.");
}

TEST_F (CommandUndoSteps, NewThenUndoAtOnceTakesTheWholeNewBack)
{
    pick ("Pads");
    click (*header().initButton);
    undo();

    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf ("TONE"), -4.0f);
    EXPECT_EQ (presets().currentPresetName, "Pads");
    EXPECT_TRUE (processor->undoManager.canRedo());

    runMessageLoop (700);
    EXPECT_EQ (undoSteps(), juce::StringArray (loadStep ("Pads")));
    EXPECT_EQ (processor->undoManager.getRedoDescription(), "New Preset.");

    redo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
    EXPECT_EQ (presets().currentPresetName, "Untitled");
}

TEST_F (CommandUndoSteps, EditsAndCommandsAtOnceAreStepsOfTheirOwn)
{
    pick ("Pads");
    editParameter ("GAIN", 6.0f);
    editParameter ("TONE", 1.0f);
    // Randomize is its own step between the TONE edit and New.
    click (*header().randomizeButton);   // the default locks keep the Level
    const auto randomTone = valueOf ("TONE");
    click (*header().initButton);
    editParameter ("GAIN", 5.0f);

    const auto steps = undoSteps();
    ASSERT_EQ (steps.size(), 6) << steps.joinIntoString (" | ");
    EXPECT_EQ (steps[0], "'Level: 8 --> 5'");
    EXPECT_EQ (steps[1], "New Preset.");
    EXPECT_EQ (steps[2], "Randomize Parameters.");
    EXPECT_EQ (steps[3], "'Tone: -4 --> 1 dB/Oct'");
    EXPECT_EQ (steps[4], "'Level: 3 --> 6'");
    EXPECT_EQ (steps[5], loadStep ("Pads"));

    // Each undo takes back exactly one of them.
    const struct { float gain, tone; } expected[] = { { 8.0f, 0.0f }, { 6.0f, randomTone }, { 6.0f, 1.0f },
                                                      { 6.0f, -4.0f }, { 3.0f, -4.0f } };

    for (const auto& e : expected)
    {
        undo();
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), e.gain);
        EXPECT_NEAR (valueOf ("TONE"), e.tone, 1.0e-4f);
    }

    EXPECT_EQ (undoText(), "Undo " + juce::String ("Load Preset: Pads"));

    // Five redos replay every step, so the history returns to the list recorded above.
    for (int i = 0; i < 5; ++i)
        redo();

    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 5.0f);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (CommandUndoSteps, SaveKeepsThePresetForOlderSteps)
{
    pick ("Pads");
    editParameter ("GAIN", 6.0f);
    // Saving writes GAIN 6 into the Pads file, so save turns off.
    click (*header().saveButton);
    EXPECT_FALSE (saveEnabled());

    undo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    // After the undo GAIN is 3 but the file holds 6, so save is enabled again.
    EXPECT_TRUE (saveEnabled()) << "the file now holds the edit";
    undo();
    // Undoing the load leaves no preset selected.
    EXPECT_EQ (presets().currentPresetIndex, -1);

    redo();
    EXPECT_EQ (presets().currentPresetIndex, presets().getPresetIndex ("Pads"));
    EXPECT_EQ (presets().currentPresetName, "Pads");
    EXPECT_EQ (undoText(), "Undo " + juce::String ("Load Preset: Pads"));
    // The asterisk marks values that differ from the file: GAIN 3 against the saved 6.
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");

    redo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
    EXPECT_EQ (box().getText(), "Pads");
    EXPECT_FALSE (saveEnabled());
}

// An edit through a control that changes nothing makes no step: after an UNDO, the step before
// stays the one UNDO offers and the undone one stays the one REDO offers.
TEST_F (CommandUndoSteps, ControlEditsThatChangeNothingKeepUndoAndRedo)
{
    editParameter ("GAIN", 6.0f);
    editParameter ("GAIN", 5.0f);
    undo();
    ASSERT_EQ (undoText(), "Undo 'Level: 8 --> 6'");
    ASSERT_EQ (redoText(), "Redo 'Level: 6 --> 5'");

    // Finds the slider inside the parameter control whose component ID matches.
    auto knob = [this] (const juce::String& id) -> juce::Slider&
    {
        for (auto* control : registry().parameterControls)
            if (control->getComponentID() == id)
                if (auto* k = dynamic_cast<CRVParameterSlider*> (control))
                    return *k->slider;

        ADD_FAILURE() << "no knob for " << id;
        static juce::Slider none;
        return none;
    };

    const auto press = [] (juce::Slider& s, juce::ModifierKeys buttons, int clicks)
    {
        const auto centre = s.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // A press at the slider's centre with the given buttons and click count, aimed at the
        // slider itself.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, buttons,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &s, &s, now,
                                 centre, now, clicks, false);
    };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier), right (juce::ModifierKeys::rightButtonModifier);
    // The band slider is not among the registry's parameter controls, so it is reached through the
    // main section.
    auto& band = *findComponent<CRVPluginPanel> (*editor)->getMainSection().getBandControl().bandSlider;

    struct Case { const char* what; juce::Slider& slider; juce::ModifierKeys button; bool doubleClick; };
    // Each case presses without dragging; the Release case double-clicks a value already at its
    // default.
    const Case cases[] = {
        { "Tone, left click", knob ("TONE"), left, false },
        { "Tone, right click", knob ("TONE"), right, false },
        { "Level, left click", knob ("GAIN"), left, false },
        { "Attack, right click", knob ("ATTACK"), right, false },
        { "Release at its default, double-click", knob ("RELEASE"), left, true },
        { "band, left click", band, left, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto e = press (c.slider, c.button, c.doubleClick ? 2 : 1);

        if (c.doubleClick)
        {
            c.slider.mouseDoubleClick (e);
        }
        else
        {
            c.slider.mouseDown (e);
            c.slider.mouseUp (e);
        }

        // After each press the texts, enabled states and history must be exactly as they were
        // after the undo.
        EXPECT_EQ (undoText(), "Undo 'Level: 8 --> 6'");
        EXPECT_EQ (redoText(), "Redo 'Level: 6 --> 5'");
        EXPECT_TRUE (undoEnabled());
        EXPECT_TRUE (redoEnabled());
        EXPECT_EQ (processor->undoManager.getRedoDescription(), "'Level: 6 --> 5'");
        EXPECT_EQ (undoSteps(), juce::StringArray ("'Level: 8 --> 6'"));
    }

    // The undone 6 → 5 step can still be redone.
    redo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 5.0f);
}
