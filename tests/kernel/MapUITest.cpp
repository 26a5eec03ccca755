/*
 * Checks the control map that is built from a kernel's declared controls and from hand-made box
 * and control sequences. Each control is expected under its bare label and under a slash-joined
 * path of the enclosing box labels, and setControlValue and getControlSlot must reach the same
 * float slot through either key. The KernelMap fixture lets the real kernel declare its controls
 * once at 48 kHz. The free-standing tests drive MapUI directly to pin down blank handling, which
 * control kinds are recorded, duplicate keys, lookup order and an unbalanced closeBox. All lookups
 * are exact string matches, so case, blanks and a missing leading slash all miss.
 */
#include "kernel/MapUI.h"
#include "kernel/mydsp.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace
{
    struct KernelMap : ::testing::Test
    {
        KernelMap()
        {
            kernel.init (48000);
            kernel.buildUserInterface (&map);
        }

        // Dereferences the label map's stored pointer; at() throws std::out_of_range for an
        // unknown label, so a missing control fails the test instead of reading a stray address.
        float& slot (const char* label) { return *map.getLabelMap().at (label); }

        mydsp kernel;
        MapUI map;
    };

    // Expected label-to-path pairs for every kernel control. A box label that itself contains a
    // slash stays as it is and so reads as extra path segments.
    const std::pair<const char*, const char*> kernelPaths[] = {
        { "ALPHA_SMOOTH", "/Hiss_Garden/0x00/0x00/ALPHA_SMOOTH" },
        { "TONE", "/Hiss_Garden/0x00/0x00/TONE" },
        { "LOW_CUT_ORDER", "/Hiss_Garden/0x00/Low-Pass/High-Pass/LOW_CUT_ORDER" },
        { "LOW_CUT_FREQ", "/Hiss_Garden/0x00/Low-Pass/High-Pass/LOW_CUT_FREQ" },
        { "HIGH_CUT_FREQ", "/Hiss_Garden/0x00/Low-Pass/High-Pass/HIGH_CUT_FREQ" },
        { "HIGH_CUT_ORDER", "/Hiss_Garden/0x00/Low-Pass/High-Pass/HIGH_CUT_ORDER" },
        { "GATE", "/Hiss_Garden/0x00/GATE" },
        { "GAIN", "/Hiss_Garden/0x00/GAIN" },
        { "ATTACK", "/Hiss_Garden/0x00/Envelope/ATTACK" },
        { "RELEASE", "/Hiss_Garden/0x00/Envelope/RELEASE" },
    };
}

TEST_F (KernelMap, HoldsTenPathsAndTenLabelsForTheSameTenSlots)
{
    EXPECT_EQ (map.getPathMap().size(), 10u);
    EXPECT_EQ (map.getLabelMap().size(), 10u);

    // For each pair there must be exactly one entry under each key, and both entries must point to
    // the same slot.
    for (const auto& [label, path] : kernelPaths)
    {
        ASSERT_EQ (map.getPathMap().count (path), 1u) << path;
        ASSERT_EQ (map.getLabelMap().count (label), 1u) << label;
        EXPECT_EQ (map.getPathMap().at (path), map.getLabelMap().at (label)) << label;
    }

    // Ten distinct slots.
    std::set<float*> slots;
    // The set drops repeated pointers, so a size of 10 means no two labels share a slot.
    for (const auto& entry : map.getLabelMap())
        slots.insert (entry.second);
    EXPECT_EQ (slots.size(), 10u);
}

TEST_F (KernelMap, LabelAndPathWriteTheSameSlot)
{
    for (const auto& [label, path] : kernelPaths)
    {
        // Label and path writes alternate with different values, so each check sees only the write
        // just made and not a leftover one.
        map.setControlValue (label, 1.25f);
        EXPECT_EQ (slot (label), 1.25f) << label;
        map.setControlValue (path, -3.5f);
        EXPECT_EQ (slot (label), -3.5f) << path;
        EXPECT_EQ (map.getControlSlot (path), map.getControlSlot (label)) << path;
    }
}

TEST_F (KernelMap, UnknownOrMiscasedNamesChangeNothing)
{
    // Snapshots every slot first, so a stray write to any control is caught, not only one to TONE.
    std::map<std::string, float> before;
    for (const auto& entry : map.getLabelMap())
        before[entry.first] = *entry.second;

    // Near misses of a real label or path: wrong case, an added blank, an empty string, the root
    // alone, a blank where the path has an underscore, and no leading slash. Each must resolve to
    // nullptr.
    for (const char* name : { "tone", "Tone", "TONE ", " TONE", "", "/", "/hiss_garden/0x00/0x00/TONE",
                              "/Hiss Garden/0x00/0x00/TONE", "Hiss_Garden/0x00/0x00/TONE", "VOLUME" })
    {
        map.setControlValue (name, 99.0f);
        EXPECT_EQ (map.getControlSlot (name), nullptr) << name;
    }

    for (const auto& entry : map.getLabelMap())
        EXPECT_EQ (*entry.second, before[entry.first]) << entry.first;
}

TEST_F (KernelMap, LabelStackIsEmptyAfterTheKernelDeclaredItsControls)
{
    // buildPath prefixes the current box stack, so a result of only /X shows that every box the
    // kernel opened was closed again.
    EXPECT_EQ (map.buildPath ("X"), "/X");
}

