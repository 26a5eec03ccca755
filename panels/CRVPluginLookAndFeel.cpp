/*
 * Draws the plug-in body's controls: rounded shaded buttons, linear sliders with a thick
 * background track, a thinner value track and rounded thumbs, rotary knobs with an outline arc, a
 * value arc, a sheened face and a pointer, and labels with a shadow pass under their text. Each
 * shape's sizes come from a geometry function that takes only sizes and positions, and the draw
 * method only paints what it returns, skipping anything empty. Colours come from the ids set in
 * the constructor or from the shared editor colours, and disabled controls are drawn with a
 * lowered alpha.
 */
#include "panels/CRVPluginLookAndFeel.h"

#include "controls/CRVEditorTables.h"
#include "resources/CRVFonts.h"

namespace
{
// withDisabledAlpha replaces a colour's alpha with this rather than multiplying it, so even a
// half-transparent colour ends at 0.3 when disabled.
constexpr float disabledAlpha = 0.3f;  // gives 0x4C
// The two ends of the diagonal gradient fillSheen lays over thumbs and knob faces: light at the
// top-left, dark at the bottom-right.
const juce::Colour sheenLight = juce::Colours::white.withAlpha ((juce::uint8) 0x4C);
const juce::Colour sheenDark = juce::Colours::black.withAlpha ((juce::uint8) 0x4C);

// Butt ends make track and arc strokes stop exactly at their end points instead of running on by
// half the width.
juce::PathStrokeType stroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}

juce::Colour withDisabledAlpha (juce::Colour c, const juce::Component& comp)
{
    return comp.isEnabled() ? c : c.withAlpha (disabledAlpha);
}

// With rounded false the area is filled as an ellipse and cornerSize is unused; on an empty area
// both gradient points coincide, so callers check for that first.
void fillSheen (juce::Graphics& g, juce::Rectangle<float> area, bool rounded, float cornerSize)
{
    g.setGradientFill (juce::ColourGradient (sheenLight, area.getTopLeft(), sheenDark, area.getBottomRight(), false));

    if (rounded)
        g.fillRoundedRectangle (area, cornerSize);
    else
        g.fillEllipse (area);
}
} // namespace

// The draw methods read these through findColour, so a component's own colour overrides them;
// buttonOnColourId is the fill colour at 30% alpha.
CRVPluginLookAndFeel::CRVPluginLookAndFeel()
    : buttonFont (CRVFonts::createSystemFont ("Times New Roman", 12.0f, juce::Font::plain))
{
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::textColourId, COMPLIMENTARY_COLOUR);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
    setColour (juce::TextEditor::outlineColourId, COMPLIMENTARY_COLOUR.withAlpha ((juce::uint8) 0));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite.withAlpha ((juce::uint8) 0));
    setColour (juce::Slider::backgroundColourId, SHADE_COLOUR);
    setColour (juce::Slider::thumbColourId, COMPLIMENTARY_COLOUR);
    setColour (juce::Slider::trackColourId, COMPLIMENTARY_COLOUR);
    setColour (juce::Slider::rotarySliderFillColourId, COMPLIMENTARY_COLOUR);
    setColour (juce::Slider::rotarySliderOutlineColourId, SHADE_COLOUR);
    setColour (juce::ComboBox::backgroundColourId, SHADE_COLOUR);
    setColour (juce::ComboBox::outlineColourId, SILKSCREEN_COLOUR);
    setColour (juce::ComboBox::arrowColourId, SILKSCREEN_COLOUR);
    setColour (juce::ComboBox::textColourId, SILKSCREEN_COLOUR);
    setColour (juce::TextButton::buttonColourId, COMPLIMENTARY_COLOUR);
    setColour (juce::TextButton::buttonOnColourId, COMPLIMENTARY_COLOUR.withAlpha (0.3f));
    setColour (juce::TextButton::textColourOnId, SILKSCREEN_COLOUR);
    setColour (juce::TextButton::textColourOffId, SILKSCREEN_COLOUR);
}

