#pragma once

#include <juce_graphics/juce_graphics.h>

// Constant data shared by every part of the editor: the button tables, the icon paths, the
// colour scheme and the component property keys. Everything here is built once when the module
// loads (in order of definition) and never changes.

//==============================================================================
// Icon paths (SVG path data, y pointing down; buttons scale them to fit).

inline const juce::String nullPath {};

inline const juce::String undoPath { "M373,481c50-90.5,58.4-228.7-137.9-224v111.5L66.4,199.8L235.1,31v109.2C470.2,134,496.4,347.7,373,481z" };

inline const juce::String redoPath { "M276.9,140.2V31l168.8,168.8L276.9,368.5V257C80.6,252.3,89,390.5,139,481C15.6,347.7,41.8,134,276.9,140.2z" };

/** A die showing five: rounded square outline and five pips (wound the other way, so they cut out). */
inline const juce::String randPath {
    "M3202,1602l6395,0c883.7,0 1600,716.3 1600,1600l0,6395c0,883.7 -716.3,1600 -1600,1600l-6395,0c-883.7,0 -1600,-716.3 -1600,-1600"
    "l0,-6395c0,-883.7 716.3,-1600 1600,-1600zM3799.5,2849.5c-524.7,0 -950,425.3 -950,950c0,524.7 425.3,950 950,950"
    "c524.7,0 950,-425.3 950,-950c0,-524.7 -425.3,-950 -950,-950zM8999.5,2849.5c-524.7,0 -950,425.3 -950,950"
    "c0,524.7 425.3,950 950,950c524.7,0 950,-425.3 950,-950c0,-524.7 -425.3,-950 -950,-950zM6399.5,5449.5"
    "c-524.7,0 -950,425.3 -950,950c0,524.7 425.3,950 950,950c524.7,0 950,-425.3 950,-950c0,-524.7 -425.3,-950 -950,-950"
    "zM3799.5,8049.5c-524.7,0 -950,425.3 -950,950c0,524.7 425.3,950 950,950c524.7,0 950,-425.3 950,-950"
    "c0,-524.7 -425.3,-950 -950,-950zM8999.5,8049.5c-524.7,0 -950,425.3 -950,950c0,524.7 425.3,950 950,950"
    "c524.7,0 950,-425.3 950,-950c0,-524.7 -425.3,-950 -950,-950z" };

/** A gear wheel with a round hole in its centre. */
inline const juce::String propPath {
    "M256,92L278.8,49.3c11.9,1.3 23.7,3.7 35.2,7L318.8,104.5c19.9,8.2 38,20.3 53.2,35.6L418.3,125.9c7.5,9.4 14.2,19.3 19.9,29.8"
    "L407.5,193.2c8.2,19.9 12.5,41.2 12.5,62.8L462.7,278.8c-1.3,11.9 -3.7,23.7 -7,35.2L407.5,318.8c-8.2,19.9 -20.3,38 -35.6,53.2"
    "L386.1,418.3c-9.4,7.5 -19.3,14.2 -29.8,19.9L318.8,407.5c-19.9,8.2 -41.2,12.5 -62.8,12.5L233.2,462.7"
    "c-11.9,-1.3 -23.7,-3.7 -35.2,-7L193.2,407.5c-19.9,-8.2 -38,-20.3 -53.2,-35.6L93.7,386.1c-7.5,-9.4 -14.2,-19.3 -19.9,-29.8"
    "L104.5,318.8c-8.2,-19.9 -12.5,-41.2 -12.5,-62.8L49.3,233.2c1.3,-11.9 3.7,-23.7 7,-35.2L104.5,193.2"
    "c8.2,-19.9 20.3,-38 35.6,-53.2L125.9,93.7c9.4,-7.5 19.3,-14.2 29.8,-19.9L193.2,104.5c19.9,-8.2 41.2,-12.5 62.8,-12.5"
    "zM256,192c-35.3,0 -64,28.7 -64,64s28.7,64 64,64s64,-28.7 64,-64s-28.7,-64 -64,-64z" };

/** A round five-pin connector. */
inline const juce::String MIDIPath {
    "M2,12a10,10 0 1,0 20,0a10,10 0 1,0 -20,0zM12,4.6c4.1,0,7.4,3.3,7.4,7.4A7.4,7.4 0 0,1 13.5,19.25V17.6h-3v1.65"
    "A7.4,7.4 0 0,1 4.6,12c0-4.1,3.3-7.4,7.4-7.4zM6.4,13.2a1,1 0 1,0 2,0a1,1 0 1,0 -2,0zM7.7,9.9a1,1 0 1,0 2,0"
    "a1,1 0 1,0 -2,0zM11,8.6a1,1 0 1,0 2,0a1,1 0 1,0 -2,0zM14.3,9.9a1,1 0 1,0 2,0a1,1 0 1,0 -2,0zM15.6,13.2"
    "a1,1 0 1,0 2,0a1,1 0 1,0 -2,0z" };

//==============================================================================
// Button tables: one row per button id (0 to 14). Rows 3, 7, 10, 12 and 14 are kept so the
// other ids keep their numbers, although no control is built from them.

