#include "ParameterControlFixture.h"

#include "controls/CRVParameterDoubleSlider.h"
#include "support/GestureRecorder.h"

#include <functional>
#include <vector>

namespace
{
// The parameters keep values on a float grid of 0.001 Hz steps counted from 20 Hz.
constexpr float grid = 2.0e-3f;

/** The band as the MAIN section builds it, with "pointer over" answers from the test. */
struct Band : CRVParameterDoubleSlider
{
    explicit Band (CRVHissGardenAudioProcessor* p)
        : CRVParameterDoubleSlider (p, 5, 6, 7, 8)
    {
        bandSlider->setSkewFactorFromMidPoint (1000.0);
        setSize (322, 67);
    }

    bool isPointerOver() const override { return pointerOver; }

    /** Takes the menu that a popup-menu click would show. */
    void showSlopeMenu (juce::PopupMenu menu, CRVParameterSlider* slopeKnob) override
    {
        shownMenu = menu;
        shownFor = slopeKnob;
    }

    /** Presses the band slider at the thumb of value from, drags to each value in to, releases;
        each event goes to the slider first, then to this control, which listens to its children. */
    void gesture (double from, std::initializer_list<double> to)
    {
        auto& s = *bandSlider;
        std::vector<juce::Point<float>> path;
        for (auto v : to)
            path.push_back ({ s.getPositionOfValue (v), (float) s.getHeight() * 0.5f });

        drag ({ s.getPositionOfValue (from), (float) s.getHeight() * 0.5f }, path);
    }

    /** The same with pointer positions in the band slider's coordinates; the release comes where
        the last move went, which may lie outside the control. */
    void drag (juce::Point<float> start, const std::vector<juce::Point<float>>& moves)
    {
        auto& s = *bandSlider;
        const auto down = mouseEventAt (s, start, leftButton, 1, start);
        s.mouseDown (down);
        mouseDown (down);

        auto last = start;
        for (auto position : moves)
        {
            last = position;
            const auto e = mouseEventAt (s, last, leftButton, 1, start);
            s.mouseDrag (e);
            mouseDrag (e);
        }

        s.mouseUp (mouseEventAt (s, last, leftButton, 1, start));
    }

    void doubleClickOn (juce::Component& target, juce::Point<float> position)
    {
        mouseDoubleClick (mouseEventAt (target, position, leftButton, 2));
    }

    /** A press on target (the component's own handler, then this control's), as the framework delivers it. */
    void pressOn (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
    {
        const auto e = mouseEventAt (target, position, mods, 1, position);
        target.mouseDown (e);
        mouseDown (e);
    }

    /** Opens a label's editor with a double-click on it, as a user does. */
    juce::TextEditor& openEditor (CRVLabel& label)
    {
        doubleClickOn (label, label.getLocalBounds().getCentre().toFloat());
        auto* editor = label.getCurrentTextEditor();
        jassert (editor != nullptr);
        return *editor;
    }

    /** The shown menu's items, "id text" with " ticked" and " disabled" marks, separators as "---". */
    juce::String shownItems() const
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (shownMenu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("---")
                                        : juce::String (item.itemID) + " " + item.text + (item.isTicked ? " ticked" : "")
                                              + (item.isEnabled ? "" : " disabled"));
        }
        return items.joinIntoString ("|");
    }

    bool pointerOver = false;
    juce::PopupMenu shownMenu;
    CRVParameterSlider* shownFor = nullptr;
};

/** Types text into an open editor one key press at a time, through its input filter. */
void typeKeys (juce::TextEditor& editor, const juce::String& text)
{
    for (auto c : text)
        editor.keyPressed (juce::KeyPress ((int) c, {}, c));
}

/** Confirms an open editor as the loss of its keyboard focus does. Without a window nothing here
    holds the focus, so the label takes any queued text-change message for a focus loss: these
    tests deliver no messages while an editor is open (the window tests press Return). */
void confirm (CRVLabel& label)
{
    label.hideEditor (false);
}

} // namespace

