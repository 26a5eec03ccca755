/*
 * Drives a CRVParameterSlider through mouse, wheel and key events delivered by hand, then checks
 * the parameter value, the undo steps and their names, the preset's modified state, the label text
 * and the shared registry widgets. Each test builds a Knob, whose pointer-over answers are set by
 * the test, on the fixture's processor. Events reach the slider first and then the control, as the
 * framework delivers them. Most tests call settle() after a gesture and before reading results;
 * value(), undo() and registry() read the processor's state.
 */
#include "ParameterControlFixture.h"

#include "controls/CRVParameterSlider.h"
#include "support/GestureRecorder.h"

namespace
{
// Row numbers passed to the knob's constructor; the last test also uses them to index
// CRVParameterTitle and CRVParameterSuffix.
constexpr int gain = 1, attack = 2, tone = 4;

/** A knob whose "pointer over" answers come from the test instead of a real pointer. */
struct Knob : CRVParameterSlider
{
    // Only the tone row passes true for both flags of the base constructor.
    Knob (CRVHissGardenAudioProcessor* p, int row)
        : CRVParameterSlider (p, row, row == tone, row == tone)
    {
        // The layout test expects this size to give a 70x70 slider at the top and a 70x11 label at
        // y 67.
        setSize (70, 81);
    }

    // Both overrides return the same flag, so one assignment puts the pointer over the control, or
    // takes it away, for every check the control makes.
    bool isPointerOver() const override { return pointerOver; }
    bool isPointerOverSlider() const override { return pointerOver; }

    // False means the pointer is elsewhere, which is where tests leave it unless they set this.
    bool pointerOver = false;
};

/** A drag on the knob's slider, delivered as the framework delivers it: first to the slider,
    then to the control, which listens to its children. */
void dragSlider (CRVParameterSlider& knob, float dx, juce::ModifierKeys mods, int steps = 4)
{
    // The press is at the centre of the 70x70 slider, and every event carries it as the press
    // position, so the slider measures the drag from there.
    auto& s = *knob.slider;
    const juce::Point<float> start (35.0f, 35.0f);
    s.mouseDown (mouseEventAt (s, start, mods, 1, start));

    for (int i = 1; i <= steps; ++i)
    {
        // The distance is split evenly over the steps: dx 50 with 4 steps moves to 12.5, 25, 37.5
        // and 50 pixels right of the press.
        const auto e = mouseEventAt (s, start.translated (dx * (float) i / (float) steps, 0.0f), mods, 1, start);
        s.mouseDrag (e);
        // The control receives each drag after the slider, because it listens to its children.
        knob.mouseDrag (e);
    }

    // The release lands at the last drag position, so it adds no further movement.
    s.mouseUp (mouseEventAt (s, start.translated (dx, 0.0f), mods, 1, start));
}

/** Opens the label's editor with a double-click on it, types text key by key (through the
    editor's input filter) and confirms it as the loss of the keyboard focus does. Without a
    window nothing holds the focus, so no message may be delivered while the editor is open: the
    label would take it for a focus loss. */
void typeIntoLabel (CRVParameterSlider& knob, const juce::String& text)
{
    auto& label = *knob.label;
    // A left-button double-click at the label's centre; a right-button double-click, or one beside
    // the label, opens no editor (see EditorStartsWithTheBareValue).
    label.mouseDoubleClick (mouseEventAt (label, label.getLocalBounds().getCentre().toFloat(), leftButton, 2));
    ASSERT_TRUE (label.isBeingEdited());
    auto& editor = *label.getCurrentTextEditor();

    for (auto c : text)
        editor.keyPressed (juce::KeyPress ((int) c, {}, c));

    // Passing false keeps the editor's contents, so the typed text is applied as a focus loss
    // would apply it.
    label.hideEditor (false);
}

// Records each value that reaches the parameter, so a test can check every intermediate value and
// not only the last. It registers in its constructor and unregisters in its destructor, so it must
// not outlive the parameter.
struct ValueRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ValueRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ValueRecorder() override { parameter.removeListener (this); }

    // The listener is given a 0..1 value; converting it back gives real units, so the
    // multiple-of-3 checks below work on those units.
    void parameterValueChanged (int, float v) override { values.add (parameter.convertFrom0to1 (v)); }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& parameter;
    juce::Array<float> values;
};
} // namespace