CRVPluginLookAndFeel::~CRVPluginLookAndFeel() = default;

//==============================================================================
CRVPluginLookAndFeel::ButtonGeometry CRVPluginLookAndFeel::getButtonGeometry (int width, int height)
{
    ButtonGeometry geo;
    // The margin is width / 6 in integer maths, taken off all four sides: a 60 by 30 button gives
    // outer 10, 10, 40 by 10, corners 8 and inner 36.8 by 6.8; at 60 by 20 the outer is empty and
    // nothing is drawn.
    geo.outer = juce::Rectangle<int> (width, height).toFloat().reduced ((float) (width / 6));
    geo.cornerSize = geo.outer.getWidth() / 5.0f;
    geo.inner = geo.outer.reduced (geo.outer.getWidth() / 25.0f);
    return geo;
}

void CRVPluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool, bool shouldDrawButtonAsDown)
{
    // The full colour only for a toggled-on button not being pressed; an off or pressed button
    // gets the 30% variant.
    const auto colourId = (button.getToggleState() && ! shouldDrawButtonAsDown) ? juce::TextButton::buttonColourId
                                                                                 : juce::TextButton::buttonOnColourId;
    const auto colour = button.findColour (colourId);
    const auto geo = getButtonGeometry (button.getWidth(), button.getHeight());

    // Nothing to draw, and a gradient between two equal points would be degenerate.
    if (geo.outer.isEmpty())
        return;

    // A SHADE_COLOUR backing, then a radial gradient from the centre out to the corner at 60%
    // alpha over the inner square, leaving a shaded rim of width / 25.
    g.setColour (SHADE_COLOUR);
    g.fillRoundedRectangle (geo.outer, geo.cornerSize);

    g.setGradientFill (juce::ColourGradient (colour, geo.outer.getCentre(),
                                             colour.withAlpha (0.6f), geo.outer.getBottomRight(), true));
    g.fillRoundedRectangle (geo.inner, geo.cornerSize);
}

juce::Font CRVPluginLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return buttonFont;
}

void CRVPluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    // A fixed colour, ignoring the box's own colour ids; no outline or arrow is drawn here.
    g.setColour (RURColour_5);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
}

//==============================================================================
void CRVPluginLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // When not editing, the text goes down twice at the same place, first in SHADE_COLOUR, so a
    // translucent or disabled text colour shows a darker shade beneath; too long a text ends in an
    // ellipsis.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.3f;
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();

        g.setFont (font);
        g.setColour (SHADE_COLOUR);
        g.drawText (label.getText(), textArea, label.getJustificationType(), true);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.drawText (label.getText(), textArea, label.getJustificationType(), true);

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

// The label's own border, unchanged, so drawLabel's text area is exactly that inset.
juce::BorderSize<int> CRVPluginLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    return label.getBorderSize();
}

//==============================================================================
float CRVPluginLookAndFeel::getTrackWidth (int parentWidth, int parentHeight)
{
    // The division is integer before scaling: a 100 by 50 parent gives 50 / 6 = 8, so 4.8; a
    // parent under 6 pixels on either side gives 0.
    return 0.6f * (float) (juce::jmin (parentWidth, parentHeight) / 6);
}

CRVPluginLookAndFeel::ThumbGeometry CRVPluginLookAndFeel::getThumbGeometry (float p, float q, float trackWidth, int orientation)
{
    // p lies along the track and q across it; orientation 0 gives an upright s by 2s thumb at (p,
    // q), otherwise 2s by s at (q, p). A track 4.8 wide gives s 8.64, a 8.64 by 17.28 thumb and an
    // inner inset of 0.69.
    const float s = 1.8f * trackWidth;

    ThumbGeometry geo;
    geo.outer = orientation == 0 ? juce::Rectangle<float> (s, 2.0f * s).withCentre ({ p, q })
                                 : juce::Rectangle<float> (2.0f * s, s).withCentre ({ q, p });
    geo.cornerSize = geo.outer.getWidth() / 5.0f;
    geo.inner = geo.outer.reduced (2.0f * s / 25.0f);
    return geo;
}

