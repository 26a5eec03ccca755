#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CRVHissGardenAudioProcessor;

/** Base of the header, footer and preset-display buttons: identity from one row of the button
    tables, and the help text shown in the footer help label while the pointer is over the button.
    Clicks are never handled here: owners listen to the subclass's innerButton. */
class CRVButtonBase : public juce::Component
{
public:
    /** Takes its identity from row buttonId of the button tables. An id outside the tables is
        refused: the button then carries no identity at all. */
    CRVButtonBase (CRVHissGardenAudioProcessor* processor, int buttonId);
    ~CRVButtonBase() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** True when buttonId selects a row of the button tables. */
    static bool isValidButtonId (int buttonId) noexcept;

protected:
    CRVHissGardenAudioProcessor* processor = nullptr;

    /** The footer help label as the widget registry holds it; null while no footer exists. */
    juce::Label* getHelpLabel() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVButtonBase)
};
