/*
 * Checks the editor's constant tables against exact expected values. The tables cover each
 * button's identity texts by button number, which buttons carry SVG icon paths, and the parsed
 * geometry and holes of those icons. They also cover the colour constants, the hue floats and the
 * property identifiers. The tests only read globals from the editor tables header; the one side
 * effect is a PNG strip of the five icons handed to the snapshot support.
 */
#include "controls/CRVEditorTables.h"

#include "support/SnapshotSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <map>

#include <cstring>

namespace
{
// One expected row of the button tables; id is the index used into each of the parallel RUR
// arrays.
struct ButtonRow
{
    int id;
    const char* componentID;
    const char* label;
    const char* title;
    const char* description;
    const char* helpText;
};

// Rows are listed in id order, and the static_assert below ties their count to RURNumButtons. Undo
// and Redo expect an empty help text.
const ButtonRow buttonRows[] = {
    { 0, "INIT", "INIT", "New Preset Button", "Init Description", "Create a new preset." },
    { 1, "SAVE", "SAVE", "Save Preset Button", "Save Description", "Save preset." },
    { 2, "SAVEAS", "SAVE AS", "Save As Preset Button", "Save As Description", "Save as a new preset" },
    { 3, "PRESET_MENU", "Preset Menu", "Preset Menu Combo Box", "Preset Menu Description", "Load preset." },
    { 4, "PREV_PRESET", "Previous Preset", "Previous Preset Button", "Previous Preset Description", "Load previous preset." },
    { 5, "NEXT_PRESET", "Next Preset", "Next Preset Button", "Next Preset Description", "Load next preset" },
    { 6, "RANDOMIZE", "Randomize", "Randomize Parameters Button", "Randomize Description", "Randomize all parameters." },
    { 7, "MIDI_LEARN", "MIDI Learn", "MIDI Learn Button", "MIDI Learn Description", "Assign MIDI controller to parameters." },
    { 8, "PROPERTIES", "Properties", "Properties Window Button", "Properties Description", "Open 'About' window." },
    { 9, "PANIC", "Panic", "Panic Button", "Panic Description", "Turn all sounds off." },
    { 10, "OS_MENU", "OS Menu", "OS Menu Combo Box", "OS Menu Description", "Set oversampling rate." },
    { 11, "UNDO", "Undo", "Undo Button", "Undo Description", "" },
    { 12, "UNDO_MENU", "Undo History", "Undo History Combo Box", "Undo History Description", "Undo History Help Text" },
    { 13, "REDO", "Redo", "Redo Button", "Redo Description", "" },
    { 14, "STATE", "State", "State Combo Box", "State Description", "Switch state. Right-click for more options." },
};

// Parses SVG path data into a juce::Path and returns its bounding box in the path's own units,
// with no scaling.
juce::Rectangle<float> iconBounds (const juce::String& svg)
{
    return juce::Drawable::parseSVGPath (svg).getBounds();
}
} // namespace

TEST (EditorTables, EveryButtonRowHasItsExactTexts)
{
    // Adding or removing a button without updating this table fails the build rather than the test
    // run.
    static_assert (std::size (buttonRows) == RURNumButtons);

    for (const auto& row : buttonRows)
    {
        // Tags every failure in this pass with the row id, so a mismatch names its button.
        SCOPED_TRACE (row.id);
        EXPECT_EQ (RURButtonID[row.id], juce::String (row.componentID));
        EXPECT_EQ (RURButtonLabel[row.id], juce::String (row.label));
        EXPECT_EQ (RURButtonTitle[row.id], juce::String (row.title));
        EXPECT_EQ (RURButtonDescription[row.id], juce::String (row.description));
        EXPECT_EQ (RURButtonHelpText[row.id], juce::String (row.helpText));
    }
}

TEST (EditorTables, OnlyTheIconButtonsHaveIcons)
{
    // Only ids 6, 7, 8, 11 and 13 own an icon; the strings are compared by content through the
    // stored pointers.
    const std::map<int, const juce::String*> icons { { 6, &randPath }, { 7, &MIDIPath }, { 8, &propPath },
                                                      { 11, &undoPath }, { 13, &redoPath } };

    for (int id = 0; id < RURNumButtons; ++id)
    {
        SCOPED_TRACE (id);
        const auto icon = icons.find (id);

        // Every other button must have an empty path, so no stray icon is drawn.
        if (icon == icons.end())
            EXPECT_TRUE (RURDrawSVGPath[id].isEmpty());
        else
            EXPECT_EQ (RURDrawSVGPath[id], *icon->second);
    }

    EXPECT_TRUE (nullPath.isEmpty());
}

