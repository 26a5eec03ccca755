#include "panels/CRVHeaderLookAndFeel.h"

#include "controls/CRVEditorTables.h"

namespace
{
/** Where the preset box's text goes: the preset display puts an arrow in a square of the box's
    height at each end, inset by a third of the height, and the text keeps to the space between. */
juce::Rectangle<int> textAreaBetweenArrows (int width, int height)
{
    const auto arrowEnd = juce::jmin (width, height) - height / 3;
    return juce::Rectangle<int> (width, height).reduced (juce::jlimit (0, width / 2, arrowEnd), 0);
}
} // namespace

CRVHeaderLookAndFeel::CRVHeaderLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, RURColour_4);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::arrowColourId, SILKSCREEN_COLOUR);
    setColour (juce::ComboBox::textColourId, SILKSCREEN_COLOUR);
    setColour (juce::TextButton::buttonColourId, SILKSCREEN_COLOUR);
    setColour (juce::TextButton::textColourOnId, SILKSCREEN_COLOUR);
    setColour (juce::TextButton::textColourOffId, SILKSCREEN_COLOUR);
}

CRVHeaderLookAndFeel::~CRVHeaderLookAndFeel() = default;

void CRVHeaderLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool isMouseOverButton, bool isButtonDown)
{
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f).reduced (1.0f);
    const auto fill = isButtonDown ? RURColour_6 : (isMouseOverButton ? RURColour_3 : RURColour_4);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
}

juce::Font CRVHeaderLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return buttonFont.withHeight ((float) (buttonHeight / 3));
}

void CRVHeaderLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                         int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    const auto outline = juce::Rectangle<float> (0.5f, 0.5f,
                                                 juce::jmax (0.0f, (float) width - 1.0f),
                                                 juce::jmax (0.0f, (float) height - 1.0f));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (outline, 3.0f, 1.0f);
}

void CRVHeaderLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (textAreaBetweenArrows (box.getWidth(), box.getHeight()));
    label.setFont (buttonFont.withHeight ((float) box.getHeight() * 0.5f));
    label.setJustificationType (juce::Justification::centred);
    // One line at the computed size (the label's border leaves less than two lines of height): a
    // name too long for it is cut short with an ellipsis rather than squeezed or wrapped.
    label.setBorderSize ({ 1, 5, 1, 5 });
    label.setMinimumHorizontalScale (1.0f);
}

juce::Font CRVHeaderLookAndFeel::getLabelFont (juce::Label& label)
{
    // The box's text keeps the size its layout gave it.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
        return label.getFont();

    return buttonFont;
}
