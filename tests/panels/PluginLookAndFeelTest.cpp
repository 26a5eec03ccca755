/*
 * Exercises the plugin's look and feel one drawing routine at a time. Static geometry helpers for
 * knobs, slider tracks, thumbs and buttons are checked against worked numbers. The matching draw
 * calls are rendered into ARGB images, and sampled pixels are compared with the editor's palette
 * colours. paintKnob paints rotary knobs straight through drawRotarySlider, while the band slider
 * and the label go through full component rendering. Wherever a component holds the look and feel,
 * it is declared after it, so the component is destroyed first.
 */
#include "panels/CRVPluginLookAndFeel.h"

#include "controls/CRVEditorTables.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// JUCE rotary angles run clockwise from 12 o'clock. So 1.2 pi to 2.8 pi sweeps round the top and
// leaves a gap around 6 o'clock (pi), and proportion 0.5 lands on 2 pi, straight up.
constexpr float startAngle = 1.2f * pi, endAngle = 2.8f * pi;

// Paints one knob at the image origin on a cleared image, so unpainted pixels read alpha 0.
juce::Image paintKnob (CRVPluginLookAndFeel& lf, juce::Slider& slider, int size, float proportion)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    lf.drawRotarySlider (g, 0, 0, size, size, proportion, startAngle, endAngle, slider);
    return image;
}

// Points on the knob's arc (radius 17.5 around (30, 30) at 60 x 60) at 9, 12 and 3 o'clock.
const juce::Point<int> nineOClock { 12, 30 }, twelveOClock { 30, 12 }, threeOClock { 47, 30 };
} // namespace

TEST (PluginLookAndFeel, KnobGeometryAt60)
{
    // At 60 x 60 the numbers fit the following. The margin is a sixth of the width (10), the
    // bounds are 40 x 40 and the radius is 20. Lines are half the margin wide (5), the arc runs
    // along the line's middle (20 - 2.5 = 17.5), and the face sits inside it (20 - 5 = 15).
    const auto geo = CRVPluginLookAndFeel::getKnobGeometry (0, 0, 60, 60);

    EXPECT_FLOAT_EQ (geo.margin, 10.0f);
    EXPECT_EQ (geo.bounds, juce::Rectangle<float> (10.0f, 10.0f, 40.0f, 40.0f));
    EXPECT_EQ (geo.centre, juce::Point<float> (30.0f, 30.0f));
    EXPECT_FLOAT_EQ (geo.radius, 20.0f);
    EXPECT_FLOAT_EQ (geo.lineWidth, 5.0f);
    EXPECT_FLOAT_EQ (geo.arcRadius, 17.5f);
    EXPECT_FLOAT_EQ (geo.faceRadius, 15.0f);
}

