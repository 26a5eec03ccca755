#pragma once

#include "controls/CRVFooterButtons.h"

#include <memory>

/** The footer's PANIC button, which doubles as the CPU-load meter: at rest its text is the load
    in whole percent and a grey bar rises from the bottom, full at 35 %; under the pointer it
    reads "!". The footer handles its clicks. */
class CRVPanicButton : public CRVFooterButtons,
                       private juce::Timer
{
public:
    explicit CRVPanicButton (CRVHissGardenAudioProcessor* processor);
    ~CRVPanicButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the processor's load and refreshes bar and text; runs every 500 ms. */
    void timerCallback() override;

    /** Height of the black cover that hides the upper part of the bar, for the last load read. */
    int getCoverHeight() const noexcept;

private:
    juce::String loadText { "0%" };
    juce::String hoverText { "!" };
    std::unique_ptr<juce::Component> barArea;
    std::unique_ptr<juce::Component> coverArea;
    float cornerSize = 6.0f;
    float margin = 2.0f;
    float cpuLoad = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPanicButton)
};