TEST_F (ParameterControlTest, BandLayoutAndRestTexts)
{
    Band band (processor.get());

    EXPECT_EQ (band.labelFontSize, 16);
    EXPECT_EQ (band.lowLabel->getBounds(), juce::Rectangle<int> (0, 0, 161, 16));
    EXPECT_EQ (band.highLabel->getBounds(), juce::Rectangle<int> (161, 0, 161, 16));
    EXPECT_EQ (band.bandSlider->getBounds(), juce::Rectangle<int> (0, 16, 322, 51));
    EXPECT_EQ (band.lowLabel->getParentComponent(), &band);
    EXPECT_FALSE (band.lowFrequencyKnob->isVisible());
    EXPECT_EQ (band.lowSlopeKnob->getParentComponent(), nullptr);

    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (Off)");
    EXPECT_EQ (band.highLabel->getText(), "(Off) HIGH-CUT");
    EXPECT_NEAR (band.bandSlider->getMinValue(), 200.0, grid);
    EXPECT_NEAR (band.bandSlider->getMaxValue(), 2000.0, grid);
    EXPECT_NEAR (band.bandSlider->valueToProportionOfLength (1000.0), 0.5, 1.0e-9);
}

TEST_F (ParameterControlTest, BandHoverShowsFrequenciesAndRestoresRestTexts)
{
    Band band (processor.get());
    const auto e = mouseEventAt (*band.bandSlider, { 10, 10 }, {});

    band.mouseEnter (e);
    EXPECT_EQ (band.lowLabel->getText(), "200.0 Hz");
    EXPECT_EQ (band.highLabel->getText(), "2000.0 Hz");
    EXPECT_EQ (widgets.helpLabel.getText(),
               "Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.");

    band.pointerOver = true;
    setFromOutside ("HIGH_CUT_FREQ", 2500.0f);
    EXPECT_EQ (band.highLabel->getText(), "2500.0 Hz");

    band.pointerOver = false;
    band.mouseExit (e);
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (Off)");
    EXPECT_EQ (band.highLabel->getText(), "(Off) HIGH-CUT");
    EXPECT_EQ (widgets.helpLabel.getText(), "");
}

TEST_F (ParameterControlTest, RightClickOnALabelOpensThatSidesSlopeMenu)
{
    Band band (processor.get());
    setFromOutside ("LOW_CUT_ORDER", 2.0f);
    setFromOutside ("HIGH_CUT_ORDER", 4.0f);

    struct Case { juce::Component* target; juce::ModifierKeys mods; CRVParameterSlider* menuFor; int order; juce::String items; };
    const Case cases[] = {
        { band.lowLabel, rightButton, band.lowSlopeKnob.get(), 2, "1 Off|---|2 6 dB/Oct|3 12 dB/Oct ticked disabled|4 18 dB/Oct|5 24 dB/Oct" },
        { band.highLabel, rightButton, band.highSlopeKnob.get(), 4, "1 Off|---|2 6 dB/Oct|3 12 dB/Oct|4 18 dB/Oct|5 24 dB/Oct ticked disabled" },
        // Outside macOS the framework takes a control-click for an ordinary click.
        { band.lowLabel, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
          nullptr, -1, "" },
        { band.bandSlider.get(), rightButton, nullptr, -1, "" },
        { band.lowLabel, leftButton, nullptr, -1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target->getComponentID() + " " + juce::String (c.mods.getRawFlags()));
        band.shownFor = nullptr;
        band.menuOrder = -1;
        band.pressOn (*c.target, c.target->getLocalBounds().getCentre().toFloat(), c.mods);

        EXPECT_EQ (band.shownFor, c.menuFor);
        EXPECT_EQ (band.menuOrder, c.order) << "the order the menu remembers";

        if (c.items.isNotEmpty())
        {
            EXPECT_EQ (band.shownItems(), c.items);
        }
    }
}