TEST (PluginLookAndFeel, KnobGeometryEdgeSizes)
{
    struct Case { int x, y, w, h; float margin, radius, lineWidth; };

    // The radius is half the smaller side after the margins: (40 - 20) / 2 = 10 at 61 x 40, and
    // (60 - 20) / 2 = 20 at 60 x 100. The offset case checks that the centre follows the given x
    // and y.
    const Case cases[] = {
        { 0, 0, 5, 5, 0.0f, 2.5f, 0.0f },         // narrower than 6: no margin, zero-width lines
        { 7, 3, 61, 40, 10.0f, 10.0f, 5.0f },      // margin from the width only (61 div 6)
        { 0, 0, 60, 100, 10.0f, 20.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        const auto geo = CRVPluginLookAndFeel::getKnobGeometry (c.x, c.y, c.w, c.h);
        EXPECT_FLOAT_EQ (geo.margin, c.margin) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (geo.radius, c.radius) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (geo.lineWidth, c.lineWidth) << c.w << "x" << c.h;
        EXPECT_EQ (geo.centre, juce::Rectangle<float> ((float) c.x, (float) c.y, (float) c.w, (float) c.h).getCentre());
    }
}

TEST (PluginLookAndFeel, KnobFaceAndPointerAt60)
{
    CRVPluginLookAndFeel lf;
    juce::Slider slider;
    slider.setLookAndFeel (&lf);

    // At 0.5 the pointer points straight up (2 pi): the face centre and a point below it show the face.
    const auto image = paintKnob (lf, slider, 60, 0.5f);
    snapshot::writePng (image, "knob-60");

    // (30, 33) and (30, 40) lie inside the face radius of 15 but below the pointer, so they show
    // the bare face colour.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (30, 33), SECONDARY_COLOUR));
    EXPECT_TRUE (snapshot::near (image.getPixelAt (30, 40), SECONDARY_COLOUR));

    // The pointer runs from radius 5 to about 13.9 above the centre: dark rim, thumb-coloured core.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (29, 20).withAlpha (1.0f), COMPLIMENTARY_COLOUR, 40)
                 || snapshot::near (image.getPixelAt (30, 20).withAlpha (1.0f), COMPLIMENTARY_COLOUR, 40));
    EXPECT_FALSE (snapshot::near (image.getPixelAt (30, 14), SECONDARY_COLOUR, 10));  // face rim beyond the pointer's end is shaded

    // The gap of the arc at 6 o'clock and the margin stay empty.
    EXPECT_EQ (image.getPixelAt (30, 47).getAlpha(), 0);
    // (5, 5) lies in the 10-pixel margin.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (PluginLookAndFeel, ValueArcCases)
{
    // A default (0, 0) point marks a check as unused. The origin lies in the margin, so no real
    // test point collides with it.
    struct Case { const char* name; bool symmetric; float proportion; juce::Point<int> lit, dark; };

    // A plain knob fills from the start angle just past 6 o'clock, so 9 o'clock lights first. A
    // symmetric knob fills outward from 12 o'clock. At 0.5 nothing is lit and 12 o'clock stays
    // dark, at 1.0 the right side lights, and at 0.0 the left side does.
    const Case cases[] = {
        { "plain at max", false, 1.0f, nineOClock, {} },
        { "plain at min", false, 0.0f, {}, nineOClock },
        { "plain at middle", false, 0.5f, nineOClock, threeOClock },
        { "symmetric at middle", true, 0.5f, {}, twelveOClock },
        { "symmetric at max", true, 1.0f, threeOClock, nineOClock },
        { "symmetric at min", true, 0.0f, nineOClock, threeOClock },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CRVPluginLookAndFeel lf;
        juce::Slider slider;
        slider.setLookAndFeel (&lf);
        // The symmetric cases differ only by this property, so it is what selects the centred
        // fill.
        slider.getProperties().set (IS_SYMMETRIC_PROPERTY, c.symmetric);

        const auto image = paintKnob (lf, slider, 60, c.proportion);

        if (c.lit != juce::Point<int>())
        {
            EXPECT_TRUE (snapshot::near (image.getPixelAt (c.lit.x, c.lit.y), COMPLIMENTARY_COLOUR, 3))
                << image.getPixelAt (c.lit.x, c.lit.y).toDisplayString (true);
        }

        if (c.dark != juce::Point<int>())
        {
            EXPECT_TRUE (snapshot::near (image.getPixelAt (c.dark.x, c.dark.y), SHADE_COLOUR, 3))
                << image.getPixelAt (c.dark.x, c.dark.y).toDisplayString (true);
        }

        // Detaches the look and feel before the slider and lf leave scope at the end of each
        // iteration.
        slider.setLookAndFeel (nullptr);
    }
}

TEST (PluginLookAndFeel, DisabledKnobDimsOnlyTheValue)
{
    CRVPluginLookAndFeel lf;
    juce::Slider slider;
    slider.setLookAndFeel (&lf);
    slider.setEnabled (false);

    const auto image = paintKnob (lf, slider, 60, 1.0f);

    // Value arc at alpha 0x4C over the unchanged outline arc.
    const auto expected = snapshot::over (COMPLIMENTARY_COLOUR.withAlpha ((juce::uint8) 0x4C), SHADE_COLOUR);
    EXPECT_TRUE (snapshot::near (image.getPixelAt (nineOClock.x, nineOClock.y), expected, 3))
        << image.getPixelAt (nineOClock.x, nineOClock.y).toDisplayString (true);
    // The face colour at (30, 40) is expected unchanged, so only the value arc dims.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (30, 40), SECONDARY_COLOUR));

    slider.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, TinyAndFlatKnobsDrawSafely)
{
    CRVPluginLookAndFeel lf;
    // This slider has no look and feel attached, because drawRotarySlider is called on lf
    // directly.
    juce::Slider slider;

    // Zero, tiny and flat sizes, including one of zero height, are drawn into a 64 x 64 canvas so
    // that stray drawing outside the given area shows up.
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 5, 5 }, { 60, 10 }, { 60, 0 } })
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        lf.drawRotarySlider (g, 0, 0, w, h, 0.7f, startAngle, endAngle, slider);

        // Nothing may land outside the knob's own area.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (x > w || y > h)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << w << "x" << h << " at " << x << "," << y;
                }
    }
}