TEST (EditorTables, IconPathsParseIntoTheirStatedBoxes)
{
    // Pinning the lengths makes any edit to the undo or redo path data show up here.
    EXPECT_EQ (undoPath.length(), 100);
    EXPECT_EQ (redoPath.length(), 104);

    // The stated box of each icon, how far inside that box the parsed curve may fall, and its
    // number of sub-paths.
    struct Case { const juce::String* path; float left, top, right, bottom, slack; int subPaths; };

    // The curves of the long icons may fall slightly inside their stated extremes.
    const Case cases[] = {
        { &undoPath, 66.4f, 31.0f, 496.4f, 481.0f, 2.0f, 1 },
        { &redoPath, 15.6f, 31.0f, 445.7f, 481.0f, 2.0f, 1 },
        { &randPath, 1602.0f, 1602.0f, 11197.0f, 11197.0f, 1.0f, 6 },
        { &propPath, 47.0f, 48.0f, 465.0f, 464.0f, 6.0f, 2 },
        { &MIDIPath, 2.0f, 2.0f, 22.0f, 22.0f, 0.1f, 7 },
    };

    for (const auto& c : cases)
    {
        const auto path = juce::Drawable::parseSVGPath (*c.path);
        const auto b = path.getBounds();
        SCOPED_TRACE (c.path->substring (0, 20));

        // These four checks allow only 0.01 of float rounding beyond the stated box, while the
        // EXPECT_NEAR checks below allow the curve to sit up to slack inside it. For undo, the
        // left edge must lie between 66.39 and 68.4.
        EXPECT_GE (b.getX(), c.left - 0.01f);
        EXPECT_GE (b.getY(), c.top - 0.01f);
        EXPECT_LE (b.getRight(), c.right + 0.01f);
        EXPECT_LE (b.getBottom(), c.bottom + 0.01f);
        EXPECT_NEAR (b.getX(), c.left, c.slack);
        EXPECT_NEAR (b.getRight(), c.right, c.slack);
        EXPECT_NEAR (b.getY(), c.top, c.slack);
        EXPECT_NEAR (b.getBottom(), c.bottom, c.slack);

        // Counts path starts and closes separately; both must equal subPaths, so each icon has
        // exactly that many pieces and as many closes.
        int started = 0, closed = 0;
        for (juce::Path::Iterator it (path); it.next();)
        {
            started += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
            closed += it.elementType == juce::Path::Iterator::closePath ? 1 : 0;
        }

        EXPECT_EQ (started, c.subPaths);
        EXPECT_EQ (closed, c.subPaths);
    }
}

TEST (EditorTables, RedoIconMirrorsUndoIcon)
{
    const auto undo = iconBounds (undoPath);
    const auto redo = iconBounds (redoPath);

    // Redo must be undo reflected across x = 256 of a 512-unit box. Undo's right edge of 496.4
    // gives 512 - 496.4 = 15.6, which is redo's stated left edge.
    EXPECT_NEAR (redo.getX(), 512.0f - undo.getRight(), 0.5f);
    EXPECT_NEAR (redo.getRight(), 512.0f - undo.getX(), 0.5f);
    // The mirror is horizontal only, so the top and bottom edges must match.
    EXPECT_NEAR (redo.getY(), undo.getY(), 0.5f);
    EXPECT_NEAR (redo.getBottom(), undo.getBottom(), 0.5f);
}

TEST (EditorTables, IconsHaveHoles)
{
    // A pip of the die, the gear's centre and the connector's inner face must stay empty
    // under the default non-zero winding rule.
    EXPECT_FALSE (juce::Drawable::parseSVGPath (randPath).contains (6399.5f, 6399.5f));
    // A point 1300 units below the tested pip lies in the filled face, so the false result above
    // comes from a hole and not from a point outside the shape.
    EXPECT_TRUE (juce::Drawable::parseSVGPath (randPath).contains (6399.5f, 6399.5f + 1300.0f));
    EXPECT_TRUE (juce::Drawable::parseSVGPath (randPath).contains (5000.0f, 6399.5f));
    EXPECT_FALSE (juce::Drawable::parseSVGPath (propPath).contains (256.0f, 256.0f));
    EXPECT_TRUE (juce::Drawable::parseSVGPath (propPath).contains (256.0f, 130.0f));
    EXPECT_FALSE (juce::Drawable::parseSVGPath (MIDIPath).contains (12.0f, 14.5f));
    EXPECT_TRUE (juce::Drawable::parseSVGPath (MIDIPath).contains (12.0f, 3.0f));
    EXPECT_TRUE (juce::Drawable::parseSVGPath (MIDIPath).contains (12.0f, 18.5f)) << "the key notch";
    EXPECT_TRUE (juce::Drawable::parseSVGPath (MIDIPath).contains (12.0f, 8.6f)) << "the top pin";

    // For a look at the five icons side by side.
    juce::Image strip (juce::Image::ARGB, 5 * 64, 64, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colours::black);
    int slot = 0;

    for (auto* svg : { &undoPath, &redoPath, &randPath, &propPath, &MIDIPath })
    {
        auto path = juce::Drawable::parseSVGPath (*svg);
        // Each cell sits at x = 64 * slot and is shrunk by 4 pixels on every side, leaving 56 by
        // 56. The second slot, for example, spans x 68 to 124.
        const auto area = juce::Rectangle<float> (64.0f, 64.0f).withX (64.0f * (float) slot++).reduced (4.0f);
        // Passing true keeps each icon's aspect ratio, so an icon that is not square is centred in
        // its cell.
        g.fillPath (path, path.getTransformToScaleToFit (area, true));
    }

    snapshot::writePng (strip, "icons");
}

