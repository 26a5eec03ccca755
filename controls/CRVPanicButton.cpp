/*
 * Makes the panic button a CPU-load meter. A 500 ms timer copies the processor's load into
 * cpuLoad, repaints, and writes the whole-percent text unless the pointer is over the button.
 * mouseEnter shows the hover text and mouseExit restores the load. Two empty child components only
 * hold the inset rectangle that paint fills with a grey rounded bar, then a black cover over its
 * top.
 */
#include "controls/CRVPanicButton.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr int panicButtonId = 9;
constexpr int readoutPeriodMs = 500;
constexpr float fullBarLoadPercent = 35.0f;
}

CRVPanicButton::CRVPanicButton (CRVHissGardenAudioProcessor* p)
    : CRVFooterButtons (p, panicButtonId)
{
    innerButton->setButtonText (loadText);
    innerButton->setColour (juce::TextButton::textColourOffId, SILKSCREEN_COLOUR);

    barArea = std::make_unique<juce::Component>();
    coverArea = std::make_unique<juce::Component>();
    addAndMakeVisible (*barArea);
    addAndMakeVisible (*coverArea);
    // Both children go behind the inner button, with the bar lowest, so the inner button stays on
    // top.
    coverArea->toBack();
    barArea->toBack();

    startTimer (readoutPeriodMs);
}

CRVPanicButton::~CRVPanicButton()
{
    stopTimer();
}

void CRVPanicButton::mouseEnter (const juce::MouseEvent& event)
{
    if (innerButton->isEnabled())
        CRVButtonBase::mouseEnter (event);

    innerButton->setButtonText (hoverText);
}

void CRVPanicButton::mouseExit (const juce::MouseEvent& event)
{
    CRVButtonBase::mouseExit (event);
    innerButton->setButtonText (loadText);
}

void CRVPanicButton::resized()
{
    innerButton->setBounds (0, 0, getWidth(), getHeight());

    const auto m = (int) margin;
    const auto area = juce::Rectangle<int> (m, m, juce::jmax (0, getWidth() - 2 * m), juce::jmax (0, getHeight() - 2 * m));
    barArea->setBounds (area);
    coverArea->setBounds (area);
}

int CRVPanicButton::getCoverHeight() const noexcept
{
    // At 7 % and a height of 30, f is 0.8 and the cover is 24 px. At 35 % or more the cover is 0
    // and the whole bar shows.
    const float f = 1.0f - cpuLoad / fullBarLoadPercent;
    return juce::jmax (0, juce::roundToInt ((float) getHeight() * f));
}

void CRVPanicButton::paint (juce::Graphics& g)
{
    g.setColour (RURColour_5.withAlpha ((juce::uint8) 0xCC));
    g.fillRoundedRectangle (barArea->getBounds().toFloat(), cornerSize);

    const auto cover = coverArea->getBounds();
    g.setColour (juce::Colour (0xFF000000));
    g.fillRect (juce::Rectangle<float> ((float) cover.getX(), (float) cover.getY(),
                                        (float) cover.getWidth(), (float) getCoverHeight()));
}

void CRVPanicButton::timerCallback()
{
    const float load = processor != nullptr ? processor->cpuLoadPercent.load() : 0.0f;
    // A non-finite reading becomes 0 before it reaches the text or the cover height.
    cpuLoad = std::isfinite (load) ? load : 0.0f;

    repaint();

    loadText = juce::String (juce::roundToInt (cpuLoad)) + "%";

    if (! isPointerOverButton())
        innerButton->setButtonText (loadText);
}