TEST_F (ParameterControlTest, KnobLayoutAndIdentity)
{
    Knob knob (processor.get(), tone);

    EXPECT_EQ (knob.fontSize, 11);
    EXPECT_EQ (knob.slider->getBounds(), juce::Rectangle<int> (0, 0, 70, 70));
    EXPECT_EQ (knob.label->getBounds(), juce::Rectangle<int> (0, 67, 70, 11));

    EXPECT_EQ (knob.label->getComponentID(), "TONE_LABEL");
    EXPECT_EQ (knob.slider->getComponentID(), "TONE_SLIDER");
    EXPECT_EQ (knob.label->getHelpText(), "Controls the noise power spectrum._LABEL");
    EXPECT_EQ (knob.label->getText(), "TONE");
    // The symmetric flag sits on the tone knob's slider and not on its label.
    EXPECT_TRUE ((bool) knob.slider->getProperties()["IS_SYMMETRIC"]);
    EXPECT_FALSE (knob.label->getProperties().contains ("IS_SYMMETRIC"));
    EXPECT_EQ (knob.slider->getProperties()["SUFFIX"].toString(), " dB/Oct");
    EXPECT_EQ (knob.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    // The gain row has no suffix, and its label is not marked signed.
    Knob level (processor.get(), gain);
    EXPECT_EQ (level.getProperties()["SUFFIX"].toString(), "");
    EXPECT_FALSE ((bool) level.label->getProperties()["SIGNED"]);
}

TEST_F (ParameterControlTest, KnobDragIsOneNamedUndoStep)
{
    Knob knob (processor.get(), attack);
    // A 50-pixel drag to the right, starting from the attack default of 5.
    dragSlider (knob, 50.0f, leftButton);
    settle();

    const auto end = value ("ATTACK");
    ASSERT_GT (end, 100.0f);

    // An undo name has the form 'Title: from --> to suffix', with both values formatted by
    // undoValueText.
    const auto name = "'Attack: 5 --> " + CRVParameterSlider::undoValueText (end, attack) + " ms'";
    EXPECT_EQ (undo().getUndoDescription(), name);
    EXPECT_EQ (widgets.undoControl.getHelpText(), "Undo " + name);
    EXPECT_TRUE (widgets.undoButton.isEnabled());
    EXPECT_FALSE (widgets.redoButton.isEnabled());
    EXPECT_EQ (widgets.redoControl.getHelpText(), "");
    // The label keeps its 11-point upright font after a drag.
    EXPECT_EQ (knob.label->getFont().getHeight(), 11.0f);
    EXPECT_FALSE (knob.label->getFont().isItalic());

    // One undo returns to 5 and leaves nothing more to undo, so the press, drags and release make
    // a single step.
    ASSERT_TRUE (undo().undo());
    EXPECT_NEAR (value ("ATTACK"), 5.0f, 1.0e-3f);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (ParameterControlTest, EveryWheelStepIsACompleteEdit)
{
    Knob knob (processor.get(), gain);
    // Fields are deltaX, deltaY, reversed, smooth and inertial: a plain upward wheel step of 0.2.
    const juce::MouseWheelDetails wheel { 0.0f, 0.2f, false, false, false };
    const auto t0 = juce::Time::getCurrentTime();

    // Making a preset current first lets the test see the wheel mark it modified: an asterisk on
    // the name, no selected id, and saving enabled.
    makePresetCurrent ("Deep");
    knob.slider->mouseWheelMove (mouseEventAt (*knob.slider, { 35, 35 }, {}, 1, {}, t0), wheel);
    settle();
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);
    EXPECT_EQ (widgets.presetBox.getTextWhenNothingSelected(), "Deep*");
    EXPECT_EQ (widgets.presetBox.getSelectedId(), 0);
    EXPECT_TRUE (widgets.saveButton.isEnabled());

    const auto afterFirst = value ("GAIN");
    // The second event is stamped 0.1 seconds after the first.
    knob.slider->mouseWheelMove (mouseEventAt (*knob.slider, { 35, 35 }, {}, 1, {}, t0 + juce::RelativeTime (0.1)), wheel);
    settle();

    const auto afterSecond = value ("GAIN");
    ASSERT_GT (afterFirst, 8.0f);
    ASSERT_GT (afterSecond, afterFirst);
    // The second wheel step is named from the value after the first step, so each step is its own
    // transaction.
    EXPECT_EQ (undo().getUndoDescription(),
               "'Level: " + CRVParameterSlider::undoValueText (afterFirst, gain) + " --> "
                   + CRVParameterSlider::undoValueText (afterSecond, gain) + "'");

    undo().undo();
    EXPECT_FLOAT_EQ (value ("GAIN"), afterFirst);
    undo().undo();
    // Two undos take the value back through both steps to the gain default of 8.
    EXPECT_FLOAT_EQ (value ("GAIN"), 8.0f);
}

TEST_F (ParameterControlTest, TypedValueIsItsOwnUndoStep)
{
    Knob knob (processor.get(), gain);
    dragSlider (knob, 25.0f, leftButton);
    settle();
    const auto dragged = value ("GAIN");
    const auto dragName = undo().getUndoDescription();

    // Typing follows a finished drag; the two must stay separate undo steps.
    typeIntoLabel (knob, "6.5");
    settle();

    EXPECT_FLOAT_EQ (value ("GAIN"), 6.5f);
    EXPECT_EQ (undo().getUndoDescription(), "'Level: " + CRVParameterSlider::undoValueText (dragged, gain) + " --> 6.5'");
    EXPECT_EQ (knob.label->getText(), "LEVEL") << "the pointer is elsewhere";

    undo().undo();
    EXPECT_FLOAT_EQ (value ("GAIN"), dragged) << "one undo reverts only the typed value";
    EXPECT_EQ (undo().getUndoDescription(), dragName);
    undo().undo();
    EXPECT_FLOAT_EQ (value ("GAIN"), 8.0f);
}

TEST_F (ParameterControlTest, TypedTextsClampOrAreRefused)
{
    Knob knob (processor.get(), attack);
    // With the pointer over the control, the label shows the value after the edit instead of the
    // title.
    knob.pointerOver = true;

    // Typing past the range clamps to the maximum of 20000, and the step is named with the clamped
    // value.
    typeIntoLabel (knob, "30000");
    settle();
    EXPECT_FLOAT_EQ (value ("ATTACK"), 20000.0f);
    EXPECT_EQ (undo().getUndoDescription(), "'Attack: 5 --> 20000 ms'");
    EXPECT_EQ (knob.label->getText(), "20000.0 ms");

    // An empty history and a current preset let the refused texts below show that they change
    // nothing at all.
    undo().clearUndoHistory();
    makePresetCurrent ("Deep");

    for (auto text : { "1.2.3", "--3", "3-" })
    {
        typeIntoLabel (knob, text);
        settle();
        EXPECT_FLOAT_EQ (value ("ATTACK"), 20000.0f) << text;
        EXPECT_FALSE (undo().canUndo()) << "a refused text records nothing: " << text;
        EXPECT_EQ (undo().getCurrentTransactionName(), "") << "and names nothing: " << text;
        EXPECT_EQ (widgets.undoControl.getHelpText(), "Undo 'Attack: 5 --> 20000 ms'") << text;
        EXPECT_TRUE (processor->presetManager->presetIsUnmodified) << "nothing changed: " << text;
    }

    // A lone minus is accepted and applied as 0.
    typeIntoLabel (knob, "-");
    settle();
    EXPECT_FLOAT_EQ (value ("ATTACK"), 0.0f) << "a lone minus reads as 0";

    // The editor keeps out letters, blanks and a seventeenth character.
    typeIntoLabel (knob, "1 2x3.5");
    settle();
    EXPECT_FLOAT_EQ (value ("ATTACK"), 123.5f);

    // Seventeen characters are typed; the editor keeps sixteen, "0000000000000001", which reads as
    // 1.
    typeIntoLabel (knob, "00000000000000012");
    settle();
    EXPECT_FLOAT_EQ (value ("ATTACK"), 1.0f) << "only sixteen characters are taken";
}

TEST_F (ParameterControlTest, EditorStartsWithTheBareValue)
{
    Knob knob (processor.get(), attack);
    auto& label = *knob.label;
    label.mouseDoubleClick (mouseEventAt (label, { 35, 5 }, leftButton, 2));
    ASSERT_TRUE (label.isBeingEdited());
    // The editor opens with the bare number and no unit suffix.
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "5.0");

    // Confirming unchanged text differs from the label's "ATTACK", so it is an edit; it ends
    // where it started, so it makes no step and names nothing.
    label.hideEditor (false);
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (undo().getCurrentTransactionName(), "");
    EXPECT_EQ (widgets.undoControl.getHelpText(), "");

    // A popup-menu double-click or one beside the label opens nothing.
    label.mouseDoubleClick (mouseEventAt (label, { 35, 5 }, rightButton, 2));
    EXPECT_FALSE (label.isBeingEdited());
    knob.label->mouseDoubleClick (mouseEventAt (*knob.slider, { 35, 20 }, leftButton, 2));
    EXPECT_FALSE (label.isBeingEdited());
}