TEST_F (ParameterControlTest, SlopeMenuPickIsANamedStep)
{
    Band band (processor.get());
    makePresetCurrent ("Deep");

    band.pressOn (*band.lowLabel, { 20, 8 }, rightButton);
    ASSERT_EQ (band.shownFor, band.lowSlopeKnob.get());
    EXPECT_EQ (band.shownItems(), "1 Off ticked disabled|---|2 6 dB/Oct|3 12 dB/Oct|4 18 dB/Oct|5 24 dB/Oct");

    // Dismissed menus and bands that are gone change nothing.
    CRVParameterDoubleSlider::popupCallback (0, &band, band.shownFor);
    CRVParameterDoubleSlider::popupCallback (3, nullptr, band.shownFor);
    EXPECT_EQ (value ("LOW_CUT_ORDER"), 0.0f);
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);

    CRVParameterDoubleSlider::popupCallback (3, &band, band.shownFor);

    EXPECT_EQ (value ("LOW_CUT_ORDER"), 2.0f);
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (12 dB/Oct)");
    EXPECT_EQ (undo().getUndoDescription(), "'Low-Cut: Off --> 12 dB/Oct'");
    EXPECT_EQ (widgets.undoControl.getHelpText(), "Undo 'Low-Cut: Off --> 12 dB/Oct'");
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);

    band.pressOn (*band.highLabel, { 140, 8 }, rightButton);
    ASSERT_EQ (band.shownFor, band.highSlopeKnob.get());
    CRVParameterDoubleSlider::popupCallback (2, &band, band.shownFor);
    EXPECT_EQ (band.highLabel->getText(), "(6 dB/Oct) HIGH-CUT");
    EXPECT_EQ (undo().getUndoDescription(), "'High-Cut: Off --> 6 dB/Oct'");

    undo().undo();
    undo().undo();
    EXPECT_EQ (value ("LOW_CUT_ORDER"), 0.0f);
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (Off)");
}

TEST_F (ParameterControlTest, SlopeChangesFromElsewhereMarkAndRenameNothing)
{
    Band band (processor.get());

    // Undo, a preset load, New or the host: the caller owns the step.
    makePresetCurrent ("Deep");
    undo().beginNewTransaction ("Load Preset: 77");
    setFromOutside ("HIGH_CUT_ORDER", 1.0f);
    setFromOutside ("LOW_CUT_ORDER", 4.0f);
    flushOutsideChanges();

    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (24 dB/Oct)");
    EXPECT_EQ (band.highLabel->getText(), "(6 dB/Oct) HIGH-CUT");
    EXPECT_EQ (undo().getUndoDescription(), "Load Preset: 77");
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);
    EXPECT_EQ (widgets.presetBox.getSelectedId(), 1);
    EXPECT_EQ (widgets.undoControl.getHelpText(), "");

    undo().undo();
    EXPECT_EQ (value ("LOW_CUT_ORDER"), 0.0f);
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (Off)");
    EXPECT_EQ (undo().getRedoDescription(), "Load Preset: 77");
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);
}

TEST_F (ParameterControlTest, BandEditsNameWhatMoved)
{
    Band band (processor.get());

    band.gesture (2000.0, { 2200.0, 2500.0 });
    settle();
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2500.0f, 0.01f);
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(),
               "'High-Cut: 2000 --> " + CRVParameterSlider::undoValueText (value ("HIGH_CUT_FREQ"), 6) + " Hz'");
    EXPECT_FALSE (band.lowLabel->getFont().isItalic());

    band.gesture (200.0, { 350.0 });
    settle();
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 350.0f, 0.01f);
    EXPECT_TRUE (undo().getUndoDescription().startsWith ("'Low-Cut: 200 --> 35"));

    // A double-click on the band returns both to their defaults in one step named after both.
    const auto lowBefore = value ("LOW_CUT_FREQ"), highBefore = value ("HIGH_CUT_FREQ");
    band.doubleClickOn (*band.bandSlider, { 150, 30 });
    settle();
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid);
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(),
               "'Low-Cut: " + CRVParameterSlider::undoValueText (lowBefore, 5) + " --> 200 Hz' and 'High-Cut: "
                   + CRVParameterSlider::undoValueText (highBefore, 6) + " --> 2000 Hz'");

    undo().undo();
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2500.0f, 0.01f);
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 350.0f, 0.01f);
}