void CRVPluginLookAndFeel::drawLinearThumb (juce::Graphics& g, float p, float q, float trackWidth, int orientation)
{
    const auto geo = getThumbGeometry (p, q, trackWidth, orientation);

    if (geo.outer.isEmpty())
        return;

    // Each colour pair fills the same shape twice, PRIMARY under SECONDARY; the square-cornered
    // inner fill then covers the sheen, leaving it as a rim only.
    g.setColour (PRIMARY_COLOUR);
    g.fillRoundedRectangle (geo.outer, geo.cornerSize);
    g.setColour (SECONDARY_COLOUR);
    g.fillRoundedRectangle (geo.outer, geo.cornerSize);
    fillSheen (g, geo.outer, true, geo.cornerSize);

    g.setColour (PRIMARY_COLOUR);
    g.fillRect (geo.inner);
    g.setColour (SECONDARY_COLOUR);
    g.fillRect (geo.inner);
}

void CRVPluginLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    // A bar fills from the left edge to the position when horizontal, or from the position down to
    // the bottom when vertical, half a pixel in across; it has no thumb.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                                          : juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));
        return;
    }

    const bool horizontal = slider.isHorizontal();
    const bool twoValues = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    const bool threeValues = style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;

    // The track follows the size of the control that holds the slider.
    const float trackWidth = getTrackWidth (slider.getParentWidth(), slider.getParentHeight());

    // Vertical tracks run upward, so their start is the bottom edge.
    const juce::Point<float> trackStart = horizontal ? juce::Point<float> (fx, fy + fh * 0.5f)
                                                     : juce::Point<float> (fx + fw * 0.5f, fy + fh);
    const juce::Point<float> trackEnd = horizontal ? juce::Point<float> (fx + fw, fy + fh * 0.5f)
                                                   : juce::Point<float> (fx + fw * 0.5f, fy);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (trackStart);
    backgroundTrack.lineTo (trackEnd);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundTrack, stroke (trackWidth));

    juce::Point<float> minPoint, maxPoint;

    if (twoValues || threeValues)
    {
        // Without the x and y offsets, as the framework places the track area at the origin.
        minPoint = horizontal ? juce::Point<float> (minSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, minSliderPos);
        maxPoint = horizontal ? juce::Point<float> (maxSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, maxSliderPos);

        // With three values the value track runs from the minimum to the middle value rather than
        // the maximum.
        if (threeValues)
            maxPoint = horizontal ? juce::Point<float> (sliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, sliderPos);
    }
    else
    {
        // A single value fills from the track's start to the thumb.
        minPoint = trackStart;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (maxPoint);
    // The value track is half the background track's width.
    g.setColour (withDisabledAlpha (slider.findColour (juce::Slider::trackColourId), slider));
    g.strokePath (valueTrack, stroke (trackWidth * 0.5f));

    const int orientation = horizontal ? 0 : 1;
    // The thumbs' cross-axis centre keeps the x and y offsets.
    const float centre = horizontal ? fy + fh * 0.5f : juce::jmax (0.0f, fx + fw * 0.5f);

    // A single value draws one thumb, two values draw the minimum and maximum thumbs, three values
    // draw all three.
    if (! twoValues)
        drawLinearThumb (g, sliderPos, centre, trackWidth, orientation);

    if (twoValues || threeValues)
    {
        drawLinearThumb (g, minSliderPos, centre, trackWidth, orientation);
        drawLinearThumb (g, maxSliderPos, centre, trackWidth, orientation);
    }
}