TEST_F (ParameterControlTest, RightButtonDragSendsOnlySnapPointsToTheParameter)
{
    Knob knob (processor.get(), tone);
    ValueRecorder recorder (*processor->parameterState.getParameter ("TONE"));

    // A right-button drag of 100 pixels in 8 steps; every value sent, not just the last, must be a
    // multiple of 3.
    dragSlider (knob, 100.0f, rightButton, 8);
    settle();

    ASSERT_FALSE (recorder.values.isEmpty());
    for (auto v : recorder.values)
        EXPECT_NEAR (v, std::round (v / 3.0f) * 3.0f, 1.0e-3f) << "off-grid value reached the parameter";

    EXPECT_NEAR (value ("TONE"), 6.0f, 1.0e-3f);
    EXPECT_EQ (undo().getUndoDescription(), "'Tone: 0 --> 6 dB/Oct'");
    // A positive value shows a leading plus on the label; the layout test showed tone is the
    // symmetric row.
    EXPECT_EQ (knob.label->getText(), "+6.0 dB/Oct");

    // A left-button drag of the same knob is not snapped.
    recorder.values.clear();
    dragSlider (knob, -30.0f, leftButton);
    settle();
    // After a left-button drag the value lies more than 0.1 away from the nearest multiple of 3.
    EXPECT_GT (std::abs (value ("TONE") - std::round (value ("TONE") / 3.0f) * 3.0f), 0.1f);
}