TEST_F (ParameterControlTest, ClickThatMovesNothingChangesAndNamesNothing)
{
    Band band (processor.get());
    band.gesture (200.0, { 300.0 });
    settle();
    const auto stepName = undo().getUndoDescription();
    const auto tooltip = widgets.undoControl.getHelpText();
    makePresetCurrent ("Deep");

    band.gesture (band.bandSlider->getMaxValue(), {});
    settle();

    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(), stepName);
    EXPECT_EQ (widgets.undoControl.getHelpText(), tooltip);
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified) << "the preset is marked by what the values hold, and nothing moved";

    // A press on the track beside the thumbs grabs the nearer thumb without moving it; a drag
    // then moves it by the pointer's travel.
    auto& s = *band.bandSlider;
    const auto minAtPress = s.getMinValue();
    const juce::Point<float> press (5.0f, 20.0f);
    s.mouseDown (mouseEventAt (s, press, leftButton, 1, press));
    band.mouseDown (mouseEventAt (s, press, leftButton, 1, press));
    EXPECT_EQ (s.getMinValue(), minAtPress);

    const auto e = mouseEventAt (s, press.translated (20.0f, 0.0f), leftButton, 1, press);
    s.mouseDrag (e);
    band.mouseDrag (e);
    s.mouseUp (e);
    settle();

    const auto travel = 20.0 / (s.getPositionOfValue (20000.0) - s.getPositionOfValue (20.0));
    EXPECT_NEAR (s.valueToProportionOfLength (s.getMinValue()), s.valueToProportionOfLength (minAtPress) + travel, 1.0e-6);
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), (float) s.getMinValue(), grid);
}

TEST_F (ParameterControlTest, BandFollowsCrossingChangesFromOutside)
{
    Band band (processor.get());

    // Randomisation or a preset load moves both cut-offs past the old thumbs, low one first.
    setFromOutside ("LOW_CUT_FREQ", 5000.0f);
    setFromOutside ("HIGH_CUT_FREQ", 8000.0f);
    flushOutsideChanges();
    EXPECT_NEAR (band.bandSlider->getMinValue(), 5000.0, grid);
    EXPECT_NEAR (band.bandSlider->getMaxValue(), 8000.0, grid);

    undo().clearUndoHistory();
    band.gesture (5000.0, {});
    settle();
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 5000.0f, grid) << "a plain click writes no clamped value back";
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 8000.0f, grid);
    EXPECT_FALSE (undo().canUndo());

    // Back down, high one first.
    setFromOutside ("HIGH_CUT_FREQ", 300.0f);
    setFromOutside ("LOW_CUT_FREQ", 100.0f);
    EXPECT_NEAR (band.bandSlider->getMinValue(), 100.0, grid);
    EXPECT_NEAR (band.bandSlider->getMaxValue(), 300.0, grid);

    // A low-cut above the high-cut stops the left thumb at the right one.
    setFromOutside ("LOW_CUT_FREQ", 900.0f);
    EXPECT_NEAR (band.bandSlider->getMinValue(), 300.0, grid);
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 900.0f, grid);
}