TEST (EditorTables, ColourSchemeValues)
{
    // The name is only used in the failure message; argb is the expected packed value.
    struct Case { const char* name; const juce::Colour* colour; juce::uint32 argb; };

    const Case cases[] = {
        { "prColour", &prColour, 0xFFF7797D },
        { "PRIMARY_COLOUR", &PRIMARY_COLOUR, 0xFFE3B3B5 },
        { "seColour", &seColour, 0xFFFBD786 },
        { "SECONDARY_COLOUR", &SECONDARY_COLOUR, 0xFFFFEFC9 },
        { "coColour", &coColour, 0xFFC6FFDD },
        { "COMPLIMENTARY_COLOUR", &COMPLIMENTARY_COLOUR, 0xFF156937 },
        { "SHADE_COLOUR", &SHADE_COLOUR, 0xFF130707 },
        { "BACKGROUND_GRAD", &BACKGROUND_GRAD, 0xFFC3E3D0 },
        { "HEADER_COLOUR", &HEADER_COLOUR, 0xFFD1C7C7 },
        { "RURColour_1", &RURColour_1, 0xFF696969 },
        { "RURColour_2", &RURColour_2, 0x00000000 },
        { "RURColour_3", &RURColour_3, 0x4C000000 },
        { "RURColour_4", &RURColour_4, 0x99000000 },
        { "RURColour_5", &RURColour_5, 0x4C696969 },
        { "RURColour_6", &RURColour_6, 0xCC000000 },
        { "SILKSCREEN_COLOUR", &SILKSCREEN_COLOUR, 0xFFFFFFFF },
        { "VU_COLOUR", &VU_COLOUR, 0xFF7D7D7D },
        { "VU_BACKGROUND_COLOUR", &VU_BACKGROUND_COLOUR, 0xCC000000 },
    };

    // Compares the full packed ARGB, so alpha differences count as much as colour differences.
    for (const auto& c : cases)
        EXPECT_EQ (c.colour->getARGB(), c.argb) << c.name << " is " << c.colour->toDisplayString (true);

    // The VU background and RURColour_6 must stay the same colour.
    EXPECT_EQ (VU_BACKGROUND_COLOUR, RURColour_6);
    // Transparent white has zero alpha but non-zero colour channels, so this inequality shows the
    // whole packed value is compared, not just the transparency.
    EXPECT_NE (RURColour_2, juce::Colours::transparentWhite);
}

TEST (EditorTables, HuesAreTheExactFloats)
{
    // Copies the float's bytes into an integer, so the check is bit-exact rather than a float
    // comparison with tolerance.
    auto bits = [] (float f) { juce::uint32 u; std::memcpy (&u, &f, sizeof u); return u; };

    EXPECT_EQ (bits (primaryHue), 0x3F7EA540u);
    EXPECT_EQ (bits (secondaryHue), 0x3DEC4EC6u);
    EXPECT_EQ (bits (compHue), 0x3ECD1973u);
    // The background and header hues must stay identical to the hues they reuse.
    EXPECT_EQ (backHue, compHue);
    EXPECT_EQ (headerHue, primaryHue);
}

TEST (EditorTables, PropertyKeys)
{
    // Each identifier's string must match the text stored in value trees.
    EXPECT_EQ (INDEX_PROPERTY.toString(), "INDEX");
    EXPECT_EQ (SIGNED_PROPERTY.toString(), "SIGNED");
    EXPECT_EQ (SUFFIX_PROPERTY.toString(), "SUFFIX");
    EXPECT_EQ (IS_SYMMETRIC_PROPERTY.toString(), "IS_SYMMETRIC");
}