TEST (PluginLookAndFeel, TrackAndThumbGeometry)
{
    struct Case { int parentW, parentH; float track, thumbW, thumbH, corner, inset; };

    // The cases fit the following rules. The thumb is 1.8 track widths wide and twice as tall. The
    // corner is a fifth of its width and the inner inset is 8 % of its width, so a 3.6 track gives
    // 6.48 x 12.96, corner 1.296 and inset 0.5184. A 5-pixel-wide parent yields a zero track and
    // so a zero thumb.
    const Case cases[] = {
        { 300, 40, 3.6f, 6.48f, 12.96f, 1.296f, 0.5184f },
        { 322, 67, 6.6f, 11.88f, 23.76f, 2.376f, 0.9504f },  // the band control at the default size
        { 5, 300, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const float t = CRVPluginLookAndFeel::getTrackWidth (c.parentW, c.parentH);
        EXPECT_NEAR (t, c.track, 1.0e-5f);

        // Orientation 0 is horizontal, so the thumb is centred on (p, q) = (100, 20).
        const auto h = CRVPluginLookAndFeel::getThumbGeometry (100.0f, 20.0f, t, 0);
        EXPECT_NEAR (h.outer.getWidth(), c.thumbW, 1.0e-4f);
        EXPECT_NEAR (h.outer.getHeight(), c.thumbH, 1.0e-4f);
        EXPECT_NEAR (h.outer.getCentreX(), 100.0f, 1.0e-4f);
        EXPECT_NEAR (h.outer.getCentreY(), 20.0f, 1.0e-4f);
        EXPECT_NEAR (h.cornerSize, c.corner, 1.0e-4f);
        EXPECT_NEAR (h.inner.getX() - h.outer.getX(), c.inset, 1.0e-4f);

        // A vertical track turns the bar: centred on (q, p), twice as wide as tall, corner from the width.
        const auto v = CRVPluginLookAndFeel::getThumbGeometry (100.0f, 20.0f, t, 1);
        EXPECT_NEAR (v.outer.getWidth(), c.thumbH, 1.0e-4f);
        EXPECT_NEAR (v.outer.getHeight(), c.thumbW, 1.0e-4f);
        EXPECT_NEAR (v.outer.getCentreX(), 20.0f, 1.0e-4f);
        EXPECT_NEAR (v.outer.getCentreY(), 100.0f, 1.0e-4f);
        EXPECT_NEAR (v.cornerSize, c.thumbH / 5.0f, 1.0e-4f);
    }
}

TEST (PluginLookAndFeel, BandSliderTrackFollowsItsParent)
{
    CRVPluginLookAndFeel lf;
    juce::Component parent;
    parent.setLookAndFeel (&lf);
    // A 300 x 40 parent matches the first geometry case, so the track is 3.6 wide and the thumbs
    // are 6.48 x 12.96.
    parent.setSize (300, 40);

    juce::Slider band (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    band.setRange (0.0, 100.0);
    band.setMinAndMaxValues (25.0, 75.0, juce::dontSendNotification);
    parent.addAndMakeVisible (band);
    band.setBounds (0, 0, 300, 40);

    const auto image = snapshot::render (parent);
    snapshot::writePng (image, "band-300x40");

    // Thumb centres in slider pixels. The band fills the parent, so these are parent coordinates
    // too.
    const int minX = juce::roundToInt (band.getPositionOfValue (25.0));
    const int maxX = juce::roundToInt (band.getPositionOfValue (75.0));
    const int midX = (minX + maxX) / 2;

    // Background track 3.6 wide around y = 20, value track 1.8 wide on it between the thumbs.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (minX / 2, 19), SHADE_COLOUR));
    EXPECT_TRUE (snapshot::near (image.getPixelAt (minX / 2, 20), SHADE_COLOUR));
    // A 3.6-wide track around y = 20 spans about 18.2 to 21.8, so y = 17 stays clear.
    EXPECT_EQ (image.getPixelAt (minX / 2, 17).getAlpha(), 0);
    // Green above 0x50 between the thumbs and below 0x10 outside them tells the value track apart
    // from the shade background.
    EXPECT_GT (image.getPixelAt (midX, 19).getGreen(), 0x50);
    EXPECT_LT (image.getPixelAt (minX / 2, 19).getGreen(), 0x10);

    // Thumbs: 6.48 x 12.96 bars centred on the two positions.
    for (int x : { minX, maxX })
    {
        EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 20), SECONDARY_COLOUR, 3)) << x;
        EXPECT_TRUE (snapshot::near (image.getPixelAt (x, 15), SECONDARY_COLOUR, 3)) << x;
        // Half of 12.96 above y = 20 ends near 13.5, so y = 12 is clear. Half of 6.48 beside the
        // centre ends near 3.2, so x + 5 is clear.
        EXPECT_EQ (image.getPixelAt (x, 12).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x + 5, 15).getAlpha(), 0) << x;
    }

    parent.removeChildComponent (&band);
    parent.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, ThumbRimShowsTheSheen)
{
    CRVPluginLookAndFeel lf;
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        lf.drawLinearThumb (g, 50.0f, 50.0f, 20.0f, 0);  // 36 x 72, inner inset 2.88
    }

    // The thumb spans x 32 to 68 and y 14 to 86. (33, 22) and (66, 78) sit inside the 2.88 rim,
    // and (31, 13) lies outside the bar.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (50, 50), SECONDARY_COLOUR));
    // Top-left rim: lighter than the secondary colour's blue; bottom-right rim: darker.
    EXPECT_GT (image.getPixelAt (33, 22).getBlue(), SECONDARY_COLOUR.getBlue() + 4);
    EXPECT_LT (image.getPixelAt (66, 78).getRed(), SECONDARY_COLOUR.getRed() - 20);
    EXPECT_EQ (image.getPixelAt (31, 13).getAlpha(), 0);
}