// A low-cut above the high-cut is allowed on every path and shown as it is: the parameters are
// the host's and independent, so no path clamps or pushes one for the other. While hovered, each
// label shows what its own parameter holds, whichever way the value came; a thumb the user does
// not move writes nothing.
TEST_F (ParameterControlTest, LabelsShowWhatTheParametersHoldWhenTheCutOffsCross)
{
    Band band (processor.get());
    band.pointerOver = true;
    const auto hover = [&band] { band.mouseEnter (mouseEventAt (*band.bandSlider, { 10, 10 }, {})); };
    const auto leftOf = [&band] (double v)
    {
        auto& slider = *band.bandSlider;
        return juce::Point<float> (slider.getPositionOfValue (v) - 2.0f, (float) slider.getHeight() * 0.5f);
    };
    const auto type = [&band] (CRVLabel& label, const char* text)
    {
        typeKeys (band.openEditor (label), text);
        confirm (label);
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        float low, high;
    };

    const Step steps[] = {
        { "low-cut typed above the high-cut", [&] { type (*band.lowLabel, "5000"); }, 5000.0f, 2000.0f },
        { "high-cut typed below the low-cut", [&] { type (*band.highLabel, "100"); }, 5000.0f, 100.0f },
        { "low-cut from the host", [&] { setFromOutside ("LOW_CUT_FREQ", 8000.0f); }, 8000.0f, 100.0f },
        { "a click on the left thumb", [&] { band.gesture (band.bandSlider->getMinValue(), {}); }, 8000.0f, 100.0f },
        { "a click on the right thumb", [&] { band.gesture (band.bandSlider->getMaxValue(), {}); }, 8000.0f, 100.0f },
        { "the right thumb dragged up", [&] { band.gesture (100.0, { 1000.0, 3000.0 }); }, 8000.0f, 3000.0f },
        { "undo", [&] { undo().undo(); }, 8000.0f, 100.0f },
        { "redo", [&] { undo().redo(); }, 8000.0f, 3000.0f },
        // Where the thumbs meet, a press just left of them takes the left one.
        { "the left thumb dragged down", [&] { band.drag (leftOf (band.bandSlider->getMinValue()), { leftOf (500.0) }); }, 500.0f, 3000.0f },
        { "both from a preset, crossed", [&] { setFromOutside ("HIGH_CUT_FREQ", 250.0f); setFromOutside ("LOW_CUT_FREQ", 4000.0f); }, 4000.0f, 250.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();
        settle();
        hover();

        EXPECT_NEAR (value ("LOW_CUT_FREQ"), step.low, grid);
        EXPECT_NEAR (value ("HIGH_CUT_FREQ"), step.high, grid);
        EXPECT_EQ (band.lowLabel->getText(), CRVParameterSlider::labelValueText (step.low, 5, false, " Hz"));
        EXPECT_EQ (band.highLabel->getText(), CRVParameterSlider::labelValueText (step.high, 6, false, " Hz"));

        // The thumbs stand at the values, but for a left thumb that cannot pass the right one.
        EXPECT_NEAR (band.bandSlider->getMaxValue(), step.high, grid);
        EXPECT_NEAR (band.bandSlider->getMinValue(), juce::jmin (step.low, step.high), grid);
    }
}

TEST_F (ParameterControlTest, DoubleClickResetsEvenWhenHighCutIsBelowTheLowDefault)
{
    Band band (processor.get());
    setFromOutside ("LOW_CUT_FREQ", 100.0f);
    setFromOutside ("HIGH_CUT_FREQ", 150.0f);
    flushOutsideChanges();
    undo().clearUndoHistory();

    band.doubleClickOn (*band.bandSlider, { 150, 30 });
    settle();

    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid);
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
    EXPECT_NEAR (band.bandSlider->getMinValue(), 200.0, grid);
    EXPECT_NEAR (band.bandSlider->getMaxValue(), 2000.0, grid);
    EXPECT_EQ (undo().getUndoDescription(), "'Low-Cut: 100 --> 200 Hz' and 'High-Cut: 150 --> 2000 Hz'");
}

TEST_F (ParameterControlTest, TypedFrequencyGoesThroughItsKnob)
{
    Band band (processor.get());
    auto& editor = band.openEditor (*band.lowLabel);
    ASSERT_TRUE (band.lowLabel->isBeingEdited());
    EXPECT_EQ (editor.getText(), "200.0");

    typeKeys (editor, "350");
    confirm (*band.lowLabel);
    settle();

    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 350.0f, grid);
    EXPECT_NEAR (band.bandSlider->getMinValue(), 350.0, grid);
    EXPECT_EQ (undo().getUndoDescription(), "'Low-Cut: 200 --> 350 Hz'");
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (Off)");
    EXPECT_EQ (band.lowLabel->getFont().getHeight(), 16.0f);
}

TEST_F (ParameterControlTest, BandRegistersItsFourKnobsAndRemovesThem)
{
    {
        Band band (processor.get());
        EXPECT_EQ (registry().parameterControls.size(), 4);
        EXPECT_EQ (registry().rotarySliders.size(), 4);
    }
    EXPECT_TRUE (registry().parameterControls.isEmpty());
    EXPECT_TRUE (registry().rotarySliders.isEmpty());

    emptyRegistry();
    Band band (processor.get());
    band.mouseEnter (mouseEventAt (*band.bandSlider, { 10, 10 }, {}));
    band.gesture (2000.0, { 2600.0 });
    CRVParameterDoubleSlider::popupCallback (4, &band, band.highSlopeKnob.get());
    settle();
    EXPECT_EQ (value ("HIGH_CUT_ORDER"), 3.0f);
}

