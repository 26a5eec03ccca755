#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Twelve parallel tables, one row per parameter index. Rows 0 to 8 are the host parameters;
// rows 9 to 13 describe the oversampling settings, which have no host parameter.

/** Number of rows in every parameter table. */
inline constexpr int CRVNumParameterRows = 14;

/** Number of host parameters (rows 0 to 8). */
inline constexpr int CRVNumHostParameters = 9;

/** Parameter ID: host parameter ID, key in the parameter state, prefix of the settings keys. */
inline const juce::String CRVParameterID[CRVNumParameterRows] = {
    "GATE", "GAIN", "ATTACK", "RELEASE", "TONE", "LOW_CUT_FREQ", "HIGH_CUT_FREQ", "LOW_CUT_ORDER",
    "HIGH_CUT_ORDER", "OSFactor", "OSMode", "OSFactorOffline", "OSModeOffline", "OSSame"
};

/** Parameter name shown to the host. */
inline const juce::String CRVParameterLabel[CRVNumParameterRows] = {
    "Gate", "Level", "Attack", "Release", "Tone", "Low-Cut Frequency", "High-Cut Frequency",
    "Low-Cut Slope", "High-Cut Slope", "OverSampling Factor", "OverSampling Mode",
    "OverSampling Factor Offline", "OverSampling Mode Offline", "Offline OverSampling Same as Online"
};

/** Short title used by the controls and in undo transaction names. */
inline const juce::String CRVParameterTitle[CRVNumParameterRows] = {
    "Gate", "Level", "Attack", "Release", "Tone", "Low-Cut", "High-Cut", "Low-Cut", "High-Cut",
    "OverSampling Factor Title", "OverSampling Mode Title", "OverSampling Factor Offline Title",
    "OverSampling Mode Offline Title", "Offline OverSampling Same as Online Title"
};

/** Accessibility description of the control. */
inline const juce::String CRVParameterDescription[CRVNumParameterRows] = {
    "Gate", "General Level", "Attack Time", "Release Time", "Tone", "Highpass Cutoff",
    "Lowpass Cutoff", "Highpass Order", "Lowpass Order", "OverSampling Factor Description",
    "OverSampling Mode Description", "OverSampling Factor Offline Description",
    "OverSampling Mode Offline Description", "Offline OverSampling Same as Online Description"
};

/** Help text shown in the footer while the control is hovered. */
inline const juce::String CRVParameterTooltip[CRVNumParameterRows] = {
    "Turns on the plugin.",
    "Controls the overall volume.",
    "Controls the attack time, in ms.",
    "Controls the release time, in ms.",
    "Controls the noise power spectrum.",
    "Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.",
    "Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.",
    "Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.",
    "Controls the cutoff frequencies of the filter. Right-click on labels to set the filter order.",
    "OverSampling Factor Help Text",
    "OverSampling Mode Help Text",
    "OverSampling Factor Offline Help Text",
    "OverSampling Mode Offline Help Text",
    "Offline OverSampling Same as Online Help Text"
};

// 0.2313782 = log 0.5 / log 0.05: puts 1000 ms at the middle of the knob's travel.
/** Range of each parameter in user units (start, end, interval, skew). */
inline const juce::NormalisableRange<float> CRVParameterRanges[CRVNumParameterRows] = {
    { 0.0f, 1.0f, 1.0f, 1.0f },
    { 0.0f, 10.0f, 0.001f, 1.0f },
    { 0.0f, 20000.0f, 0.01f, 0.2313782f },
    { 0.0f, 20000.0f, 0.01f, 0.2313782f },
    { -6.0f, 6.0f, 0.001f, 1.0f },
    { 20.0f, 20000.0f, 0.001f, 1.0f },
    { 20.0f, 20000.0f, 0.001f, 1.0f },
    { 0.0f, 4.0f, 1.0f, 1.0f },
    { 0.0f, 4.0f, 1.0f, 1.0f },
    { 0.0f, 4.0f, 1.0f, 1.0f },
    { 0.0f, 1.0f, 1.0f, 1.0f },
    { 0.0f, 4.0f, 1.0f, 1.0f },
    { 0.0f, 1.0f, 1.0f, 1.0f },
    { 0.0f, 1.0f, 1.0f, 1.0f }
};

/** Values a control snaps to, in user units (empty: no snapping). */
inline const juce::Array<float> CRVParameterSnapValues[CRVNumParameterRows] = {
    {},
    {},
    {},
    {},
    { -6.0f, -3.0f, 0.0f, 3.0f, 6.0f },
    {},
    {},
    { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f },
    { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f },
    { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f },
    { 0.0f, 1.0f },
    { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f },
    { 0.0f, 1.0f },
    { 0.0f, 1.0f }
};

// In the six-entry lists the empty second entry stands for a menu separator.
/** Texts for the values of a stepped parameter, in menu order. */
inline const juce::StringArray CRVParameterChoices[CRVNumParameterRows] = {
    {},
    {},
    {},
    {},
    { "Red", "Pink", "White", "Blue", "Violet" },
    {},
    {},
    { "Off", "", "6 dB/Oct", "12 dB/Oct", "18 dB/Oct", "24 dB/Oct" },
    { "Off", "", "6 dB/Oct", "12 dB/Oct", "18 dB/Oct", "24 dB/Oct" },
    { "1x", "", "2x", "4x", "8x", "16x" },
    { "Min. Phase", "Lin Phase" },
    { "1x", "", "2x", "4x", "8x", "16x" },
    { "Min. Phase", "Lin Phase" },
    {}
};

/** Unit shown after a value (without the blank). */
inline const juce::String CRVParameterSuffix[CRVNumParameterRows] = {
    "", "", "ms", "ms", "dB/Oct", "Hz", "Hz", "dB/Oct", "dB/Oct", "", "", "", "", ""
};

/** Kind of parameter: 0 continuous value, 1 on/off, 2 choice among the row's choices. */
inline const int CRVParameterType[CRVNumParameterRows] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1
};

/** Default value in user units. */
inline const float CRVParameterDefaultValue[CRVNumParameterRows] = {
    0.0f, 8.0f, 5.0f, 2.0f, 0.0f, 200.0f, 2000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f
};

/** Decimals shown when a value is displayed. */
inline const int CRVParameterDisplayDecimals[CRVNumParameterRows] = {
    0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0
};
