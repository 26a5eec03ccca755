#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/CRVFonts.h"

/** The header's look-and-feel: the boxes behind its buttons and the preset box, and their fonts
    and colours. The logo makes an instance of its own for its link menu. */
class CRVHeaderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CRVHeaderLookAndFeel();
    ~CRVHeaderLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    /** "Helvetica Neue", 12 points, bold. */
    juce::Font buttonFont { CRVFonts::createSystemFont ("Helvetica Neue", 12.0f, juce::Font::bold) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHeaderLookAndFeel)
};