TEST_F (ParameterControlTest, DragBackToItsStartPixelLeavesTheParameterWhereTheThumbIs)
{
    Band band (processor.get());
    auto& s = *band.bandSlider;
    const juce::Point<float> start (s.getPositionOfValue (200.0), 25.0f);

    band.drag (start, { start.translated (15.0f, 0.0f), start.translated (30.0f, 0.0f), start });
    settle();

    EXPECT_NEAR (s.getMinValue(), 200.0, grid);
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid) << "the parameter ends where the thumb is";
    EXPECT_NEAR (band.lowFrequencyKnob->slider->getValue(), 200.0, grid);

    // No message arrived during the drag, so the history recorded none of its moves: there is no
    // step, and UNDO offers none.
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (undo().getCurrentTransactionName(), "");
    EXPECT_EQ (widgets.undoControl.getHelpText(), "");

    // A low-cut above the high-cut holds the left thumb at the right one; a press on the band
    // that moves nothing leaves the parameters as they are, and makes no step.
    setFromOutside ("HIGH_CUT_FREQ", 300.0f);
    setFromOutside ("LOW_CUT_FREQ", 900.0f);
    flushOutsideChanges();
    undo().clearUndoHistory();

    for (const auto at : { s.getPositionOfValue (300.0) - 2.0f, s.getPositionOfValue (300.0) })
    {
        band.drag ({ at, 25.0f }, {});
        settle();
        EXPECT_NEAR (value ("LOW_CUT_FREQ"), 900.0f, grid);
        EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 300.0f, grid);
        EXPECT_FALSE (undo().canUndo());
    }
}

TEST_F (ParameterControlTest, EveryBandEditIsOneHostGesturePerChangedParameter)
{
    Band band (processor.get());
    auto& state = processor->parameterState;
    auto& s = *band.bandSlider;
    const auto y = 25.0f;

    struct Case
    {
        const char* what;
        std::function<void()> edit;
        const char* low;
        const char* high;
    };

    const Case cases[] = {
        { "low thumb drag", [&] { band.gesture (200.0, { 300.0, 400.0 }); }, "BvE", "" },
        { "high thumb drag ending outside the control",
          [&] { band.drag ({ s.getPositionOfValue (2000.0), y }, { { s.getPositionOfValue (2600.0), y }, { 600.0f, -80.0f } }); },
          "", "BvE" },
        { "click that moves nothing", [&] { band.gesture (400.0, {}); }, "", "" },
        { "drag back to the start pixel",
          [&] { band.drag ({ s.getPositionOfValue (400.0), y }, { { s.getPositionOfValue (400.0) + 30.0f, y }, { s.getPositionOfValue (400.0), y } }); },
          "BvE", "" },
        { "double-click reset of both", [&] { band.doubleClickOn (s, { 150, 30 }); }, "BvE", "BvE" },
        { "double-click reset with nothing to reset", [&] { band.doubleClickOn (s, { 150, 30 }); }, "", "" },
        { "double-click on a label", [&] { band.doubleClickOn (*band.lowLabel, { 20, 8 }); band.lowLabel->hideEditor (true); }, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GestureRecorder low (*state.getParameter ("LOW_CUT_FREQ")), high (*state.getParameter ("HIGH_CUT_FREQ"));
        c.edit();
        settle();
        EXPECT_EQ (low.folded(), c.low);
        EXPECT_EQ (high.folded(), c.high);
    }

    // Slope picks: one gesture for the one parameter; a dismissed menu none.
    GestureRecorder lowSlope (*state.getParameter ("LOW_CUT_ORDER")), highSlope (*state.getParameter ("HIGH_CUT_ORDER"));
    band.pressOn (*band.lowLabel, { 20, 8 }, rightButton);
    CRVParameterDoubleSlider::popupCallback (4, &band, band.shownFor);
    band.pressOn (*band.highLabel, { 140, 8 }, rightButton);
    CRVParameterDoubleSlider::popupCallback (0, &band, band.shownFor);
    settle();
    EXPECT_EQ (lowSlope.folded(), "BvE");
    EXPECT_EQ (highSlope.folded(), "");
    EXPECT_EQ (value ("LOW_CUT_ORDER"), 3.0f);
}

TEST_F (ParameterControlTest, ADeletedBandEndsTheGestureOfADragInProgress)
{
    auto band = std::make_unique<Band> (processor.get());
    GestureRecorder low (*processor->parameterState.getParameter ("LOW_CUT_FREQ"));
    auto& s = *band->bandSlider;
    const juce::Point<float> start (s.getPositionOfValue (200.0), 25.0f);

    const auto down = mouseEventAt (s, start, leftButton, 1, start);
    s.mouseDown (down);
    band->mouseDown (down);
    const auto move = mouseEventAt (s, start.translated (40.0f, 0.0f), leftButton, 1, start);
    s.mouseDrag (move);
    band->mouseDrag (move);
    EXPECT_EQ (low.folded(), "Bv");

    band.reset();
    EXPECT_EQ (low.folded(), "BvE");
}

TEST_F (ParameterControlTest, AnOpenLabelEditorKeepsWhatIsTyped)
{
    Band band (processor.get());
    band.pointerOver = true;
    auto& editor = band.openEditor (*band.lowLabel);
    typeKeys (editor, "35");

    // A click and a text-selecting drag inside the editor, as the framework delivers them.
    const juce::Point<float> inside (10.0f, 5.0f);
    const auto click = mouseEventAt (editor, inside, leftButton, 1, inside);
    editor.mouseDown (click);
    band.mouseDown (click);
    ASSERT_TRUE (band.lowLabel->isBeingEdited()) << "a click inside the editor closed it";
    editor.mouseUp (click);
    const auto select = mouseEventAt (editor, inside.translated (8.0f, 0.0f), leftButton, 1, inside);
    editor.mouseDrag (select);
    band.mouseDrag (select);
    ASSERT_TRUE (band.lowLabel->isBeingEdited()) << "a drag inside the editor closed it";

    // The same cut-off and the other one change from elsewhere while the pointer is over the band.
    setFromOutside ("LOW_CUT_FREQ", 500.0f);
    setFromOutside ("HIGH_CUT_FREQ", 2500.0f);
    ASSERT_TRUE (band.lowLabel->isBeingEdited());
    EXPECT_EQ (editor.getText(), "35");
    EXPECT_EQ (band.highLabel->getText(), "2500.0 Hz");

    editor.moveCaretToEnd (false);
    typeKeys (editor, "0");
    confirm (*band.lowLabel);
    settle();

    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 350.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(), "'Low-Cut: 500 --> 350 Hz'");

    // A drag on the band closes an open editor without applying it.
    auto& reopened = band.openEditor (*band.lowLabel);
    typeKeys (reopened, "999");
    band.gesture (2500.0, { 3000.0 });
    settle();
    EXPECT_FALSE (band.lowLabel->isBeingEdited());
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 350.0f, grid);
}

