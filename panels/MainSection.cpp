/*
 * Lays out and draws the main section: a tone knob on parameter row toneRow, a two-thumb band
 * control over parameters 5 to 8, and a logo. Two static functions work from sizes alone,
 * computeLayout for the three child areas and computeToneScale for the knob's five marks, and
 * resized and paint apply their results. resized needs the width of the grandparent (the main
 * panel), so it does nothing until the section sits two levels deep, and parentHierarchyChanged
 * reruns it when that changes. The band slider is skewed so 1000 Hz is its midpoint.
 */
#include "panels/MainSection.h"

#include "controls/CRVEditorTables.h"
#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVLogo.h"
#include "processor/CRVParameterTables.h"
#include "resources/CRVFonts.h"

namespace
{
// The same row indexes the knob's parameter and the snap-value and choice-name tables the scale
// reads.
constexpr int toneRow = 4;
} // namespace

MainSection::MainSection (CRVHissGardenAudioProcessor* processorToUse)
    : CRVPanelBase (processorToUse),
      scaleFont (CRVFonts::createRobotoMediumFont())
{
    setTitle ("MAIN");

    toneKnob = std::make_unique<CRVParameterSlider> (processorToUse, toneRow, true, true);
    bandControl = std::make_unique<CRVParameterDoubleSlider> (processorToUse, 5, 6, 7, 8);
    logo = std::make_unique<CRVLogo>();

    addAndMakeVisible (*toneKnob);
    addAndMakeVisible (*bandControl);
    addAndMakeVisible (*logo);

    bandControl->bandSlider->setSkewFactorFromMidPoint (1000.0);
}

MainSection::~MainSection()
{
    logo.reset();
    bandControl.reset();
    toneKnob.reset();
}