TEST (MapUI, BlanksBecomeUnderscoresInPathsOnly)
{
    MapUI map;
    float cutoff = 0.0f;
    map.openVerticalBox ("Outer Box");
    map.openHorizontalBox ("0x00");
    map.addHorizontalSlider ("Cut Off", &cutoff, 0, 0, 1, 0.1f);
    map.closeBox();
    map.closeBox();

    ASSERT_EQ (map.getLabelMap().count ("Cut Off"), 1u);
    ASSERT_EQ (map.getPathMap().count ("/Outer_Box/0x00/Cut_Off"), 1u);

    // The label key keeps its blanks, while every path segment, box and control alike, turns
    // blanks into underscores.
    map.setControlValue ("Cut Off", 1.0f);
    EXPECT_EQ (cutoff, 1.0f);
    map.setControlValue ("/Outer_Box/0x00/Cut_Off", 2.0f);
    EXPECT_EQ (cutoff, 2.0f);

    // Neither form works under the other key, and a path that skips a box also misses.
    for (const char* miss : { "Cut_Off", "/Outer Box/0x00/Cut Off", "/Outer_Box/Cut_Off" })
    {
        map.setControlValue (miss, 3.0f);
        EXPECT_EQ (cutoff, 2.0f) << miss;
    }
}

TEST (MapUI, EveryKindOfControlIsRecordedButSoundfilesAndDeclarationsAreNot)
{
    MapUI map;
    float zones[7] = {};
    map.openTabBox ("Tabs");
    map.addButton ("button", &zones[0]);
    map.addCheckButton ("check", &zones[1]);
    map.addVerticalSlider ("vslider", &zones[2], 0, 0, 1, 0);
    map.addHorizontalSlider ("hslider", &zones[3], 0, 0, 1, 0);
    map.addNumEntry ("entry", &zones[4], 0, 0, 1, 0);
    map.addHorizontalBargraph ("hbar", &zones[5], 0, 1);
    map.addVerticalBargraph ("vbar", &zones[6], 0, 1);
    map.addSoundfile ("sound", "file.wav", nullptr);
    map.declare (&zones[0], "unit", "Hz");
    map.declare (nullptr, "tooltip", "none");
    map.closeBox();

    // The soundfile and both declare calls, including the one with a null zone, must add nothing,
    // so only the seven value controls remain.
    EXPECT_EQ (map.getPathMap().size(), 7u);
    EXPECT_EQ (map.getLabelMap().size(), 7u);
    EXPECT_EQ (map.getLabelMap().count ("sound"), 0u);

    const char* labels[] = { "button", "check", "vslider", "hslider", "entry", "hbar", "vbar" };

    for (int i = 0; i < 7; ++i)
    {
        // Each zone gets a distinct value i + 1, for example hslider at index 3 gets 4, so a write
        // that lands in the wrong zone shows up.
        map.setControlValue (std::string ("/Tabs/") + labels[i], (float) i + 1);
        EXPECT_EQ (zones[i], (float) i + 1) << labels[i];
    }
}

TEST (MapUI, LaterControlWithTheSameKeyReplacesTheEarlier)
{
    MapUI map;
    float first = 0.0f, second = 0.0f;
    map.openHorizontalBox ("A");
    map.addHorizontalSlider ("level", &first, 0, 0, 1, 0);
    map.closeBox();
    map.openHorizontalBox ("B");
    map.addHorizontalSlider ("level", &second, 0, 0, 1, 0);
    map.closeBox();

    // The paths differ, so both controls are kept there, but the label map holds one entry for
    // level: the later control. The earlier one stays reachable through /A/level.
    EXPECT_EQ (map.getLabelMap().size(), 1u);
    EXPECT_EQ (map.getPathMap().size(), 2u);

    map.setControlValue ("level", 5.0f);
    EXPECT_EQ (first, 0.0f);
    EXPECT_EQ (second, 5.0f);
    map.setControlValue ("/A/level", 7.0f);
    EXPECT_EQ (first, 7.0f);
}

TEST (MapUI, PathMapIsSearchedBeforeTheLabelMap)
{
    MapUI map;
    float nested = 0.0f, oddlyNamed = 0.0f;
    map.openHorizontalBox ("X");
    map.addHorizontalSlider ("B", &nested, 0, 0, 1, 0);
    map.closeBox();
    map.addHorizontalSlider ("/X/B", &oddlyNamed, 0, 0, 1, 0); // its label equals the other's path

    // The string /X/B is the nested control's path and the other control's label. Reaching nested
    // shows that the path map is consulted before the label map.
    map.setControlValue ("/X/B", 4.0f);
    EXPECT_EQ (nested, 4.0f);
    EXPECT_EQ (oddlyNamed, 0.0f);
    EXPECT_EQ (map.getControlSlot ("/X/B"), &nested);
    EXPECT_EQ (map.getControlSlot ("B"), &nested);
}

TEST (PathBuilder, KeepsSlashesAndPlaceholderBoxes)
{
    PathBuilder builder;
    // With nothing pushed, the path is a single slash followed by the label.
    EXPECT_EQ (builder.buildPath ("GAIN"), "/GAIN");
    builder.pushLabel ("Hiss Garden");
    builder.pushLabel ("0x00");
    builder.pushLabel ("Low-Pass/High-Pass");
    // Slashes in a pushed label are kept verbatim; only blanks, here in the first box and in the
    // control label, become underscores.
    EXPECT_EQ (builder.buildPath ("LOW CUT"), "/Hiss_Garden/0x00/Low-Pass/High-Pass/LOW_CUT");
}

TEST (MapUI, UnbalancedCloseBoxIsHarmless)
{
    MapUI map;
    float v = 0.0f;
    // closeBox on an empty stack must leave later paths intact, so the next control still lands at
    // the root as /GATE.
    map.closeBox();
    map.addCheckButton ("GATE", &v);
    EXPECT_EQ (map.getPathMap().count ("/GATE"), 1u);
}
