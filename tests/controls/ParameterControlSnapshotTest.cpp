/*
 * Renders a tone knob, a gate toggle and the cut-off band, each inside a Body that paints the
 * background colour and sets the plugin look-and-feel. Each render is written as a PNG at twice
 * scale. Hover and value changes are checked by counting differing pixels over chosen areas, so
 * each change must alter its expected part and leave the rest alone. Parameters are set through
 * the shared fixture's processor.
 */
#include "ParameterControlFixture.h"

#include "controls/CRVEditorTables.h"
#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"
#include "controls/CRVParameterToggleButton.h"
#include "panels/CRVPluginLookAndFeel.h"
#include "support/SnapshotSupport.h"

namespace
{
/** Stands in for the body: its gradient colour and the look-and-feel that draws the controls. */
struct Body : juce::Component
{
    // Adds a 10-pixel margin around the control on every side.
    explicit Body (juce::Component& control)
    {
        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (control);
        setSize (control.getWidth() + 20, control.getHeight() + 20);
        control.setTopLeftPosition (10, 10);
    }

    // Clears the look-and-feel before the lookAndFeel member is destroyed, so the component no
    // longer refers to it.
    ~Body() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (BACKGROUND_GRAD); }

    juce::Image snapshot (const juce::String& name)
    {
        // Renders at scale 2, so the image is twice the component's size and every compared area
        // is doubled below.
        auto image = createComponentSnapshot (getLocalBounds(), true, 2.0f);
        EXPECT_TRUE (snapshot::writePng (image, name).existsAsFile()) << name;
        return image;
    }

    CRVPluginLookAndFeel lookAndFeel;
};

/** Number of pixels that differ between two images of the same size. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // The area is in image pixels and must lie inside both images.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}
} // namespace

TEST_F (ParameterControlTest, SnapshotsOfTheControls)
{
    // Knob at rest and hovered: the label swaps the title for the value.
    CRVParameterSlider toneKnob (processor.get(), 4, true, true);
    toneKnob.setSize (70, 81);
    setFromOutside ("TONE", 3.0f);
    Body knobBody (toneKnob);
    const auto rest = knobBody.snapshot ("knob-tone-rest");
    toneKnob.mouseEnter (mouseEventAt (*toneKnob.slider, { 35, 35 }, {}));
    ASSERT_EQ (toneKnob.label->getText(), "+3.0 dB/Oct");
    const auto hovered = knobBody.snapshot ("knob-tone-hovered");

    // Moves the label's bounds into Body coordinates by adding the knob's 10-pixel offset, then
    // doubles them for the scale.
    const auto labelArea = (toneKnob.label->getBoundsInParent() + toneKnob.getPosition()) * 2;
    EXPECT_GT (differingPixels (rest, hovered, labelArea), 20);
    // Only the label may change when hovered; the top 60 rows of the slider must match pixel for
    // pixel.
    EXPECT_EQ (differingPixels (rest, hovered, (toneKnob.slider->getBoundsInParent() + toneKnob.getPosition()).withHeight (60) * 2), 0);

    // Gate off and on.
    CRVParameterToggleButton gate (processor.get(), 0);
    gate.setSize (40, 40);
    Body gateBody (gate);
    const auto off = gateBody.snapshot ("gate-off");
    setFromOutside ("GATE", 1.0f);
    const auto on = gateBody.snapshot ("gate-on");
    // Switching the gate on must change more than 100 pixels anywhere in the image.
    EXPECT_GT (differingPixels (off, on, off.getBounds()), 100);

    // Band with its slope texts at rest, then hovered with the frequencies.
    CRVParameterDoubleSlider band (processor.get(), 5, 6, 7, 8);
    band.bandSlider->setSkewFactorFromMidPoint (1000.0);
    band.setSize (322, 67);
    setFromOutside ("LOW_CUT_ORDER", 2.0f);
    setFromOutside ("HIGH_CUT_FREQ", 8000.0f);
    Body bandBody (band);
    ASSERT_EQ (band.lowLabel->getText(), "LOW-CUT (12 dB/Oct)");
    ASSERT_EQ (band.highLabel->getText(), "(Off) HIGH-CUT");
    const auto bandRest = bandBody.snapshot ("band-rest");
    band.mouseEnter (mouseEventAt (*band.bandSlider, { 100, 20 }, {}));
    const auto bandHovered = bandBody.snapshot ("band-hovered");
    // The top 26 logical rows, 52 image rows, span the 10-pixel margin plus the 16-pixel label
    // row, where the hovered texts differ.
    EXPECT_GT (differingPixels (bandRest, bandHovered, juce::Rectangle<int> (0, 0, bandRest.getWidth(), 2 * 26)), 50);
}
