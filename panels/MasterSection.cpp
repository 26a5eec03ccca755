/*
 * Builds the master section's gate toggle, three parameter knobs, level meter and ENVELOPE label,
 * and places them from computeLayout. Sizes come from the plug-in panel two levels up and from the
 * height of the section panel's first child, so resized does nothing until the section sits in
 * that hierarchy. parentHierarchyChanged reruns resized whenever the hierarchy changes. paint
 * draws only the translucent envelope box that the last layout stored.
 */
#include "panels/MasterSection.h"

#include "controls/CRVEditorTables.h"
#include "controls/CRVParameterSlider.h"
#include "controls/CRVParameterToggleButton.h"
#include "controls/CRVVUMeter.h"

MasterSection::MasterSection (CRVHissGardenAudioProcessor* processorToUse)
    : CRVPanelBase (processorToUse)
{
    setTitle ("MASTER");

    gateToggle = std::make_unique<CRVParameterToggleButton> (processorToUse, 0);
    levelKnob = std::make_unique<CRVParameterSlider> (processorToUse, 1, false, false);
    attackKnob = std::make_unique<CRVParameterSlider> (processorToUse, 2, false, false);
    releaseKnob = std::make_unique<CRVParameterSlider> (processorToUse, 3, false, false);
    levelMeter = std::make_unique<CRVVUMeter> (processorToUse);

    envelopeLabel = std::make_unique<juce::Label> ("ENVELOPE HEADER", "ENVELOPE");
    envelopeLabel->setEditable (false, false, false);
    envelopeLabel->setColour (juce::Label::textColourId, PRIMARY_COLOUR);
    envelopeLabel->setJustificationType (juce::Justification::centred);

    addAndMakeVisible (*gateToggle);
    addAndMakeVisible (*levelKnob);
    addAndMakeVisible (*attackKnob);
    addAndMakeVisible (*releaseKnob);
    addAndMakeVisible (*levelMeter);
    addAndMakeVisible (*envelopeLabel);
}

MasterSection::~MasterSection()
{
    // Children are released in the reverse of their creation order.
    envelopeLabel.reset();
    levelMeter.reset();
    releaseKnob.reset();
    attackKnob.reset();
    levelKnob.reset();
    gateToggle.reset();
}

void MasterSection::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    // The corner radius is one fifteenth of the box width, which equals the layout's
    // envelopeCornerSize because the box is innerW wide.
    g.fillRoundedRectangle (envelopeBox.toFloat(), (float) (envelopeBox.getWidth() / 15));
}

// Worked through for width 120, height 200, panel 500 and header 16: meter {115,0,5,200}, m 10,
// inner area 95 x 180, k 47, e 2. The envelope box is {10,120,95,70}, attack is {12,136,43,50},
// release is shifted 47 right to x 59, gate is {34,10,47,31} and level is {29,48,56,65}.
MasterSection::Layout MasterSection::computeLayout (int width, int height, int pluginPanelWidth, int headerHeight)
{
    Layout layout;

    const auto vw = juce::jmin (pluginPanelWidth / 100, width);
    layout.meter = { width - vw, 0, vw, height };

    const auto m = pluginPanelWidth / 50;
    const auto innerW = juce::jmax (0, width - vw - 2 * m);
    const auto innerH = juce::jmax (0, height - 2 * m);
    const auto k = innerW / 2;
    const auto e = headerHeight / 8;
    const auto q = k - 2 * e;

    // The box is capped at the inner height, and the jmax clamps below keep the knob sizes
    // non-negative when it is squeezed.
    const auto envH = juce::jmin (innerH, q + q / 6 + headerHeight + 2 * e);
    layout.envelopeBox = { m, m + innerH - envH, innerW, envH };
    layout.envelopeCornerSize = innerW / 15;

    layout.labelFontHeight = headerHeight / 2;
    const auto labelH = juce::jmin (envH, headerHeight);
    layout.envelopeLabel = { m, layout.envelopeBox.getY(), innerW, labelH };

    const auto knobW = juce::jmax (0, juce::jmin (innerW, k) - 2 * e);
    const auto knobH = juce::jmax (0, envH - labelH - 2 * e);
    layout.attack = { m + e, layout.envelopeLabel.getBottom(), knobW, knobH };
    layout.release = layout.attack.translated (knobW + 2 * e, 0);

    const auto top = innerH - envH;
    const auto gh = juce::jmin (top, (int) (k / 1.5));
    layout.gate = { m + k - k / 2, m, k, gh };

    const auto g = (int) (k * 1.2);
    // Level is centred across the inner width and in the space between the gate and the envelope
    // box. It is one sixth taller than it is wide.
    layout.level = { m + (innerW - g) / 2, m + gh + (top - gh - (g + g / 6)) / 2, g, g + g / 6 };

    return layout;
}

void MasterSection::resized()
{
    // The margins follow the plug-in panel's width and the header's height: until this section
    // is framed inside the body there are neither (and asking would go to the display).
    auto* sectionPanel = getParentComponent();
    auto* pluginPanel = sectionPanel != nullptr ? sectionPanel->getParentComponent() : nullptr;

    // Without a grandparent or a header child there is nothing to size against, and the children
    // keep their old bounds.
    if (pluginPanel == nullptr || sectionPanel->getNumChildComponents() == 0)
        return;

    const auto headerHeight = sectionPanel->getChildComponent (0)->getHeight();

    for (auto* knob : { attackKnob.get(), releaseKnob.get() })
        knob->label->setFont (knob->label->getFont().withStyle (juce::Font::plain));

    const auto layout = computeLayout (getWidth(), getHeight(), pluginPanel->getWidth(), headerHeight);

    levelMeter->setBounds (layout.meter);
    envelopeBox = layout.envelopeBox;

    envelopeLabel->setFont (boldFont.withHeight ((float) layout.labelFontHeight));
    envelopeLabel->setBounds (layout.envelopeLabel);

    attackKnob->setBounds (layout.attack);
    releaseKnob->setBounds (layout.release);
    gateToggle->setBounds (layout.gate);
    levelKnob->setBounds (layout.level);
}

void MasterSection::parentHierarchyChanged()
{
    // This lays the section out as soon as it is framed, because no resize may follow.
    resized();
}
