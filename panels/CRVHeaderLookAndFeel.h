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
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;

    /** A text and the font it is drawn in. */
    struct FittedText
    {
        juce::String text;
        juce::Font font;
    };

    /** The preset box's text and font for one line of this width, as a label with this minimum
        horizontal scale fits its text: the font narrowed as far as needed, down to that share of
        its width, and the text shortened (fitOnOneLine) only when it still does not fit. */
    static FittedText fitBoxText (const juce::String& text, const juce::Font& font, float width,
                                  float minimumHorizontalScale);

    /** The preset box's text as it fits on one line of this width: the text itself when it fits,
        otherwise its longest start followed by "...", and by the unsaved mark "*" when the text
        ends with one, so that a shortened edited name still shows the mark. */
    static juce::String fitOnOneLine (const juce::String& text, const juce::Font& font, float width);

    /** "Helvetica Neue", 12 points, bold. */
    juce::Font buttonFont { CRVFonts::createSystemFont ("Helvetica Neue", 12.0f, juce::Font::bold) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHeaderLookAndFeel)
};
