/*
 * Builds the whole editor at its default and largest sizes and pins the body's layout: MAIN on the
 * left, the titled MASTER section panel on the right, and every control's bounds inside them. It
 * then probes the rendered pixels. Further tests check that each host parameter has a control and
 * how the envelope box is painted. Others check that both sections' pure layout functions clamp
 * degenerate sizes. The last ones compare the Tone knob's scale geometry with the angles the
 * rotary slider actually points to.
 */
#include "controls/CRVEditorTables.h"
#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"
#include "controls/CRVParameterToggleButton.h"
#include "controls/CRVVUMeter.h"
#include "panels/CRVLogo.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVSectionHeader.h"
#include "panels/CRVSectionPanel.h"
#include "panels/MainSection.h"
#include "panels/MasterSection.h"
#include "panels/PluginEditor.h"
#include "processor/CRVParameterTables.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SnapshotSupport.h"
#include "support/ComponentSearch.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using R = juce::Rectangle<int>;

/** An editor as a host opens it, at a given size. */
struct EditorAtSize
{
    // The initialiser uses the processor, which works because the processor member is declared
    // first and so is built first.
    EditorAtSize (int width, int height)
        : editor (dynamic_cast<CRVHissGardenAudioProcessorEditor*> (processor.createEditorIfNeeded()))
    {
        editor->setSize (width, height);
        body = findComponent<CRVPluginPanel> (*editor);
    }

    // Tells the processor its editor is going before deleting it, as a host does.
    ~EditorAtSize()
    {
        processor.editorBeingDeleted (editor);
        delete editor;
    }

    CRVHissGardenAudioProcessor processor;
    CRVHissGardenAudioProcessorEditor* editor;
    CRVPluginPanel* body = nullptr;
};

// Screen y grows downward, so atan2 (dx, -dy) measures clockwise from straight up. A start point
// right of the centre gives pi / 2, and one left of it gives -pi / 2, which is moved to 3 pi / 2.
float angleOf (const juce::Line<float>& tick, juce::Point<float> centre)
{
    // Clockwise from 12 o'clock, in 0 .. 2 pi.
    auto angle = std::atan2 (tick.getStartX() - centre.x, centre.y - tick.getStartY());
    return angle < 0.0f ? angle + juce::MathConstants<float>::twoPi : angle;
}

/** The smaller angle between two directions. */
float angularDistance (float a, float b)
{
    // Wraps away any whole number of turns: a = 2.8 pi against b = 0.8 pi gives d = 0, and 0.1
    // against 2 pi - 0.1 gives 0.2.
    const auto d = std::fmod (std::abs (a - b), juce::MathConstants<float>::twoPi);
    return std::min (d, juce::MathConstants<float>::twoPi - d);
}
} // namespace

