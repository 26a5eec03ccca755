#include "ParameterControlFixture.h"

#include "controls/CRVParameterDoubleSlider.h"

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

    /** Presses the band slider at the thumb of value from, drags to each value in to, releases;
        each event goes to the slider first, then to this control, which listens to its children. */
    void gesture (double from, std::initializer_list<double> to)
    {
        auto& s = *bandSlider;
        const auto y = (float) s.getHeight() * 0.5f;
        const juce::Point<float> start (s.getPositionOfValue (from), y);

        const auto down = mouseEventAt (s, start, leftButton, 1, start);
        s.mouseDown (down);
        mouseDown (down);

        auto last = start;
        for (auto v : to)
        {
            last = { s.getPositionOfValue (v), y };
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

    bool pointerOver = false;
};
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

TEST_F (ParameterControlTest, SlopeMenuPickIsANamedStep)
{
    Band band (processor.get());
    makePresetCurrent ("Deep", 77);

    const auto menu = band.createSlopeMenu (band.lowSlopeKnob.get());
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("---")
                                    : juce::String (item.itemID) + " " + item.text + (item.isTicked ? " ticked" : "")
                                          + (item.isEnabled ? "" : " disabled"));
    }
    EXPECT_EQ (items.joinIntoString ("|"), "1 Off ticked disabled|---|2 6 dB/Oct|3 12 dB/Oct|4 18 dB/Oct|5 24 dB/Oct");

    // Dismissed menus and bands that are gone change nothing.
    CRVParameterDoubleSlider::popupCallback (0, &band, band.lowSlopeKnob.get());
    CRVParameterDoubleSlider::popupCallback (3, nullptr, band.lowSlopeKnob.get());
    EXPECT_EQ (value ("LOW_CUT_ORDER"), 0.0f);
    EXPECT_TRUE (processor->presetManager->presetIsUnmodified);

    band.menuOrder = 0; // what opening the menu at "Off" remembers
    CRVParameterDoubleSlider::popupCallback (3, &band, band.lowSlopeKnob.get());

    EXPECT_EQ (value ("LOW_CUT_ORDER"), 2.0f);
    EXPECT_EQ (band.lowLabel->getText(), "LOW-CUT (12 dB/Oct)");
    EXPECT_EQ (undo().getUndoDescription(), "'Low-Cut: Off --> 12 dB/Oct'");
    EXPECT_EQ (widgets.undoControl.getHelpText(), "Undo 'Low-Cut: Off --> 12 dB/Oct'");
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified);

    band.menuOrder = 0;
    CRVParameterDoubleSlider::popupCallback (2, &band, band.highSlopeKnob.get());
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
    makePresetCurrent ("Deep", 77);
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
    band.doubleClickOn (*band.bandSlider, { 150, 30 });
    settle();
    EXPECT_NEAR (value ("LOW_CUT_FREQ"), 200.0f, grid);
    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(),
               "'Low-Cut: " + CRVParameterSlider::undoValueText (band.lowStartValue, 5) + " --> 200 Hz' and 'High-Cut: "
                   + CRVParameterSlider::undoValueText (band.highStartValue, 6) + " --> 2000 Hz'");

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
    makePresetCurrent ("Deep", 77);

    band.gesture (band.bandSlider->getMaxValue(), {});
    settle();

    EXPECT_NEAR (value ("HIGH_CUT_FREQ"), 2000.0f, grid);
    EXPECT_EQ (undo().getUndoDescription(), stepName);
    EXPECT_EQ (widgets.undoControl.getHelpText(), tooltip);
    EXPECT_FALSE (processor->presetManager->presetIsUnmodified) << "a band edit marks the preset, as every control edit does";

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
    band.doubleClickOn (*band.lowLabel, { 20, 8 });
    ASSERT_TRUE (band.lowLabel->isBeingEdited());
    EXPECT_EQ (band.lowLabel->getCurrentTextEditor()->getText(), "200.0");

    band.lowLabel->getCurrentTextEditor()->setText ("350", false);
    band.lowLabel->hideEditor (false);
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