inline constexpr int RURNumButtons = 15;

inline const juce::String RURButtonID[RURNumButtons] {
    "INIT", "SAVE", "SAVEAS", "PRESET_MENU", "PREV_PRESET", "NEXT_PRESET", "RANDOMIZE", "MIDI_LEARN",
    "PROPERTIES", "PANIC", "OS_MENU", "UNDO", "UNDO_MENU", "REDO", "STATE"
};

inline const juce::String RURButtonLabel[RURNumButtons] {
    "INIT", "SAVE", "SAVE AS", "Preset Menu", "Previous Preset", "Next Preset", "Randomize", "MIDI Learn",
    "Properties", "Panic", "OS Menu", "Undo", "Undo History", "Redo", "State"
};

inline const juce::String RURButtonTitle[RURNumButtons] {
    "New Preset Button", "Save Preset Button", "Save As Preset Button", "Preset Menu Combo Box",
    "Previous Preset Button", "Next Preset Button", "Randomize Parameters Button", "MIDI Learn Button",
    "Properties Window Button", "Panic Button", "OS Menu Combo Box", "Undo Button",
    "Undo History Combo Box", "Redo Button", "State Combo Box"
};

inline const juce::String RURButtonDescription[RURNumButtons] {
    "Init Description", "Save Description", "Save As Description", "Preset Menu Description",
    "Previous Preset Description", "Next Preset Description", "Randomize Description",
    "MIDI Learn Description", "Properties Description", "Panic Description", "OS Menu Description",
    "Undo Description", "Undo History Description", "Redo Description", "State Description"
};

// UNDO and REDO start with no help text; the widget registry gives them one at run time.
inline const juce::String RURButtonHelpText[RURNumButtons] {
    "Create a new preset.",
    "Save preset.",
    "Save as a new preset",
    "Load preset.",
    "Load previous preset.",
    "Load next preset",
    "Randomize all parameters.",
    "Assign MIDI controller to parameters.",
    "Open 'About' window.",
    "Turn all sounds off.",
    "Set oversampling rate.",
    "",
    "Undo History Help Text",
    "",
    "Switch state. Right-click for more options."
};

inline const juce::String RURDrawSVGPath[RURNumButtons] {
    nullPath, nullPath, nullPath, nullPath, nullPath, nullPath, randPath, MIDIPath,
    propPath, nullPath, nullPath, undoPath, nullPath, redoPath, nullPath
};

//==============================================================================
// Colour scheme. The computed colours come from the hues of three base colours.

inline const juce::Colour prColour { 0xFFF7797D };
inline const float primaryHue = prColour.getHue();
inline const juce::Colour PRIMARY_COLOUR { primaryHue, 0.21f, 0.89f, (juce::uint8) 0xFF };

inline const juce::Colour seColour { 0xFFFBD786 };
inline const float secondaryHue = seColour.getHue();
inline const juce::Colour SECONDARY_COLOUR { secondaryHue, 0.21f, 1.0f, (juce::uint8) 0xFF };

inline const juce::Colour coColour { 0xFFC6FFDD };
inline const float compHue = coColour.getHue();
inline const juce::Colour COMPLIMENTARY_COLOUR { compHue, 0.8f, 0.41f, (juce::uint8) 0xFF };

inline const juce::Colour SHADE_COLOUR = PRIMARY_COLOUR.withLightness (0.05f);

inline const float backHue = compHue;
inline const juce::Colour BACKGROUND_GRAD { backHue, 0.14f, 0.89f, (juce::uint8) 0xFF };

inline const float headerHue = primaryHue;
inline const juce::Colour HEADER_COLOUR = juce::Colour::fromHSL (headerHue, 0.1f, 0.8f, 1.0f);

inline const juce::Colour RURColour_1 { 0xFF696969 };
inline const juce::Colour RURColour_2 { 0x00000000 }; // transparent black, not transparent white
inline const juce::Colour RURColour_3 { 0x4C000000 };
inline const juce::Colour RURColour_4 { 0x99000000 };
inline const juce::Colour RURColour_5 { 0x4C696969 };
inline const juce::Colour RURColour_6 { 0xCC000000 };

inline const juce::Colour SILKSCREEN_COLOUR { juce::Colours::white };

inline const juce::Colour VU_COLOUR { 0xFF7D7D7D };
inline const juce::Colour VU_BACKGROUND_COLOUR { 0xCC000000 };

//==============================================================================
// Component property keys shared by the parameter controls and the look-and-feel.

/** int: the control's row in the parameter tables. */
inline const juce::Identifier INDEX_PROPERTY { "INDEX" };
/** bool: a positive value is shown with a leading "+". */
inline const juce::Identifier SIGNED_PROPERTY { "SIGNED" };
/** text: appended to a shown value (a blank and the unit, or empty). */
inline const juce::Identifier SUFFIX_PROPERTY { "SUFFIX" };
/** bool, on a knob's slider: the value arc or track starts at the centre of the range. */
inline const juce::Identifier IS_SYMMETRIC_PROPERTY { "IS_SYMMETRIC" };