TEST (Sections, LayoutInsideTheEditorAtTheDefaultAndLargestSizes)
{
    struct Case
    {
        int editorW, editorH;
        R main, sectionPanel, header, master;
        R band, tone, logo;
        R meter, envelopeBox, envelopeLabel, attack, release, gate, level;
        float labelFont;
    };

    // Main and section panel are relative to the body, header and master to the section panel, and
    // the rest to their own section. Widths 359 + 141 and 534 + 200 fill the editor's width. The
    // larger logo is written as a centre (352, 134) less half its size, rounded down.
    const Case cases[] = {
        { 500, 346, { 0, 0, 359, 273 }, { 359, 0, 141, 273 }, { 0, 0, 141, 30 }, { 0, 30, 141, 243 },
          { 18, 196, 322, 67 }, { 45, 62, 70, 81 }, { 164, 25, 152, 143 },
          { 136, 0, 5, 243 }, { 10, 137, 116, 96 }, { 10, 137, 116, 30 }, { 13, 167, 52, 60 }, { 71, 167, 52, 60 },
          { 39, 10, 58, 38 }, { 33, 52, 69, 80 }, 15.0f },
        { 734, 480, { 0, 0, 534, 387 }, { 534, 0, 200, 387 }, { 0, 0, 200, 43 }, { 0, 43, 200, 344 },
          { 27, 277, 480, 96 }, { 64, 87, 100, 116 }, { 352 - 117, 134 - 101, 235, 202 },
          { 193, 0, 7, 344 }, { 14, 193, 165, 137 }, { 14, 193, 165, 43 }, { 19, 236, 72, 84 }, { 101, 236, 72, 84 },
          { 55, 14, 82, 54 }, { 47, 73, 98, 114 }, 21.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.editorW) + "x" + juce::String (c.editorH));
        EditorAtSize e (c.editorW, c.editorH);
        ASSERT_NE (e.body, nullptr);

        auto& main = e.body->getMainSection();
        auto& master = e.body->getMasterSection();

        EXPECT_EQ (main.getBounds(), c.main);
        EXPECT_EQ (e.body->getSectionPanel().getBounds(), c.sectionPanel);
        EXPECT_EQ (e.body->getSectionPanel().getHeader().getBounds(), c.header);
        EXPECT_EQ (master.getBounds(), c.master);

        EXPECT_EQ (main.getBandControl().getBounds(), c.band);
        EXPECT_EQ (main.getToneKnob().getBounds(), c.tone);
        EXPECT_EQ (main.getLogo().getBounds(), c.logo);

        EXPECT_EQ (master.getLevelMeter().getBounds(), c.meter);
        EXPECT_EQ (master.getEnvelopeBox(), c.envelopeBox);
        EXPECT_EQ (master.getEnvelopeLabel().getBounds(), c.envelopeLabel);
        EXPECT_FLOAT_EQ (master.getEnvelopeLabel().getFont().getHeight(), c.labelFont);
        EXPECT_EQ (master.getAttackKnob().getBounds(), c.attack);
        EXPECT_EQ (master.getReleaseKnob().getBounds(), c.release);
        EXPECT_EQ (master.getGateToggle().getBounds(), c.gate);
        EXPECT_EQ (master.getLevelKnob().getBounds(), c.level);

        // Each control must at least be set visible; isShowing alone would need the editor on a
        // desktop window.
        const juce::Component* controls[] = { &main.getToneKnob(), &main.getBandControl(), &main.getLogo(),
                                               &master.getGateToggle(), &master.getLevelKnob(), &master.getAttackKnob(),
                                               &master.getReleaseKnob(), &master.getLevelMeter(), &master.getEnvelopeLabel() };
        for (auto* control : controls)
            EXPECT_TRUE (control->isShowing() || control->isVisible()) << control->getName();

        const auto image = snapshot::render (*e.body);
        snapshot::writePng (image, "body-" + juce::String (c.editorW) + "x" + juce::String (c.editorH));

        // The MASTER title bar and the meter strip are painted where they stand.
        const auto headerPixel = c.sectionPanel.getPosition() + juce::Point<int> (4, c.header.getHeight() / 2);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (headerPixel.x, headerPixel.y), SECONDARY_COLOUR));
        const auto meterPixel = c.sectionPanel.getPosition() + c.master.getPosition() + c.meter.getCentre();
        EXPECT_LT (image.getPixelAt (meterPixel.x, meterPixel.y).getBrightness(), 0.3f);
    }
}

