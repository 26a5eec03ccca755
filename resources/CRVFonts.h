#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The fonts the editor draws with, all carried inside the program so that text looks the same
    on every machine.

    The "Fontin Sans" faces are stood in for by Linux Biolinum O (regular, italic, bold), the
    scale labels use Roboto Medium. Fonts that the editor asks for by a system family name go
    through createSystemFont, which maps the names the editor uses to metric-compatible faces:
    JUCE on Linux matches family names exactly and would otherwise fall back to whatever sans
    face is installed (or draw nothing when there is none).
*/
class CRVFonts
{
public:
    /** A new font on the embedded regular "Fontin Sans" face (the framework's default height). */
    static juce::Font createRegularFont();

    /** A new font on the embedded italic "Fontin Sans" face. */
    static juce::Font createItalicFont();

    /** A new font on the embedded bold "Fontin Sans" face, used for panel titles. */
    static juce::Font createBoldFont();

    /** A new font on the embedded "Roboto" Medium face, used for the Tone scale labels. */
    static juce::Font createRobotoMediumFont();

    /** The font for a system family name: "Helvetica Neue" and "Times New Roman" resolve to the
        embedded Liberation Sans and Liberation Serif faces; any other name is left to JUCE. */
    static juce::Font createSystemFont (const juce::String& familyName, float height, int styleFlags);

    /** The family that stands in for a system family name (the name itself when none does). */
    static juce::String getStandInFamily (const juce::String& familyName);

private:
    CRVFonts() = delete;
};