TEST_F (ParameterControlTest, RightButtonSendsOnlySnapPointsInEverySliderStyle)
{
    for (const int style : { 1, 2, 3, 0, 7 })
    {
        SCOPED_TRACE (style);
        // The style is set before the knob is built; SliderStyleFollowsTheRegistry shows the style
        // is read at construction.
        registry().sliderStyle = style;
        Knob knob (processor.get(), tone);
        // 0.4 is off the grid, so an unsnapped first value from the gesture would fail the checks.
        setFromOutside ("TONE", 0.4f);
        settle();
        // The recorder starts after the setup, so it holds only values from the gesture.
        ValueRecorder recorder (*processor->parameterState.getParameter ("TONE"));

        // A press off the knob's centre: the plain rotary style moves the knob to the pointer's angle.
        auto& s = *knob.slider;
        const juce::Point<float> start (12.0f, 20.0f);
        const auto down = mouseEventAt (s, start, rightButton, 1, start);
        s.mouseDown (down);
        // The control also gets the press, as the framework passes children's events to it.
        knob.mouseDown (down);

        for (const auto& to : { juce::Point<float> (30.0f, 8.0f), juce::Point<float> (62.0f, 30.0f) })
        {
            const auto e = mouseEventAt (s, to, rightButton, 1, start);
            s.mouseDrag (e);
            knob.mouseDrag (e);
        }

        s.mouseUp (mouseEventAt (s, { 62.0f, 30.0f }, rightButton, 1, start));
        settle();

        ASSERT_FALSE (recorder.values.isEmpty());
        for (auto v : recorder.values)
            EXPECT_NEAR (v, std::round (v / 3.0f) * 3.0f, 1.0e-3f) << "off-grid value reached the parameter";

        EXPECT_NEAR (value ("TONE"), std::round (value ("TONE") / 3.0f) * 3.0f, 1.0e-3f);
    }

    // In the drag styles a right-button press that moves nothing changes nothing.
    registry().sliderStyle = 3;
    Knob knob (processor.get(), tone);
    setFromOutside ("TONE", 0.4f);
    const juce::Point<float> at (35.0f, 35.0f);
    knob.slider->mouseDown (mouseEventAt (*knob.slider, at, rightButton, 1, at));
    knob.slider->mouseUp (mouseEventAt (*knob.slider, at, rightButton, 1, at));
    settle();
    EXPECT_NEAR (value ("TONE"), 0.4f, 1.0e-3f);
}