TEST (Sections, EveryHostParameterHasAControlInTheBody)
{
    EditorAtSize e (500, 346);
    std::set<int> rows;

    // Collects the row index each registered control carries. The set collapses duplicates, so a
    // row with two controls counts once, and only a missing or stray row fails.
    for (auto* control : e.processor.controllerManager->parameterControls)
        rows.insert ((int) control->getProperties()[INDEX_PROPERTY]);

    EXPECT_EQ (rows, (std::set<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    auto& main = e.body->getMainSection();
    EXPECT_EQ (main.getTitle(), "MAIN");
    EXPECT_TRUE (main.getName().isEmpty());
    EXPECT_EQ (e.body->getMasterSection().getTitle(), "MASTER");
    EXPECT_EQ (e.body->getSectionPanel().getHeader().getTitleLabel().getText(), "MASTER");

    // 1000 Hz sits at the middle of the band's travel.
    EXPECT_NEAR (main.getBandControl().bandSlider->valueToProportionOfLength (1000.0), 0.5, 1.0e-9);

    // The body's look-and-feel reaches every control, the section header keeps its own.
    auto* bodyLookAndFeel = &e.body->getLookAndFeel();
    EXPECT_EQ (&main.getToneKnob().slider->getLookAndFeel(), bodyLookAndFeel);
    EXPECT_EQ (&e.body->getMasterSection().getEnvelopeLabel().getLookAndFeel(), bodyLookAndFeel);
    EXPECT_NE (&e.body->getSectionPanel().getHeader().getLookAndFeel(), bodyLookAndFeel);
}

TEST (Sections, EnvelopeBoxAndLabel)
{
    EditorAtSize e (500, 346);
    auto& master = e.body->getMasterSection();
    auto& label = master.getEnvelopeLabel();

    EXPECT_EQ (label.getName(), "ENVELOPE HEADER");
    EXPECT_EQ (label.getText(), "ENVELOPE");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), PRIMARY_COLOUR);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());

    // The box is the only thing the section paints itself: black at alpha 0x40, nothing outside.
    const auto image = snapshot::render (master);
    // (12, 230) lies inside the box, which spans x 10..125 and y 137..232 at this size. (5, 100)
    // is clear of the box and of every control.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (12, 230), juce::Colour (0x40000000)));
    EXPECT_EQ (image.getPixelAt (5, 100).getAlpha(), 0);
}

TEST (Sections, MainLayoutClampsNarrowAndShortSections)
{
    // Narrower than its left column: the Tone knob keeps its size, the logo gets no width.
    const auto narrow = MainSection::computeLayout (100, 273, 500, 0, 500);
    EXPECT_EQ (narrow.tone.getWidth(), 70);
    EXPECT_EQ (narrow.tone.getHeight(), 81);
    EXPECT_EQ (narrow.logo.getWidth(), 0);

    // Zero, tiny and very short sizes must give no negative width or height to any of the three
    // rectangles.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (10, 10), juce::Point<int> (359, 15) })
    {
        const auto layout = MainSection::computeLayout (size.x, size.y, 500, 0, 500);
        for (const auto& r : { layout.band, layout.tone, layout.logo })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
}

TEST (Sections, MasterLayoutClampsShortSections)
{
    for (const int height : { 0, 20, 50, 80, 130 })
    {
        SCOPED_TRACE (height);
        const auto layout = MasterSection::computeLayout (141, height, 500, 30);

        // The label never outgrows the box that holds it, even at height 0.
        EXPECT_LE (layout.envelopeLabel.getHeight(), layout.envelopeBox.getHeight());
        for (const auto& r : { layout.meter, layout.envelopeBox, layout.envelopeLabel, layout.attack,
                               layout.release, layout.gate, layout.level })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }

        // No room under the label (and the two e-margins): the envelope knobs get no height.
        if (layout.envelopeBox.getHeight() <= 30 + 2 * (30 / 8))
        {
            // With integer division 30 / 8 is 3, so any box of 36 pixels or less must leave both
            // envelope knobs 0 high.
            EXPECT_EQ (layout.attack.getHeight(), 0);
            EXPECT_EQ (layout.release.getHeight(), 0);
        }
    }

    // A section narrower than the meter's width: the meter takes it all.
    const auto thin = MasterSection::computeLayout (3, 243, 500, 30);
    EXPECT_EQ (thin.meter, R (0, 0, 3, 243));
    EXPECT_EQ (thin.envelopeBox.getWidth(), 0);
}

