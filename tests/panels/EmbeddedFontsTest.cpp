/*
 * Checks that the font factory functions return faces of the expected family, weight and slant
 * that really put pixels on screen. It also checks that system family names map to an expected
 * replacement family while keeping the requested height and style. drawsInk renders text into an
 * offscreen image and scans it. Each case ends with that check, so a face that resolves by name
 * but draws no glyphs still fails.
 */
#include "resources/CRVFonts.h"

#include <gtest/gtest.h>

namespace
{
// Renders the text in black at height 30, centred, into a 200x60 ARGB image that starts cleared,
// so any pixel with alpha above zero can only come from the drawn glyphs.
bool drawsInk (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        // The Graphics context is scoped so that it is destroyed, and its drawing finished, before
        // the pixels are read below.
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font.withHeight (30.0f));
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    }

    // Returns at the first inked pixel; a blank image costs the full 12,000-pixel scan and yields
    // false.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;

    return false;
}
} // namespace

TEST (EmbeddedFonts, EmbeddedFacesLoadFromMemory)
{
    // The family is compared with the typeface's own name, so a font that silently fell back to a
    // default face fails even when its bold and italic flags match.
    struct Case { const char* name; juce::Font font; const char* family; bool bold, italic; };

    const Case cases[] = {
        { "regular", CRVFonts::createRegularFont(), "Linux Biolinum O", false, false },
        { "italic", CRVFonts::createItalicFont(), "Linux Biolinum O", false, true },
        { "bold", CRVFonts::createBoldFont(), "Linux Biolinum O", true, false },
        { "scale", CRVFonts::createRobotoMediumFont(), "Roboto", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (c.font.isBold(), c.bold);
        EXPECT_EQ (c.font.isItalic(), c.italic);
        EXPECT_TRUE (drawsInk (c.font, "Pink -3"));
    }

    // The medium face is expected with isBold false in the case above, so its weight is checked
    // through the style name instead.
    EXPECT_EQ (CRVFonts::createRobotoMediumFont().getTypefaceStyle(), "Medium");
}

TEST (EmbeddedFonts, SystemNamesResolveToStandIns)
{
    struct Case { const char* requested; int style; float height; const char* family; bool bold; };

    // Each request keeps its height and bold flag, while the family must come back as the expected
    // replacement.
    const Case cases[] = {
        { "Helvetica Neue", juce::Font::bold, 12.0f, "Liberation Sans", true },
        { "Helvetica Neue", juce::Font::plain, 9.5f, "Liberation Sans", false },
        { "Times New Roman", juce::Font::plain, 12.0f, "Liberation Serif", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        const auto font = CRVFonts::createSystemFont (c.requested, c.height, c.style);
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_TRUE (drawsInk (font, "SAVE AS"));
    }

    // Metric stand-ins: the same text is wider in the bold face, and the serif differs from the sans.
    const auto sansBold = CRVFonts::createSystemFont ("Helvetica Neue", 12.0f, juce::Font::bold);
    const auto sans = CRVFonts::createSystemFont ("Helvetica Neue", 12.0f, juce::Font::plain);
    const auto serif = CRVFonts::createSystemFont ("Times New Roman", 12.0f, juce::Font::plain);
    // The width comparisons show that the replacement faces differ in metrics, not only in name:
    // at the same height, bold must measure wider than plain, and serif differently from sans.
    EXPECT_GT (sansBold.getStringWidthFloat ("Randomize all parameters."), sans.getStringWidthFloat ("Randomize all parameters."));
    EXPECT_NE (serif.getStringWidthFloat ("Randomize all parameters."), sans.getStringWidthFloat ("Randomize all parameters."));

    // A family outside the mapping passes through unchanged, both when queried directly and when a
    // font is created from it.
    EXPECT_EQ (CRVFonts::getStandInFamily ("Roboto"), "Roboto");
    EXPECT_EQ (CRVFonts::createSystemFont ("Some Family", 10.0f, juce::Font::plain).getTypefaceName(), "Some Family");
}