TEST (PluginLookAndFeel, GateButtonStates)
{
    // At 30 x 30 the button is a 20 x 20 square inset by 5. Its corner is a fifth of the side (4),
    // and the inner square is inset by 0.8, which leaves 18.4.
    const auto geo = CRVPluginLookAndFeel::getButtonGeometry (30, 30);
    EXPECT_EQ (geo.outer, juce::Rectangle<float> (5.0f, 5.0f, 20.0f, 20.0f));
    EXPECT_FLOAT_EQ (geo.cornerSize, 4.0f);
    EXPECT_NEAR (geo.inner.getX(), 5.8f, 1.0e-5f);
    EXPECT_NEAR (geo.inner.getWidth(), 18.4f, 1.0e-5f);

    struct Case { const char* name; bool on, down; juce::uint8 centreAlpha; };

    // Only an active, unpressed gate shows its centre at full alpha. Pressing it, or being off,
    // dims the centre to 0x4C.
    const Case cases[] = {
        { "active", true, false, 0xFF },
        { "inactive", false, false, 0x4C },
        { "active, pressed", true, true, 0x4C },
        { "inactive, pressed", false, true, 0x4C },
    };

    CRVPluginLookAndFeel lf;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton gate;
        gate.setLookAndFeel (&lf);
        gate.setClickingTogglesState (true);
        gate.setToggleState (c.on, juce::dontSendNotification);
        gate.setSize (30, 30);

        juce::Image image (juce::Image::ARGB, 30, 30, true);
        {
            juce::Graphics g (image);
            // The colour argument is red, yet the centre is expected in palette colours, so the
            // given background colour does not set the fill here.
            lf.drawButtonBackground (g, gate, juce::Colours::red, false, c.down);
        }

        const auto centre = snapshot::over (COMPLIMENTARY_COLOUR.withAlpha (c.centreAlpha), SHADE_COLOUR);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (15, 15), centre, 4)) << image.getPixelAt (15, 15).toDisplayString (true);

        // Outside the rounded square nothing is drawn; the inactive glow is stronger at the edge.
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
        // The corner pixel of a rounded square with corner size 4 is only partly covered.
        EXPECT_EQ (image.getPixelAt (5, 5).getAlpha() < 0xFF, true);

        if (c.centreAlpha != 0xFF)
        {
            EXPECT_GT (image.getPixelAt (23, 15).getGreen(), image.getPixelAt (15, 15).getGreen() + 8);
        }

        gate.setLookAndFeel (nullptr);
    }
}