TEST_F (ParameterControlTest, RightButtonSnapStartedOnTheLabelIsItsOwnStep)
{
    Knob knob (processor.get(), tone);
    Knob level (processor.get(), gain);
    // Tone starts off the grid with no undo history, so the only steps are those this test makes.
    setFromOutside ("TONE", 0.4f);
    flushOutsideChanges();
    undo().clearUndoHistory();

    // The level drag leaves an earlier step, which the snap must not join.
    dragSlider (level, 25.0f, leftButton);
    settle();
    const auto levelName = undo().getUndoDescription();
    makePresetCurrent ("Deep");

    // The event lies on the label, and only the control gets the drags: the slider sees no press.
    const auto e = mouseEventAt (*knob.label, { 30, 5 }, rightButton, 1, { 30, 5 });
    knob.mouseDrag (e);
    knob.mouseDrag (e.withNewPosition (juce::Point<float> (40, 5)));
    settle();

    // The snap lands on 0, and the step is named from the 0.4 start.
    EXPECT_NEAR (value ("TONE"), 0.0f, 1.0e-3f);
    EXPECT_EQ (undo().getUndoDescription(), "'Tone: 0.4 --> 0 dB/Oct'");
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);

    undo().undo();
    EXPECT_NEAR (value ("TONE"), 0.4f, 1.0e-3f);
    // Undoing the snap leaves the level drag as the top step, unchanged.
    EXPECT_EQ (undo().getUndoDescription(), levelName) << "the previous step is untouched";
}

TEST_F (ParameterControlTest, DoubleClickReturnsToTheDefault)
{
    Knob knob (processor.get(), tone);
    setFromOutside ("TONE", 3.0f);
    flushOutsideChanges();

    // A double-click on the slider returns tone from 3 to its default of 0 as one named step.
    knob.slider->mouseDoubleClick (mouseEventAt (*knob.slider, { 35, 35 }, leftButton, 2));
    settle();

    EXPECT_NEAR (value ("TONE"), 0.0f, 1.0e-3f);
    EXPECT_EQ (undo().getUndoDescription(), "'Tone: 3 --> 0 dB/Oct'");
    EXPECT_EQ (knob.label->getText(), "0.0 dB/Oct");
}

TEST_F (ParameterControlTest, LabelShowsTitleAtRestAndValueWhileHovered)
{
    Knob knob (processor.get(), gain);
    const auto e = mouseEventAt (*knob.slider, { 35, 35 }, {});

    // Entering shows the value on the label and the parameter's help text in the shared help
    // label.
    knob.mouseEnter (e);
    EXPECT_EQ (knob.label->getText(), "8.0");
    EXPECT_EQ (widgets.helpLabel.getText(), "Controls the overall volume.");

    // From the slider onto the label: the control hears an exit and an enter.
    knob.pointerOver = true;
    knob.mouseExit (e);
    EXPECT_EQ (widgets.helpLabel.getText(), "");
    EXPECT_EQ (knob.label->getText(), "8.0");

    knob.pointerOver = false;
    knob.mouseExit (e);
    EXPECT_EQ (knob.label->getText(), "LEVEL");

    // While the pointer is away, a host change leaves the title on the label; the next enter reads
    // the current value.
    setFromOutside ("GAIN", 3.0f);
    EXPECT_EQ (knob.label->getText(), "LEVEL") << "a host change does not touch the label";
    knob.mouseEnter (e);
    EXPECT_EQ (knob.label->getText(), "3.0");
}