MainSection::ToneScale MainSection::computeToneScale (juce::Point<int> knobPosition, int sliderWidth,
                                                      float rotaryStartAngle, float rotaryEndAngle)
{
    // Example with a 120-wide slider: u = 20 and h = 60, the centre is 60, 60 from the knob's
    // position, and innerRadius = (int) (60 - 16.67) = 43. Ticks are 2.4 thick and the font is
    // 13.33 high.
    const auto w = sliderWidth;
    const auto u = w / 6;
    const auto h = w / 2;
    const auto cx = (float) (knobPosition.x + h);
    const auto cy = (float) (knobPosition.y + h);

    const auto pointAt = [cx, cy] (float radius, float angle)
    {
        // Angles run clockwise from twelve o'clock: sin gives x, and minus cos gives y, because
        // screen y grows downward.
        return juce::Point<float> (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
    };

    const auto& values = CRVParameterSnapValues[toneRow];
    const auto& names = CRVParameterChoices[toneRow];
    const auto uf = (float) u;
    const auto wf = (float) w * 0.5f;
    const auto innerRadius = (float) (int) (h - u / 1.2);

    ToneScale scale;
    scale.tickThickness = (float) h / 25.0f;
    scale.fontHeight = (float) (u / 1.5);

    for (int k = 0; k < 5; ++k)
    {
        auto& mark = scale.marks[(size_t) k];
        // Marks are spread by where each snap value lies between the first and last, so unevenly
        // spaced values give unevenly spaced marks; evenly spaced values would split the arc into
        // quarters.
        const auto angle = rotaryStartAngle
                         + (values[k] - values[0]) / (values[4] - values[0]) * (rotaryEndAngle - rotaryStartAngle);

        const juce::Line<float> fullTick (pointAt (innerRadius, angle), pointAt ((float) h, angle));
        // A tick runs from innerRadius to the rim and is shortened at the rim by u / 4, capped at
        // its own length. With the example above, 17 long becomes 12.
        mark.tick = fullTick.withShortenedEnd (juce::jmin (fullTick.getLength(), uf * 0.25f));
        mark.anchor = pointAt ((float) h, angle);

        const auto name = names[k].toUpperCase();
        const auto ax = mark.anchor.x;
        const auto ay = mark.anchor.y;

        // Labels sit just outside the rim. The first two are right-justified to the anchor's left,
        // with a trailing space as padding. The middle one is centred on the anchor, above it. The
        // last two are left-justified to its right. The two end labels are raised a further sixth
        // of u.
        switch (k)
        {
            case 0:  mark.text = name + " "; mark.textBox = { ax - wf, ay - uf / 6.0f - uf / 2.0f, wf, uf }; mark.justification = juce::Justification::centredRight; break;
            case 1:  mark.text = name + " "; mark.textBox = { ax - wf, ay - uf / 2.0f, wf, uf };               mark.justification = juce::Justification::centredRight; break;
            case 2:  mark.text = name;       mark.textBox = { ax - wf, ay - uf, (float) w, uf };               mark.justification = juce::Justification::centred;      break;
            case 3:  mark.text = " " + name; mark.textBox = { ax, ay - uf / 2.0f, (float) w, uf };               mark.justification = juce::Justification::centredLeft;  break;
            default: mark.text = " " + name; mark.textBox = { ax, ay - uf / 6.0f - uf / 2.0f, (float) w, uf };   mark.justification = juce::Justification::centredLeft;  break;
        }
    }

    return scale;
}

void MainSection::paint (juce::Graphics& g)
{
    CRVPanelBase::paint (g);

    g.setColour (SHADE_COLOUR);
    g.drawRect (getLocalBounds().toFloat(), 1.5f);

    // The scale is recomputed on every paint from the knob's current position and width, so it
    // follows each resize with nothing cached.
    const auto& slider = *toneKnob->slider;
    const auto rotary = slider.getRotaryParameters();
    const auto scale = computeToneScale (toneKnob->getPosition(), slider.getWidth(),
                                         rotary.startAngleRadians, rotary.endAngleRadians);

    g.setColour (SHADE_COLOUR.darker (0.4f));
    g.setFont (scaleFont.withHeight (scale.fontHeight));

    // All ticks are drawn before any label, so text lies over the lines.
    for (const auto& mark : scale.marks)
        g.drawLine (mark.tick, scale.tickThickness);

    for (const auto& mark : scale.marks)
        g.drawText (mark.text, mark.textBox, mark.justification, false);
}

MainSection::Layout MainSection::computeLayout (int width, int height, int mainPanelWidth,
                                                int pluginPanelX, int pluginPanelWidth)
{
    // Example: 400 by 200, main panel 500, plug-in panel at x 0 and 500 wide. m = 10, a = 105,
    // inner area 380 by 180. Band is {19, 140, 361, 50}. Tone is {36, 45, 52, 60}. Logo is {135,
    // 19, 211, 100}.
    const auto m = mainPanelWidth / 50;
    const auto a = mainPanelWidth / 100 + height / 2;
    // Clamped at zero, so a section smaller than its margins gives empty areas rather than
    // negative sizes.
    const auto innerW = juce::jmax (0, width - 2 * m);
    const auto innerH = juce::jmax (0, height - 2 * m);

    Layout layout;

    // The band sits along the bottom of the inner area, 95% of its width and centred.
    const auto bandH = juce::jmin (innerH, (int) ((float) (a / 2 + a / 12) / 1.2f));
    const auto bandW = (int) (innerW * 0.95);
    layout.band = { m + (innerW - bandW) / 2, m + innerH - bandH, bandW, bandH };

    const auto rest = innerH - bandH;
    const auto c = juce::jmin (a, innerW);
    const auto s = (int) ((float) a * 0.5f);
    // The tone box is centred in a left column c wide within the space above the band, and is a
    // sixth taller than wide.
    layout.tone = { m + (c - s) / 2, m + (rest - (s + s / 6)) / 2, s, s + s / 6 };

    const auto lw = (int) ((float) (innerW - c) / 1.3f);
    const auto lh = (int) ((float) rest / 1.3f);
    // The logo is centred at 0.96 of the plug-in panel's horizontal middle and at 1.55 times the
    // tone box's top.
    const auto centreX = (int) (0.96f * (float) (pluginPanelX + pluginPanelWidth / 2));
    const auto centreY = (int) (1.55f * (float) layout.tone.getY());
    layout.logo = { centreX - lw / 2, centreY - lh / 2, lw, lh };

    return layout;
}

void MainSection::resized()
{
    // The margins follow the main panel's width: until this section sits in the editor's tree
    // there is no such width (and asking for one would go to the display).
    auto* pluginPanel = getParentComponent();
    auto* mainPanel = pluginPanel != nullptr ? pluginPanel->getParentComponent() : nullptr;

    if (mainPanel == nullptr)
        return;

    const auto layout = computeLayout (getWidth(), getHeight(), mainPanel->getWidth(),
                                       pluginPanel->getX(), pluginPanel->getWidth());

    bandControl->setBounds (layout.band);
    toneKnob->setBounds (layout.tone);
    logo->setBounds (layout.logo);
}

void MainSection::parentHierarchyChanged()
{
    // The first resize can come before the section has a grandparent, leaving children unplaced;
    // this places them once it is attached.
    resized();
}
