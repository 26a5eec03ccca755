/*
 * Paints a panel's faint bevel: paint asks getBevelBounds for a rectangle inset from the panel's
 * edges and draws a one-pixel bevel there in getBevelColour, skipping panels too small for one.
 */
#include "panels/CRVPanelBase.h"

#include "resources/CRVFonts.h"

CRVPanelBase::CRVPanelBase (CRVHissGardenAudioProcessor* processorToUse)
    : processor (processorToUse),
      boldFont (CRVFonts::createBoldFont())
{
}

CRVPanelBase::~CRVPanelBase() = default;

juce::Rectangle<int> CRVPanelBase::getBevelBounds (int width, int height)
{
    // For a 100 by 40 panel this gives x 1, y 1, 97 by 37, ending two pixels short of the right
    // and bottom edges.
    return { 1, 1, (int) ((float) width - 3.0f), (int) ((float) height - 3.0f) };
}

juce::Colour CRVPanelBase::getBevelColour()
{
    return juce::Colours::white.withAlpha ((juce::uint8) 0x26);
}

void CRVPanelBase::paint (juce::Graphics& g)
{
    const auto bevel = getBevelBounds (getWidth(), getHeight());

    // A panel of 3 pixels or less has no room for the bevel.
    if (bevel.getWidth() <= 0 || bevel.getHeight() <= 0)
        return;

    juce::LookAndFeel_V2::drawBevel (g, bevel.getX(), bevel.getY(), bevel.getWidth(), bevel.getHeight(), 1,
                                     getBevelColour(), getBevelColour(), true, true);
}