TEST_F (ParameterControlTest, KnobsWorkWithoutRegistryWidgets)
{
    // With no shared widgets in the registry, hovering, dragging and typing must still run and
    // record named steps.
    emptyRegistry();
    Knob knob (processor.get(), gain);
    const auto e = mouseEventAt (*knob.slider, { 35, 35 }, {});

    knob.mouseEnter (e);
    knob.mouseExit (e);
    dragSlider (knob, 25.0f, leftButton);
    typeIntoLabel (knob, "2");
    settle();

    EXPECT_FLOAT_EQ (value ("GAIN"), 2.0f);
    EXPECT_TRUE (undo().getUndoDescription().startsWith ("'Level: "));
}

TEST_F (ParameterControlTest, KnobsRegisterAndRemoveEveryOccurrence)
{
    {
        Knob knob (processor.get(), gain);
        // The constructor registers the control and its slider once each.
        EXPECT_EQ (registry().parameterControls.size(), 1);
        EXPECT_TRUE (registry().rotarySliders.contains (knob.slider.get()));

        // Duplicates are added on purpose; leaving the scope must remove every occurrence, not
        // just one.
        registry().parameterControls.add (&knob);
        registry().rotarySliders.add (knob.slider.get());
    }

    EXPECT_TRUE (registry().parameterControls.isEmpty());
    EXPECT_TRUE (registry().rotarySliders.isEmpty());
}

TEST_F (ParameterControlTest, SliderStyleFollowsTheRegistry)
{
    // Styles 1 to 3 select the three drag styles; 0 and an unknown value such as -4 both give
    // plain Rotary.
    const std::pair<int, juce::Slider::SliderStyle> cases[] = {
        { 1, juce::Slider::RotaryHorizontalDrag }, { 2, juce::Slider::RotaryVerticalDrag },
        { 3, juce::Slider::RotaryHorizontalVerticalDrag }, { 0, juce::Slider::Rotary }, { -4, juce::Slider::Rotary },
    };

    for (const auto& [style, expected] : cases)
    {
        registry().sliderStyle = style;
        Knob knob (processor.get(), attack);
        EXPECT_EQ (knob.slider->getSliderStyle(), expected) << style;
    }
}

// A host may close the editor while a button is still held on a knob: the drag ends as a release
// ends it, while the knob's parts still exist.
TEST_F (ParameterControlTest, ADeletedKnobEndsItsHeldDragAsAReleaseDoes)
{
    struct Case { int row; const char* id; juce::ModifierKeys button; float dy; };
    // The attack case uses the left button and tone the right, so both drag paths are covered,
    // each moving upward.
    const Case cases[] = { { attack, "ATTACK", leftButton, -40.0f }, { tone, "TONE", rightButton, -80.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        makePresetCurrent ("Deep");
        const auto before = value (c.id);
        // Records the parameter's gesture events in folded form; the test compares that form
        // before and after the knob is destroyed.
        GestureRecorder edits (*processor->parameterState.getParameter (c.id));

        auto knob = std::make_unique<Knob> (processor.get(), c.row);
        auto& s = *knob->slider;
        const juce::Point<float> start (35.0f, 35.0f);
        s.mouseDown (mouseEventAt (s, start, c.button, 1, start));
        const auto move = mouseEventAt (s, start.translated (0.0f, c.dy), c.button, 1, start);
        s.mouseDrag (move);
        knob->mouseDrag (move);
        // After the press and one drag the record reads "Bv" and the value has already moved.
        ASSERT_EQ (edits.folded(), "Bv");
        const auto end = value (c.id);
        ASSERT_NE (end, before);

        // Destroying the knob while the button is held ends the gesture; the record gains a
        // trailing E.
        knob.reset();
        EXPECT_EQ (edits.folded(), "BvE");
        // The step is named as a release would name it: title, start value, end value and suffix
        // for the row.
        EXPECT_EQ (undo().getUndoDescription(), "'" + CRVParameterTitle[c.row] + ": " + CRVParameterSlider::undoValueText (before, c.row)
                                                    + " --> " + CRVParameterSlider::undoValueText (end, c.row) + " " + CRVParameterSuffix[c.row] + "'");
        EXPECT_FALSE (processor->presetManager->presetIsUnmodified);

        settle();
        // Letting pending messages run adds nothing more to the record once the knob is gone.
        EXPECT_EQ (edits.folded(), "BvE");
    }
}
