/*
 * Builds a section's title bar. It installs its own look-and-feel, so labels inside draw in shade
 * text with a transparent background and outline. A non-editable title label fills the bar. paint
 * fills the secondary colour inside a 1.5 px shade border, and resized sizes the title font to
 * half the bar's height.
 */
#include "panels/CRVSectionHeader.h"

#include "controls/CRVEditorTables.h"

CRVSectionButtonLookAndFeel::CRVSectionButtonLookAndFeel()
{
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::textColourId, SHADE_COLOUR);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
}

CRVSectionHeader::CRVSectionHeader (CRVHissGardenAudioProcessor* processorToUse, const juce::String& title)
    : CRVPanelBase (processorToUse)
{
    lookAndFeel = std::make_unique<CRVSectionButtonLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    titleLabel = std::make_unique<juce::Label> (title + "Header", title);
    titleLabel->setEditable (false, false, false);
    titleLabel->setColour (juce::Label::textColourId, SHADE_COLOUR);
    addAndMakeVisible (*titleLabel);
}

CRVSectionHeader::~CRVSectionHeader()
{
    // The look-and-feel is detached before it is destroyed, so the component never refers to a
    // deleted one.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    titleLabel.reset();
}

void CRVSectionHeader::paint (juce::Graphics& g)
{
    g.fillAll (SECONDARY_COLOUR);
    g.setColour (SHADE_COLOUR);
    g.drawRect (getLocalBounds().toFloat(), 1.5f);
}

void CRVSectionHeader::resized()
{
    // Integer division: a 30 px bar gives a 15 px font, and a 25 px bar a 12 px one.
    titleLabel->setFont (boldFont.withHeight ((float) (getHeight() / 2)));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setBounds (getLocalBounds());
}
