/*
 * Pins the parallel parameter tables, which hold one row per parameter in a fixed order: IDs,
 * labels, titles, descriptions, suffixes, tooltips, ranges, types, defaults, display decimals,
 * snap values and menu choices. The first CRVNumHostParameters rows are the parameters a host sees
 * and have hand-written texts. The oversampling rows after them build their title, description and
 * tooltip from their label. Every test here indexes the tables by row number, so reordering any
 * table moves what each check reads.
 */
#include "processor/CRVParameterTables.h"

#include <gtest/gtest.h>

TEST (ParameterTables, IdsAndNamesInRowOrder)
{
    // The ids and labels arrays cover every row, but titles, descriptions and suffixes hold only
    // the nine host rows, so they may be read only below CRVNumHostParameters.
    const char* ids[] = { "GATE", "GAIN", "ATTACK", "RELEASE", "TONE", "LOW_CUT_FREQ", "HIGH_CUT_FREQ",
                          "LOW_CUT_ORDER", "HIGH_CUT_ORDER", "OSFactor", "OSMode", "OSFactorOffline",
                          "OSModeOffline", "OSSame" };
    const char* labels[] = { "Gate", "Level", "Attack", "Release", "Tone", "Low-Cut Frequency",
                             "High-Cut Frequency", "Low-Cut Slope", "High-Cut Slope", "OverSampling Factor",
                             "OverSampling Mode", "OverSampling Factor Offline", "OverSampling Mode Offline",
                             "Offline OverSampling Same as Online" };
    const char* titles[] = { "Gate", "Level", "Attack", "Release", "Tone", "Low-Cut", "High-Cut", "Low-Cut",
                             "High-Cut" };
    const char* descriptions[] = { "Gate", "General Level", "Attack Time", "Release Time", "Tone",
                                   "Highpass Cutoff", "Lowpass Cutoff", "Highpass Order", "Lowpass Order" };
    const char* suffixes[] = { "", "", "ms", "ms", "dB/Oct", "Hz", "Hz", "dB/Oct", "dB/Oct" };

    for (int row = 0; row < CRVNumParameterRows; ++row)
    {
        // Tags each failure with its row number, because one loop checks every row.
        SCOPED_TRACE (row);
        EXPECT_EQ (CRVParameterID[row], juce::String (ids[row]));
        EXPECT_EQ (CRVParameterLabel[row], juce::String (labels[row]));

        // Only the host rows have texts of their own; reading the nine-entry arrays past this
        // point would run off their end.
        if (row < CRVNumHostParameters)
        {
            EXPECT_EQ (CRVParameterTitle[row], juce::String (titles[row]));
            EXPECT_EQ (CRVParameterDescription[row], juce::String (descriptions[row]));
            EXPECT_EQ (CRVParameterSuffix[row], juce::String (suffixes[row]));
        }
        else
        {
            // The oversampling rows derive their texts from their label.
            EXPECT_EQ (CRVParameterTitle[row], CRVParameterLabel[row] + " Title");
            EXPECT_EQ (CRVParameterDescription[row], CRVParameterLabel[row] + " Description");
            EXPECT_TRUE (CRVParameterSuffix[row].isEmpty());
        }
    }
}

TEST (ParameterTables, TooltipsWithSharedFilterText)
{
    // Rows 0 to 4 each have a tooltip of their own.
    EXPECT_EQ (CRVParameterTooltip[0], juce::String ("Turns on the plugin."));
    EXPECT_EQ (CRVParameterTooltip[1], juce::String ("Controls the overall volume."));
    EXPECT_EQ (CRVParameterTooltip[2], juce::String ("Controls the attack time, in ms."));
    EXPECT_EQ (CRVParameterTooltip[3], juce::String ("Controls the release time, in ms."));
    EXPECT_EQ (CRVParameterTooltip[4], juce::String ("Controls the noise power spectrum."));

    // All four filter rows, frequencies and slopes alike, show one shared tooltip.
    const juce::String filterText ("Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.");

    for (int row = 5; row <= 8; ++row)
        EXPECT_EQ (CRVParameterTooltip[row], filterText) << row;

    // The oversampling tooltips follow the label + " Help Text" pattern; for example, row 13's
    // label "Offline OverSampling Same as Online" gives the text checked here.
    EXPECT_EQ (CRVParameterTooltip[9], juce::String ("OverSampling Factor Help Text"));
    EXPECT_EQ (CRVParameterTooltip[13], juce::String ("Offline OverSampling Same as Online Help Text"));
}

