/*
 * Checks the static text and snapping helpers of the two slider classes against tables of inputs,
 * with no component built: undo text, label text with decimals, sign and suffix, typed-text
 * acceptance, snapping onto a row's fixed points, and the band's slope names. Each table row pairs
 * an input and a row index with the exact result, and a failure prints the input.
 */
#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"

#include <gtest/gtest.h>

namespace
{
// Row indices passed to every helper; equal values format differently per row, as 2.0 on lowSlope
// shows.
constexpr int gain = 1, attack = 2, tone = 4, lowCut = 5, lowSlope = 7;

// Tone's default as the parameter's float grid stores it: -6 + 0.001f * 6000.
const double toneZeroOnGrid = (double) juce::NormalisableRange<float> (-6.0f, 6.0f, 0.001f).snapToLegalValue (0.0f);
} // namespace

TEST (ParameterValueText, UndoValueTextHasSixSignificantDigitsAndNoGridResidue)
{
    // If the grid gave an exact zero, the toneZeroOnGrid rows below would no longer test that the
    // residue is hidden.
    ASSERT_NE (toneZeroOnGrid, 0.0); // the residue these texts must hide

    struct Case { double value; int row; const char* text; };
    // Six significant digits: 1234.5678 becomes 1234.57, and 350.49997 rounds to 350.500, whose
    // trailing zeros go. The residue prints as a bare 0 on either sign.
    const Case cases[] = {
        { 5.0, attack, "5" },
        { 251.31, attack, "251.31" },
        { 1234.5678, attack, "1234.57" },
        { 20000.0, attack, "20000" },
        { 6.5, gain, "6.5" },
        { toneZeroOnGrid, tone, "0" },
        { -toneZeroOnGrid, tone, "0" },
        { 3.0000005, tone, "3" },
        { -4.5, tone, "-4.5" },
        { 15000.2, lowCut, "15000.2" },
        { 350.49997, lowCut, "350.5" },
        { 2.0, lowSlope, "2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVParameterSlider::undoValueText (c.value, c.row), juce::String (c.text)) << c.value << " row " << c.row;
}

TEST (ParameterValueText, LabelTextUsesDecimalsSignRuleAndSuffix)
{
    struct Case { double value; int row; bool isSigned; const char* suffix; const char* text; };
    // Signed rows prefix + to positives, yet 0.04 and -0.04 keep their signs on 0.0 while the grid
    // residue gets none. lowSlope alone drops the decimal.
    const Case cases[] = {
        { 3.0, tone, true, " dB/Oct", "+3.0 dB/Oct" },
        { toneZeroOnGrid, tone, true, " dB/Oct", "0.0 dB/Oct" },
        { 0.04, tone, true, " dB/Oct", "+0.0 dB/Oct" },
        { -0.04, tone, true, " dB/Oct", "-0.0 dB/Oct" },
        { -6.0, tone, true, " dB/Oct", "-6.0 dB/Oct" },
        { 5.0, attack, false, " ms", "5.0 ms" },
        { 1234.5678, attack, false, " ms", "1234.6 ms" },
        { 8.0, gain, false, "", "8.0" },
        { 200.0, lowCut, false, " Hz", "200.0 Hz" },
        { 2.0, lowSlope, false, " dB/Oct", "2 dB/Oct" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVParameterSlider::labelValueText (c.value, c.row, c.isSigned, c.suffix), juce::String (c.text)) << c.value;
}

TEST (ParameterValueText, TypedTextAcceptance)
{
    struct Case { const char* text; bool accepted; };
    // Accepted: digits with at most one point and one leading minus. Exponents, spaces, commas,
    // inf and nan are refused.
    const Case cases[] = {
        { "12.5", true }, { "-3", true }, { "30000", true }, { "0", true }, { ".5", true },
        { "-", true }, { ".", true },  // read as 0
        { "", false }, { "1.2.3", false }, { "3-", false }, { "--3", false }, { "-3-", false },
        { "1e3", false }, { "abc", false }, { " 5", false }, { "5,5", false }, { "inf", false }, { "nan", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVParameterSlider::isAcceptableValueText (c.text), c.accepted) << '"' << c.text << '"';
}

TEST (ParameterValueText, SnapMapsTravelOntoSnapPointsWithHalvesToEven)
{
    struct Case { float value; float snapped; };
    // Tone's points here are -6, -3, 0, 3 and 6. A value midway, such as -4.5 or 1.5, goes to -6
    // or 0, and values beyond the ends clamp to the nearest end.
    const Case toneCases[] = {
        { -6.0f, -6.0f }, { -4.6f, -6.0f }, { -4.5f, -6.0f }, { -4.4f, -3.0f }, { -1.5f, 0.0f },
        { 0.4f, 0.0f }, { 1.5f, 0.0f }, { 1.6f, 3.0f }, { 4.5f, 6.0f }, { 6.0f, 6.0f },
        { -100.0f, -6.0f }, { 100.0f, 6.0f }, // out of range stays on the table
    };

    for (const auto& c : toneCases)
        EXPECT_EQ (CRVParameterSlider::snapToPoints (c.value, tone), c.snapped) << c.value;

    EXPECT_EQ (CRVParameterSlider::snapToPoints (2.4f, lowSlope), 2.0f);
    EXPECT_EQ (CRVParameterSlider::snapToPoints (2.5f, lowSlope), 2.0f);
    EXPECT_EQ (CRVParameterSlider::snapToPoints (1234.5f, attack), 1234.5f) << "rows without snap points keep the value";
}

TEST (ParameterValueText, SlopeTextsSkipTheSeparator)
{
    // Off at 0, then 6 dB/Oct steps up to 4. 2.9 gives 12, so the fraction is dropped, not
    // rounded, and values outside 0 to 4 give an empty string.
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, 0.0), "Off");
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, 1.0), "6 dB/Oct");
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, 4.0), "24 dB/Oct");
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, 2.9), "12 dB/Oct");
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, 5.0), "");
    EXPECT_EQ (CRVParameterDoubleSlider::slopeText (lowSlope, -1.0), "");
}
