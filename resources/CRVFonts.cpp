/*
 * Builds the editor's fonts from font data embedded in the program. Each create method passes an
 * embedded face to fontFromData, which makes a typeface from those bytes. createSystemFont first
 * maps the family name through getStandInFamily. It then uses an embedded Liberation face when one
 * matches that family and style, or else asks JUCE for the installed family, and finally applies
 * underline and the requested height.
 */
#include "resources/CRVFonts.h"

#include "HissGardenFonts.h"

namespace
{
juce::Font fontFromData (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}
} // namespace

juce::Font CRVFonts::createRegularFont()
{
    return fontFromData (HissGardenFonts::LinBiolinum_R_otf, HissGardenFonts::LinBiolinum_R_otfSize);
}

juce::Font CRVFonts::createItalicFont()
{
    return fontFromData (HissGardenFonts::LinBiolinum_RI_otf, HissGardenFonts::LinBiolinum_RI_otfSize);
}

juce::Font CRVFonts::createBoldFont()
{
    return fontFromData (HissGardenFonts::LinBiolinum_RB_otf, HissGardenFonts::LinBiolinum_RB_otfSize);
}

juce::Font CRVFonts::createRobotoMediumFont()
{
    return fontFromData (HissGardenFonts::RobotoMedium_ttf, HissGardenFonts::RobotoMedium_ttfSize);
}

juce::String CRVFonts::getStandInFamily (const juce::String& familyName)
{
    if (familyName == "Helvetica Neue")
        return "Liberation Sans";

    if (familyName == "Times New Roman")
        return "Liberation Serif";

    return familyName;
}

juce::Font CRVFonts::createSystemFont (const juce::String& familyName, float height, int styleFlags)
{
    const auto standIn = getStandInFamily (familyName);
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    const bool italic = (styleFlags & juce::Font::italic) != 0;

    const char* data = nullptr;
    int size = 0;

    // Only the faces the editor uses are embedded; other styles come from the installed family.
    if (standIn == "Liberation Sans" && ! italic)
    {
        data = bold ? HissGardenFonts::LiberationSansBold_ttf : HissGardenFonts::LiberationSansRegular_ttf;
        size = bold ? HissGardenFonts::LiberationSansBold_ttfSize : HissGardenFonts::LiberationSansRegular_ttfSize;
    }
    else if (standIn == "Liberation Serif" && ! italic && ! bold)
    {
        data = HissGardenFonts::LiberationSerifRegular_ttf;
        size = HissGardenFonts::LiberationSerifRegular_ttfSize;
    }

    // An embedded face is built without styleFlags because the chosen data already is the bold or
    // regular face. For example, "Helvetica Neue" bold loads LiberationSansBold, while any italic
    // request goes to the installed family with the flags.
    auto font = data != nullptr ? fontFromData (data, size) : juce::Font (standIn, height, styleFlags);

    // Underline is set separately because the embedded path ignores styleFlags.
    if ((styleFlags & juce::Font::underlined) != 0)
        font.setUnderline (true);

    // The height is set last so that both paths end at the requested height; fontFromData gives
    // the framework's default height.
    return font.withHeight (height);
}