TEST (ParameterTables, RangesTypesAndDefaults)
{
    // Row mirrors juce::NormalisableRange's start, end, interval and skew, plus the type code,
    // default (in user units) and display decimals of each table row. The type codes checked are 1
    // for GATE and OSSame, 0 for the continuous and slope rows, and 2 for the four oversampling
    // selectors.
    struct Row { float start, end, interval, skew; int type; float defaultValue; int decimals; };
    // The two envelope rows (ATTACK, RELEASE) span 0 to 20000 with skew 0.2313782, chosen so that
    // mid-travel is 1000 ms; see EnvelopeRangesPutOneSecondAtMidTravel.
    const Row rows[] = {
        { 0, 1, 1, 1, 1, 0, 0 },
        { 0, 10, 0.001f, 1, 0, 8, 1 },
        { 0, 20000, 0.01f, 0.2313782f, 0, 5, 1 },
        { 0, 20000, 0.01f, 0.2313782f, 0, 2, 1 },
        { -6, 6, 0.001f, 1, 0, 0, 1 },
        { 20, 20000, 0.001f, 1, 0, 200, 1 },
        { 20, 20000, 0.001f, 1, 0, 2000, 1 },
        { 0, 4, 1, 1, 0, 0, 0 },
        { 0, 4, 1, 1, 0, 0, 0 },
        { 0, 4, 1, 1, 2, 0, 0 },
        { 0, 1, 1, 1, 2, 0, 0 },
        { 0, 4, 1, 1, 2, 0, 0 },
        { 0, 1, 1, 1, 2, 0, 0 },
        { 0, 1, 1, 1, 1, 1, 0 },
    };

    for (int row = 0; row < CRVNumParameterRows; ++row)
    {
        SCOPED_TRACE (row);
        const auto& range = CRVParameterRanges[row];
        EXPECT_FLOAT_EQ (range.start, rows[row].start);
        EXPECT_FLOAT_EQ (range.end, rows[row].end);
        EXPECT_FLOAT_EQ (range.interval, rows[row].interval);
        EXPECT_FLOAT_EQ (range.skew, rows[row].skew);
        // No row uses a skew that is mirrored around the range's centre.
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (CRVParameterType[row], rows[row].type);
        EXPECT_FLOAT_EQ (CRVParameterDefaultValue[row], rows[row].defaultValue);
        // The tolerance of a fifth of an interval absorbs float rounding in snapToLegalValue; for
        // example, GAIN's default of 8 must snap to within 0.0002 of itself on its 0.001 grid.
        EXPECT_EQ (CRVParameterDisplayDecimals[row], rows[row].decimals);

        // Every default lies on its range's grid (within the float rounding of the grid arithmetic).
        EXPECT_NEAR (range.snapToLegalValue (CRVParameterDefaultValue[row]), CRVParameterDefaultValue[row],
                     range.interval * 0.2f);
    }
}

TEST (ParameterTables, EnvelopeRangesPutOneSecondAtMidTravel)
{
    for (int row : { 2, 3 })
    {
        // With a skew, convertFrom0to1 gives start + (end - start) * p^(1/skew): 1/0.2313782 is
        // about 4.32, and 0.5^4.32 is about 0.05, so 20000 * 0.05 comes to about 1000.
        EXPECT_NEAR (CRVParameterRanges[row].convertFrom0to1 (0.5f), 1000.0f, 0.5f) << row;
        EXPECT_NEAR (CRVParameterRanges[row].convertTo0to1 (1000.0f), 0.5f, 1.0e-5f) << row;
    }
}

TEST (ParameterTables, SnapValuesPairWithChoices)
{
    // TONE's snap values pair with the colour names by index, from -6 for Red up to 6 for Violet,
    // with 0 for White in the middle.
    const juce::Array<float> tone { -6.0f, -3.0f, 0.0f, 3.0f, 6.0f };
    const juce::StringArray colours { "Red", "Pink", "White", "Blue", "Violet" };
    EXPECT_EQ (CRVParameterSnapValues[4], tone);
    EXPECT_EQ (CRVParameterChoices[4], colours);

    // Index 1 of the slope and factor menus is an empty separator, so index 2 of the menu carries
    // snap value 1.
    const juce::StringArray slopes { "Off", "", "6 dB/Oct", "12 dB/Oct", "18 dB/Oct", "24 dB/Oct" };
    const juce::StringArray factors { "1x", "", "2x", "4x", "8x", "16x" };
    const juce::StringArray modes { "Min. Phase", "Lin Phase" };
    const juce::Array<float> fiveSteps { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f };
    const juce::Array<float> twoSteps { 0.0f, 1.0f };

    for (int row : { 7, 8 })
        EXPECT_EQ (CRVParameterChoices[row], slopes) << row;

    for (int row : { 9, 11 })
        EXPECT_EQ (CRVParameterChoices[row], factors) << row;

    for (int row : { 10, 12 })
        EXPECT_EQ (CRVParameterChoices[row], modes) << row;

    for (int row : { 7, 8, 9, 11 })
        EXPECT_EQ (CRVParameterSnapValues[row], fiveSteps) << row;

    // Row 13 is a two-step switch with snap values but, as checked below, no menu texts.
    for (int row : { 10, 12, 13 })
        EXPECT_EQ (CRVParameterSnapValues[row], twoSteps) << row;

    // The continuous rows carry neither snap values nor menu texts; row 4 is absent from this list
    // because it has both.
    for (int row : { 0, 1, 2, 3, 5, 6 })
    {
        EXPECT_TRUE (CRVParameterSnapValues[row].isEmpty()) << row;
        EXPECT_TRUE (CRVParameterChoices[row].isEmpty()) << row;
    }

    // OSSame's two steps have no menu texts, unlike the mode rows 10 and 12 that share its two
    // snap values.
    EXPECT_TRUE (CRVParameterChoices[13].isEmpty());

    // Each snap value of a stepped row has a menu text (the empty entry is only a separator).
    for (int row : { 7, 8, 9, 11 })
        EXPECT_EQ (CRVParameterChoices[row].size() - 1, CRVParameterSnapValues[row].size()) << row;
}