TEST (PluginLookAndFeel, DisabledLabelTextAtThirtyPercent)
{
    CRVPluginLookAndFeel lf;
    juce::Label label ({}, "8888");
    label.setLookAndFeel (&lf);
    label.setFont (juce::Font (40.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setSize (140, 50);

    const auto enabled = snapshot::render (label);
    label.setEnabled (false);
    const auto disabled = snapshot::render (label);
    snapshot::writePng (enabled, "label-enabled");

    // Find a pixel well inside a glyph (its neighbours opaque too).
    auto opaqueAround = [&] (int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (enabled.getPixelAt (x + dx, y + dy).getAlpha() != 0xFF)
                    return false;
        return true;
    };

    juce::Point<int> inside { -1, -1 };
    // Scans rows 1 to 48 and columns 1 to 138, so the 3 x 3 neighbourhood stays inside the 140 x
    // 50 image. The break ends the row, and the outer condition stops the scan at the first hit.
    for (int y = 1; y < 49 && inside.x < 0; ++y)
        for (int x = 1; x < 139; ++x)
            if (opaqueAround (x, y))
            {
                inside = { x, y };
                break;
            }

    ASSERT_GE (inside.x, 0) << "no text drawn";

    EXPECT_TRUE (snapshot::near (enabled.getPixelAt (inside.x, inside.y), COMPLIMENTARY_COLOUR, 3));
    // 0x4C of 255 is about 30 %. The dimmed text is expected composited over SHADE_COLOUR.
    const auto dimmed = snapshot::over (COMPLIMENTARY_COLOUR.withAlpha ((juce::uint8) 0x4C), SHADE_COLOUR);
    EXPECT_TRUE (snapshot::near (disabled.getPixelAt (inside.x, inside.y), dimmed, 3))
        << disabled.getPixelAt (inside.x, inside.y).toDisplayString (true);

    // Transparent background and outline.
    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0);
    // (70, 1) sits on the top edge above the centred text, where an outline would be drawn.
    EXPECT_EQ (enabled.getPixelAt (70, 1).getAlpha(), 0);

    label.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, ColoursFontsAndComboBox)
{
    CRVPluginLookAndFeel lf;

    struct Case { int id; juce::uint32 argb; };

    // Label text, slider thumb and button colours share 0x156937. The button's on colour is that
    // green at alpha 0x4C, and the label background and text editor outline are fully transparent.
    const Case cases[] = {
        { juce::Label::backgroundColourId, 0x00FFFFFF },
        { juce::Label::textColourId, 0xFF156937 },
        { juce::TextEditor::outlineColourId, 0x00156937 },
        { juce::Slider::backgroundColourId, 0xFF130707 },
        { juce::Slider::rotarySliderOutlineColourId, 0xFF130707 },
        { juce::Slider::thumbColourId, 0xFF156937 },
        { juce::ComboBox::outlineColourId, 0xFFFFFFFF },
        { juce::TextButton::buttonColourId, 0xFF156937 },
        { juce::TextButton::buttonOnColourId, 0x4C156937 },
        { juce::TextButton::textColourOffId, 0xFFFFFFFF },
    };

    // Prints the colour id in hex on failure.
    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    juce::TextButton button;
    // Heights 10 and 40 give the same 12-high regular face, so the button height does not change
    // the font in these cases.
    for (int height : { 10, 40 })
    {
        const auto font = lf.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        EXPECT_FALSE (font.isBold());
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Liberation Serif");
    }

    juce::ComboBox box;
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        // Draws a 40 x 20 box unpressed. Its centre shows RURColour_5 and its corner is cut round.
        lf.drawComboBox (g, 40, 20, false, 0, 0, 40, 20, box);
    }
    EXPECT_TRUE (snapshot::near (image.getPixelAt (20, 10), RURColour_5, 1));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() < 0x4C, true);  // rounded corner
}
