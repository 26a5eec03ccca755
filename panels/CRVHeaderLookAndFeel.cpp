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

/** Draws the box's text inside area (in the box's coordinates), on one line, and nowhere else. */
void drawBoxText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                  float minimumHorizontalScale, juce::Justification justification, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    const auto fitted = CRVHeaderLookAndFeel::fitBoxText (text, font, (float) area.getWidth(), minimumHorizontalScale);
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.setColour (colour);
    g.setFont (fitted.font);
    g.drawText (fitted.text, area, justification, false);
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
    // One line in the whole room between the arrows, but for a gap that keeps the text off them:
    // a name too long for it is narrowed as far as the framework's labels go, and only then cut
    // short (drawLabel), never wrapped.
    label.setBorderSize ({ 1, 2, 1, 2 });
    label.setMinimumHorizontalScale (0.7f);
}

void CRVHeaderLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // Where the label stands between the arrows, at the box's half-alpha text colour. (The
    // framework's version draws at the box's own left edge, under the left arrow.)
    drawBoxText (g, box.getTextWhenNothingSelected(), getLabelBorderSize (label).subtractedFrom (label.getBounds()),
                 getLabelFont (label), label.getMinimumHorizontalScale(), label.getJustificationType(),
                 box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
}

void CRVHeaderLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // The box's selected name, shortened the same way as the text shown when nothing is selected.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    drawBoxText (g, label.getText(), getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()),
                 getLabelFont (label), label.getMinimumHorizontalScale(), label.getJustificationType(),
                 label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

CRVHeaderLookAndFeel::FittedText CRVHeaderLookAndFeel::fitBoxText (const juce::String& text, const juce::Font& font,
                                                                  float width, float minimumHorizontalScale)
{
    const auto fullWidth = font.getStringWidthFloat (text);

    if (fullWidth <= width)
        return { text, font };

    // Narrowed just enough to fit (a hair more, against rounding), but never below the minimum.
    const auto scale = juce::jlimit (juce::jmin (1.0f, minimumHorizontalScale), 1.0f, width / fullWidth * 0.999f);
    const auto narrowed = font.withHorizontalScale (font.getHorizontalScale() * scale);
    return { fitOnOneLine (text, narrowed, width), narrowed };
}

juce::String CRVHeaderLookAndFeel::fitOnOneLine (const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const juce::String mark (text.endsWithChar ('*') ? "*" : "");
    const auto stem = text.dropLastCharacters (mark.length());
    const auto shortened = [&] (int length) { return stem.substring (0, length).trimEnd() + "..." + mark; };

    // The longest start that fits with the dots and the mark; none when even they do not fit.
    int fits = 0, tooLong = stem.length();

    while (tooLong - fits > 1)
    {
        const auto length = (fits + tooLong) / 2;

        if (font.getStringWidthFloat (shortened (length)) <= width)
            fits = length;
        else
            tooLong = length;
    }

    return shortened (fits);
}

juce::Font CRVHeaderLookAndFeel::getLabelFont (juce::Label& label)
{
    // The box's text keeps the size its layout gave it.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
        return label.getFont();

    return buttonFont;
}