//==============================================================================
CRVPluginLookAndFeel::KnobGeometry CRVPluginLookAndFeel::getKnobGeometry (int x, int y, int width, int height)
{
    KnobGeometry geo;
    // A 60 by 60 area at the origin gives margin 10, bounds 10, 10, 40 by 40, radius 20, line
    // width 5, arc radius 17.5 (the stroke's middle, so its outer edge meets the radius) and face
    // radius 15, just inside the arc.
    geo.margin = (float) (width / 6);
    geo.bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (geo.margin);
    geo.centre = geo.bounds.getCentre();
    geo.radius = juce::jmin (geo.bounds.getWidth(), geo.bounds.getHeight()) / 2.0f;
    geo.lineWidth = geo.margin / 2.0f;
    geo.arcRadius = geo.radius - geo.lineWidth / 2.0f;
    geo.faceRadius = geo.arcRadius - geo.lineWidth / 2.0f;
    return geo;
}

void CRVPluginLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                             juce::Slider& slider)
{
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto geo = getKnobGeometry (x, y, width, height);

    // An area much flatter than it is wide leaves no room for the face: the radii would go negative.
    if (geo.faceRadius <= 0.0f)
        return;

    const auto c = geo.centre;
    const float L = geo.lineWidth;
    const float A = geo.arcRadius;
    // A linear blend: proportion 0.5 lands halfway between the start and end angles.
    const float toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    juce::Path outlineArc;
    outlineArc.addCentredArc (c.x, c.y, A, A, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (outlineArc, stroke (L));

    // A symmetric knob's value arc starts at two pi, the top of the dial in angles measured
    // clockwise from twelve o'clock, and grows to either side from there.
    const bool symmetric = (bool) slider.getProperties().getWithDefault (IS_SYMMETRIC_PROPERTY, false);
    juce::Path valueArc;
    valueArc.addCentredArc (c.x, c.y, A, A, 0.0f,
                            symmetric ? juce::MathConstants<float>::twoPi : rotaryStartAngle, toAngle, true);
    g.setColour (withDisabledAlpha (fill, slider));
    g.strokePath (valueArc, stroke (L / 2.0f));

    const float r1 = geo.faceRadius;
    const auto s1 = juce::Rectangle<float> (2.0f * r1, 2.0f * r1).withCentre (c);
    // The face is inset from the face radius by a twenty-fifth of the outline arc's bounding
    // width, which depends on how far round the arc goes.
    const float k = outlineArc.getBounds().getWidth() / 25.0f;
    const auto e1 = s1.reduced (k);

    g.setColour (SECONDARY_COLOUR);
    // SECONDARY face, then the sheen, then a smaller disc, PRIMARY under SECONDARY, covers the
    // middle, so the sheen shows only as a ring k2 wide.
    g.fillEllipse (e1);

    // An empty face would give a gradient between two equal points.
    if (! e1.isEmpty())
        fillSheen (g, e1, false, 0.0f);

    const float k2 = e1.getWidth() / 25.0f;
    const auto e2 = e1.reduced (k2);
    g.setColour (PRIMARY_COLOUR);
    g.fillEllipse (e2);
    g.setColour (SECONDARY_COLOUR);
    g.fillEllipse (e2);

    // Sine for x and minus cosine for y put angle 0 straight up and turn clockwise, matching the
    // arcs.
    const auto pointAt = [&] (float r) { return juce::Point<float> (c.x + r * std::sin (toAngle), c.y - r * std::cos (toAngle)); };
    // From two line widths inside the face's radius out to the inner disc's edge: with radius 15
    // and line width 5, from 5 to about 14.
    const juce::Line<float> pointer (pointAt (r1 - 2.0f * L), pointAt (r1 - k2));

    g.setColour (SHADE_COLOUR);
    // A wide shade line under a thumb-coloured one of half its width gives the pointer a dark
    // edge.
    g.drawLine (pointer, L / 1.5f);
    g.setColour (withDisabledAlpha (slider.findColour (juce::Slider::thumbColourId), slider));
    g.drawLine (pointer, (L / 2.0f) / 1.5f);
}
