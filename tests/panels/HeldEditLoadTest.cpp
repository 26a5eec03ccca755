#include "controls/CRVParameterDoubleSlider.h"
#include "panels/CRVBottomPanel.h"
#include "support/GestureRecorder.h"
#include "support/HeaderTestFixture.h"

#include <functional>

// Whatever replaces the values while the user still holds a control (a host's program change or
// restore, a preset load, New, randomisation, UNDO) ends the held edit first, as a release would.
namespace
{
constexpr int toneRow = 4;

juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                          juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, down, now, 1, false);
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** Whether every value lies inside a gesture and no gesture begins inside another. */
bool isWhole (const juce::String& events)
{
    bool open = false;

    for (auto c : events)
    {
        if ((c == 'B') == open || c == '!')
            return false;

        if (c == 'B' || c == 'E')
            open = (c == 'B');
    }

    return ! open;
}
} // namespace

class HeldEditLoad : public HeaderTestFixture
{
protected:
    void SetUp() override
    {
        HeaderTestFixture::SetUp();
        alpha = writePreset ("Alpha", { { "GAIN", 3.0f }, { "TONE", 1.0f }, { "LOW_CUT_FREQ", 500.0f } });
        openEditor();
    }

    /** The editor's knob control for this parameter (the band's hidden knobs among them). */
    CRVParameterSlider& knob (const juce::String& id) const
    {
        CRVParameterSlider* found = nullptr;

        for (auto* control : registry().parameterControls)
            if (control->getComponentID() == id && found == nullptr)
                found = dynamic_cast<CRVParameterSlider*> (control);

        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    CRVBottomPanel& footer() const { return *findComponent<CRVBottomPanel> (*editor); }
    int programOf (const juce::File& file) const { return presets().presetFiles.indexOf (file); }

    juce::File alpha;
};

TEST_F (HeldEditLoad, EveryLoadEndsAHeldDragFirst)
{
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // UNDO sets the parameters through the parameter state's tree, outside any gesture.
    struct Case
    {
        const char* name;
        std::function<void()> load;
        bool inGestures;
    };

    juce::Random random (7);
    const Case cases[] = {
        { "program change", [&] { processor->setCurrentProgram (programOf (alpha)); }, true },
        { "restore", [&] { processor->setStateInformation (saved.getData(), (int) saved.getSize()); }, true },
        { "New", [&] { commands().newPresetCallback(); }, true },
        { "randomisation", [&] { header().randomizeParameters (random); }, true },
        { "UNDO", [&] { footer().undoCallback(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        runMessageLoop();
        GestureRecorder edits (parameter ("TONE"));

        auto& slider = *knob ("TONE").slider;
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (eventAt (slider, centre, leftButton, centre));
        slider.mouseDrag (eventAt (slider, centre.translated (0.0f, -30.0f), leftButton, centre));
        const auto held = valueOf ("TONE");
        ASSERT_NE (held, 0.0f) << "the drag reached the parameter";
        const auto dragStep = "'Tone: 0 --> " + CRVParameterSlider::undoValueText (held, toneRow) + " dB/Oct'";

        c.load();
        const auto loaded = valueOf ("TONE");

        slider.mouseDrag (eventAt (slider, centre.translated (0.0f, -60.0f), leftButton, centre));
        slider.mouseUp (eventAt (slider, centre.translated (0.0f, -60.0f), leftButton, centre));
        runMessageLoop();

        EXPECT_EQ (valueOf ("TONE"), loaded) << "the rest of the press changed nothing";
        EXPECT_TRUE (! c.inGestures || isWhole (edits.events)) << edits.events;
        EXPECT_TRUE (edits.events.startsWith ("Bv") && edits.events.substring (2).trimCharactersAtStart ("v").startsWith ("E"))
            << "the drag's gesture ended before the load's began: " << edits.events;

        const auto steps = undoSteps();

        if (juce::String (c.name) == "restore")
            EXPECT_TRUE (steps.isEmpty()) << steps.joinIntoString (", ");
        else if (juce::String (c.name) == "UNDO")
            EXPECT_EQ (processor->undoManager.getRedoDescription(), dragStep);
        else
            EXPECT_EQ (steps[1], dragStep) << steps.joinIntoString (", ");
    }
}

// An open label editor holds a value the load may replace: it closes without applying what was
// typed, for a knob's label and for the band's.
TEST_F (HeldEditLoad, AProgramChangeClosesAnOpenLabelEditorWithoutApplyingIt)
{
    auto& band = *findComponent<CRVParameterDoubleSlider> (*editor);

    struct Case
    {
        const char* id;
        CRVLabel* label;
        const char* typed;
    };

    const Case cases[] = { { "TONE", knob ("TONE").label.get(), "5" }, { "LOW_CUT_FREQ", band.lowLabel, "350" } };

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        c.label->showEditor();
        ASSERT_NE (c.label->getCurrentTextEditor(), nullptr);
        c.label->getCurrentTextEditor()->setText (c.typed, false);

        processor->setCurrentProgram (programOf (alpha));
        runMessageLoop();

        EXPECT_FALSE (c.label->isBeingEdited());
        EXPECT_NE (valueOf (c.id), juce::String (c.typed).getFloatValue());
        EXPECT_EQ (undoSteps().size(), 1) << undoSteps().joinIntoString (", ");
    }
}

// A right-button drag that begins on the Tone label snaps at every move without a framework
// drag; held through a load, the rest of it snaps nothing.
TEST_F (HeldEditLoad, ARightButtonSnapHeldThroughALoadSnapsNoMore)
{
    auto& tone = knob ("TONE");
    auto& label = *tone.label;
    const auto onLabel = label.getLocalBounds().getCentre().toFloat();

    tone.mouseDown (eventAt (label, onLabel, rightButton, onLabel));
    processor->setCurrentProgram (programOf (alpha));
    ASSERT_FLOAT_EQ (valueOf ("TONE"), 1.0f);

    tone.mouseDrag (eventAt (label, onLabel.translated (0.0f, -10.0f), rightButton, onLabel));
    tone.mouseUp (eventAt (label, onLabel.translated (0.0f, -10.0f), rightButton, onLabel));
    runMessageLoop();

    EXPECT_FLOAT_EQ (valueOf ("TONE"), 1.0f);
}

// A restore clears the history: UNDO and REDO offer nothing afterwards, whatever the data.
TEST_F (HeldEditLoad, ARestoreLeavesUndoAndRedoEmpty)
{
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const char garbage[] = { 0, 0, 0, 0 };

    for (const auto& data : { saved, juce::MemoryBlock (garbage, sizeof (garbage)) })
    {
        SCOPED_TRACE (data.getSize());
        editParameter ("GAIN", 6.0f);
        editParameter ("GAIN", 7.0f);
        footer().undoCallback();
        ASSERT_TRUE (undoEnabled());
        ASSERT_TRUE (redoEnabled());

        processor->setStateInformation (data.getData(), (int) data.getSize());

        EXPECT_FALSE (undoEnabled());
        EXPECT_EQ (undoText(), "");
        EXPECT_FALSE (redoEnabled());
        EXPECT_EQ (redoText(), "");
    }
}

// A load that finds the values and the preset already there makes no step: UNDO goes on
// offering the step before it.
TEST_F (HeldEditLoad, ALoadThatChangesNothingOffersNoStep)
{
    processor->setCurrentProgram (programOf (alpha));
    editParameter ("GAIN", 6.0f);
    editParameter ("GAIN", 3.0f);
    const auto steps = undoSteps();
    const auto text = undoText();
    ASSERT_TRUE (text.startsWith ("Undo 'Level: 6 --> 3"));

    display().updatePreset (programOf (alpha));
    runMessageLoop();

    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (undoText(), text);
    EXPECT_TRUE (undoEnabled());
}