TEST (ToneScale, GeometryAtTheDefaultSize)
{
    const auto pi = juce::MathConstants<float>::pi;
    // The knob is at (45, 62) and 70 wide, as in the default layout, so its centre is (45 + 35, 62
    // + 35) = (80, 97). The sweep runs from 1.2 pi to 2.8 pi, passing 12 o'clock.
    const auto scale = MainSection::computeToneScale ({ 45, 62 }, 70, 1.2f * pi, 2.8f * pi);
    const juce::Point<float> centre (80.0f, 97.0f);

    EXPECT_FLOAT_EQ (scale.tickThickness, 1.4f);
    EXPECT_NEAR (scale.fontHeight, 11.0f / 1.5f, 1.0e-5f);

    const char* texts[] = { "RED ", "PINK ", "WHITE", " BLUE", " VIOLET" };

    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE (k);
        const auto& mark = scale.marks[(size_t) k];

        // Every tick runs radially from 25 to 32.25 pixels out, and its text anchor sits at 35.
        EXPECT_NEAR (centre.getDistanceFrom (mark.tick.getStart()), 25.0f, 1.0e-3f);
        EXPECT_NEAR (centre.getDistanceFrom (mark.tick.getEnd()), 32.25f, 1.0e-3f);
        EXPECT_NEAR (centre.getDistanceFrom (mark.anchor), 35.0f, 1.0e-3f);

        // Marks are spaced by 0.4 pi: k = 0 at 1.2 pi (lower left), k = 2 at 2 pi (straight up,
        // WHITE) and k = 4 at 2.8 pi, which angleOf reports as 0.8 pi (lower right).
        EXPECT_NEAR (angularDistance (angleOf (mark.tick, centre), 1.2f * pi + 0.4f * pi * (float) k), 0.0f, 1.0e-4f);

        EXPECT_EQ (mark.text, texts[k]);
        // The box height is the unit u = 11, while the font height is u / 1.5, about 7.33.
        EXPECT_FLOAT_EQ (mark.textBox.getHeight(), 11.0f);
    }

    // Left-hand names end at their ticks, right-hand names start there, WHITE sits centred above.
    const auto& m = scale.marks;
    EXPECT_FLOAT_EQ (m[0].textBox.getRight(), m[0].anchor.x);
    EXPECT_FLOAT_EQ (m[1].textBox.getRight(), m[1].anchor.x);
    EXPECT_FLOAT_EQ (m[3].textBox.getX(), m[3].anchor.x);
    EXPECT_FLOAT_EQ (m[4].textBox.getX(), m[4].anchor.x);
    EXPECT_NEAR (m[2].textBox.getCentreX(), m[2].anchor.x, 1.0e-4f);
    EXPECT_NEAR (m[2].textBox.getBottom(), m[2].anchor.y, 1.0e-4f);
    EXPECT_EQ (m[0].justification, juce::Justification::centredRight);
    EXPECT_EQ (m[4].justification, juce::Justification::centredLeft);

    // The lowest two names are raised by u / 6.
    EXPECT_NEAR (m[0].textBox.getCentreY(), m[0].anchor.y - 11.0f / 6.0f, 1.0e-4f);
    EXPECT_NEAR (m[1].textBox.getCentreY(), m[1].anchor.y, 1.0e-4f);
    EXPECT_NEAR (m[4].textBox.getCentreY(), m[4].anchor.y - 11.0f / 6.0f, 1.0e-4f);
}

TEST (ToneScale, TicksStandWhereTheKnobPointsForEachValue)
{
    EditorAtSize e (734, 480);
    auto& knob = e.body->getMainSection().getToneKnob();
    auto& slider = *knob.slider;
    const auto rotary = slider.getRotaryParameters();

    EXPECT_EQ (slider.getWidth(), 100);
    const auto scale = MainSection::computeToneScale (knob.getPosition(), slider.getWidth(),
                                                      rotary.startAngleRadians, rotary.endAngleRadians);
    // At 734 x 480 the slider is 100 wide, so its centre is the knob's position plus (50, 50).
    const auto centre = (knob.getPosition() + juce::Point<int> (50, 50)).toFloat();

    for (int k = 0; k < 5; ++k)
    {
        // For each of the five snap values of row 4, the pointer angle is worked out as a rotary
        // slider maps a value: the start angle plus its proportion of the travel times the sweep.
        const auto value = CRVParameterSnapValues[4][k];
        const auto pointer = rotary.startAngleRadians
                           + (float) slider.valueToProportionOfLength (value) * (rotary.endAngleRadians - rotary.startAngleRadians);
        EXPECT_NEAR (angularDistance (angleOf (scale.marks[(size_t) k].tick, centre), pointer), 0.0f, 1.0e-3f)
            << "value " << value;
    }
}