TEST_F (ParameterControlTest, LabelEditorsTakeSixteenDigitsPointsAndMinusSigns)
{
    Band band (processor.get());

    for (auto* label : { band.lowLabel, band.highLabel })
    {
        SCOPED_TRACE (label->getComponentID());
        auto& editor = band.openEditor (*label);
        typeKeys (editor, "1a2 b.3-4,5e6789012345678");
        EXPECT_EQ (editor.getText(), "12.3-45678901234");
        label->hideEditor (true);
    }

    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid);
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
}

// Presses inside an open label editor belong to the editor: a right click opens its own menu and
// no slope menu, a double-click selects a word rather than starting a band edit, and a drag
// selects text without touching the other label.
TEST_F (ParameterControlTest, EventsInsideAnOpenLabelEditorAreTheEditorsOwn)
{
    Band band (processor.get());
    auto& editor = band.openEditor (*band.lowLabel);
    typeKeys (editor, "35");
    makePresetCurrent ("Deep");

    const juce::Point<float> inside (10.0f, 5.0f);
    band.mouseDown (mouseEventAt (editor, inside, rightButton, 1, inside));
    EXPECT_EQ (band.shownFor, nullptr) << "a slope menu opened over the editor's own";

    band.mouseDoubleClick (mouseEventAt (editor, inside, leftButton, 2, inside));
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified) << "a double-click inside the editor was a band edit";

    band.mouseDrag (mouseEventAt (editor, inside.translated (8.0f, 0.0f), leftButton, 1, inside));
    EXPECT_EQ (band.highLabel->getText(), "(Off) HIGH-CUT");

    ASSERT_TRUE (band.lowLabel->isBeingEdited());
    EXPECT_EQ (editor.getText(), "35");
    confirm (*band.lowLabel);
    settle();
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 35.0f, grid);
}
