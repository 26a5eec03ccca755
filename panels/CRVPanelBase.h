#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CRVHissGardenAudioProcessor;

/**
    Base of every editor panel: keeps the processor pointer and the panels' bold font, and
    paints a faint one-pixel bevel.
*/
class CRVPanelBase : public juce::Component
{
public:
    /** Keeps the (non-owning) processor pointer and builds the bold font. */
    explicit CRVPanelBase (CRVHissGardenAudioProcessor* processorToUse);
    ~CRVPanelBase() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}

    /** Draws the bevel inside the panel's edge. */
    void paint (juce::Graphics&) override;
    void resized() override {}

    /** The bevel's rectangle for a panel of the given size (empty at 3 pixels or less). */
    static juce::Rectangle<int> getBevelBounds (int width, int height);

    /** White at alpha 0x26, both edges of the bevel. */
    static juce::Colour getBevelColour();

protected:
    /** The editor's processor; derived panels reach its managers through it. */
    CRVHissGardenAudioProcessor* processor;

    /** The panels' bold font (embedded bold "Fontin Sans" face, default height). */
    juce::Font boldFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPanelBase)
};
