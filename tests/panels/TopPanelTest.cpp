/*
 * Tests the editor's top panel: the layout of its buttons and preset box, how the preset state
 * survives closing and reopening the editor, randomisation, and the about window toggle. It also
 * tests the header look-and-feel's drawing and text fitting. Randomisation is checked against a
 * twin Random with the same seed that replays the draws in order. The tests therefore pin the
 * exact order of draws as well as what locks protect and how the cut-off pair and the slopes land.
 * Text fitting narrows a name down to a minimum scale before cutting it with dots, keeping the
 * trailing star of an edited preset.
 */
#include "controls/CRVArrowButton.h"
#include "controls/CRVEditorTables.h"
#include "panels/CRVHeaderLookAndFeel.h"
#include "panels/CRVPropertiesWindow.h"
#include "processor/CRVParameterTables.h"
#include "state/CRVPropManager.h"
#include "support/HeaderTestFixture.h"

#include <array>

using TopPanelTest = HeaderTestFixture;

namespace
{
// Index order of the processor's parameters as read by normalisedValues: 5 and 6 are the cut-off
// pair randomised together, and 7 and 8 are the stepped slopes.
const char* const parameterIDs[] = { "GATE", "GAIN", "ATTACK", "RELEASE", "TONE",
                                     "LOW_CUT_FREQ", "HIGH_CUT_FREQ", "LOW_CUT_ORDER", "HIGH_CUT_ORDER" };

// Reads the normalised 0..1 values of the first nine parameters, by index.
std::array<float, 9> normalisedValues (CRVHissGardenAudioProcessor& p)
{
    std::array<float, 9> values {};

    for (int i = 0; i < 9; ++i)
        values[(size_t) i] = p.getParameters()[i]->getValue();

    return values;
}

/** A header built on its own, without the rest of the editor. */
struct StandaloneHeader
{
    explicit StandaloneHeader (CRVHissGardenAudioProcessor& p) : processor (p), header (&p) {}

    // Runs before the header member is destroyed, clearing the registry's pointers to the preset
    // box and save button while the header still exists.
    ~StandaloneHeader()
    {
        processor.controllerManager->presetBox = nullptr;
        processor.controllerManager->saveButton = nullptr;
    }

    CRVHissGardenAudioProcessor& processor;
    CRVTopPanel header;
};
} // namespace

TEST_F (TopPanelTest, LayoutAtTheEditorsSizes)
{
    struct Case
    {
        int editorWidth, editorHeight;
        juce::Rectangle<int> headerBounds, init, save, saveAs, display, randomize, properties;
    };

    // At both sizes the preset display is centred: 189 + 121 / 2 is about 250 of 500, and 278 +
    // 177 / 2 about 367 of 734. The three left buttons step by 50 and 73 pixels, and properties
    // ends 2 and 3 pixels short of the right edge.
    const Case cases[] = {
        { 500, 346, { 0, 0, 500, 53 }, { 2, 10, 46, 33 }, { 52, 10, 46, 33 }, { 102, 10, 46, 33 },
          { 189, 10, 121, 33 }, { 418, 10, 38, 33 }, { 460, 10, 38, 33 } },
        { 734, 480, { 0, 0, 734, 73 }, { 3, 14, 67, 45 }, { 76, 14, 67, 45 }, { 149, 14, 67, 45 },
          { 278, 14, 177, 45 }, { 621, 14, 52, 45 }, { 679, 14, 52, 45 } },
    };

    openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.editorWidth) + "x" + juce::String (c.editorHeight));
        editor->setSize (c.editorWidth, c.editorHeight);
        auto& h = header();

        EXPECT_EQ (h.getBounds(), c.headerBounds);
        EXPECT_EQ (h.initButton->getBounds(), c.init);
        EXPECT_EQ (h.saveButton->getBounds(), c.save);
        EXPECT_EQ (h.saveAsButton->getBounds(), c.saveAs);
        EXPECT_EQ (h.presetDisplay->getBounds(), c.display);
        EXPECT_EQ (h.randomizeButton->getBounds(), c.randomize);
        EXPECT_EQ (h.propertiesButton->getBounds(), c.properties);
    }

    // The preset display's arrows sit at the ends of its box, inset by a third of its height.
    editor->setSize (500, 346);
    // The box is 121 x 33, so a third of its height is 11. The arrows are 11 square, 11 down, at x
    // 11 and at 121 - 11 - 11 = 99.
    EXPECT_EQ (display().prevPresetButton->getBounds(), juce::Rectangle<int> (11, 11, 11, 11));
    EXPECT_EQ (display().nextPresetButton->getBounds(), juce::Rectangle<int> (99, 11, 11, 11));
}

TEST_F (TopPanelTest, OpeningTheEditorKeepsThePresetState)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();
    display().updatePreset (0);
    runMessageLoop();

    // Unedited: reopening selects the preset again and adds no step.
    auto steps = undoSteps();
    closeEditor();
    openEditor();
    runMessageLoop();

    EXPECT_EQ (box().getSelectedItemIndex(), 0);
    EXPECT_FALSE (saveEnabled());
    EXPECT_EQ (undoSteps(), steps);

    // Edited: the edit stays marked, and the link to the preset stays.
    editParameter ("GAIN", 6.0f);
    steps = undoSteps();
    const auto id = identityID();

    // Reopening twice checks that a restored state survives being restored again.
    for (int reopen = 0; reopen < 2; ++reopen)
    {
        closeEditor();
        openEditor();
        runMessageLoop();

        EXPECT_TRUE (saveEnabled());
        EXPECT_TRUE (registry().hasUnsavedChanges);
        // An edited preset shows no selected item, with the name plus a star as the box's
        // placeholder text, while the preset index and identity still point at Pads.
        EXPECT_EQ (box().getSelectedItemIndex(), -1);
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");
        EXPECT_EQ (presets().currentPresetIndex, 0);
        EXPECT_EQ (identityID(), id);
        EXPECT_EQ (identityName(), "Pads");
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
        EXPECT_EQ (undoSteps(), steps);
    }
}

TEST_F (TopPanelTest, RandomizeMarksThePresetEditedLikeAnyEdit)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();
    display().updatePreset (0);
    ASSERT_FALSE (saveEnabled());

    // The click is delivered with the inner button, the one whose events the header handles.
    header().buttonClicked (header().randomizeButton->innerButton.get());

    for (int reopen = 0; reopen < 2; ++reopen)
    {
        SCOPED_TRACE (reopen);
        EXPECT_EQ (box().getSelectedItemIndex(), -1);
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");
        EXPECT_TRUE (saveEnabled());
        EXPECT_TRUE (registry().hasUnsavedChanges);
        // The proposed save name drops the star and stays the preset's own name.
        EXPECT_EQ (CRVApplicationCommandManager::proposedName (presets()), "Pads");

        closeEditor();
        openEditor();
        runMessageLoop();
    }

    // Without a preset file there is nothing SAVE could write.
    header().buttonClicked (header().initButton->innerButton.get());
    runMessageLoop();
    header().buttonClicked (header().randomizeButton->innerButton.get());
    // After INIT there is no preset, so the edited placeholder is Untitled with a star and SAVE
    // stays disabled.
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
    EXPECT_FALSE (saveEnabled());
}

//==============================================================================
TEST (TopPanel, CutOffPositionsFollowAScaleWithItsMiddleAt1000Hz)
{
    const juce::NormalisableRange<float> range (20.0f, 20000.0f, 0.001f);

    struct Case
    {
        float position, hertz, tolerance;
    };

    // Position 0.5 maps to 1000 Hz within 0.01 Hz, and position 0 to exactly 20 Hz. Each result
    // must stay a normalised value in 0..1.
    const Case cases[] = { { 0.5f, 1000.0f, 0.01f }, { 0.25f, 68.06f, 0.05f }, { 0.75f, 5737.0f, 1.0f },
                           { 0.0f, 20.0f, 0.0f },    { 0.999999f, 20000.0f, 0.1f } };

    for (const auto& c : cases)
    {
        const auto u = CRVTopPanel::cutOffValueForPosition (range, c.position);
        EXPECT_GE (u, 0.0f);
        EXPECT_LE (u, 1.0f);
        EXPECT_NEAR (range.convertFrom0to1 (u), c.hertz, c.tolerance) << c.position;
    }
}

class RandomizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the stored presets gives each test an empty preset folder.
        CRVPresetManager::getPresetFolder ("HissGarden").deleteRecursively();
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        header = std::make_unique<StandaloneHeader> (*processor);
    }

    void TearDown() override
    {
        // The header goes first, since it was built on the processor.
        header.reset();
        processor.reset();
    }

    void setLocks (std::initializer_list<bool> locks)
    {
        processor->propManager->randomLocks = juce::Array<bool> (locks);
    }

    /** The values the randomisation must give with this seed, from a twin of its draws. */
    std::array<float, 9> expectedValues (juce::int64 seed, const std::array<float, 9>& before) const
    {
        // Consumes one draw per unlocked parameter in index order, nextBool for a boolean and
        // nextFloat otherwise. A lock list shorter than nine leaves the rest unlocked. Each value
        // is taken through its range and back so that it lands on a legal step.
        juce::Random twin (seed);
        auto expected = before;
        const auto& locks = processor->propManager->randomLocks;
        const auto& params = processor->getParameters();

        for (int k = 0; k < 9; ++k)
        {
            if (k < locks.size() && locks[k])
                continue;

            auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[k]);
            const auto v = p->isBoolean() ? (twin.nextBool() ? 1.0f : 0.0f) : twin.nextFloat();
            expected[(size_t) k] = p->convertTo0to1 (p->convertFrom0to1 (v));
        }

        // Two more floats are always drawn, after the per-parameter draws and whatever the locks.
        // The smaller goes to the low cut-off and the larger to the high one, so low never exceeds
        // high. Any value drawn earlier for 5 or 6 is overwritten.
        const auto a = twin.nextFloat(), b = twin.nextFloat();

        for (const auto& [k, x] : { std::pair { 5, juce::jmin (a, b) }, std::pair { 6, juce::jmax (a, b) } })
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[k]);
            const auto u = CRVTopPanel::cutOffValueForPosition (p->getNormalisableRange(), x);
            expected[(size_t) k] = p->convertTo0to1 (p->convertFrom0to1 (u));
        }

        return expected;
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    std::unique_ptr<StandaloneHeader> header;
};

TEST_F (RandomizeTest, LocksDecideWhatChanges)
{
    struct Case
    {
        const char* name;
        std::vector<bool> locks;
        std::vector<int> unchanged;
    };

    // The unchanged lists leave out 5 and 6 even when they are locked, since the cut-off pair is
    // always redrawn.
    const Case cases[] = {
        { "default locks", { true, true, false, false, false, false, false, false, false }, { 0, 1 } },
        { "all locked", { true, true, true, true, true, true, true, true, true }, { 0, 1, 2, 3, 4, 7, 8 } },
        { "all but the slopes", { true, true, true, true, true, true, true, false, false }, { 0, 1, 2, 3, 4 } },
        { "nothing locked", { false, false, false, false, false, false, false, false, false }, {} },
        { "short lock list", { true }, { 0 } },
    };

    for (const auto& c : cases)
    {
        // Each case runs under three seeds, and the lock list is rebuilt from the case every time.
        for (const juce::int64 seed : { 1, 42, 20261214 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", seed " + juce::String (seed));
            processor->propManager->randomLocks.clearQuick();

            for (const bool lock : c.locks)
                processor->propManager->randomLocks.add (lock);

            const auto before = normalisedValues (*processor);
            const auto expected = expectedValues (seed, before);
            juce::Random random (seed);
            header->header.randomizeParameters (random);
            const auto after = normalisedValues (*processor);

            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR (after[(size_t) k], expected[(size_t) k], 1.0e-6f) << parameterIDs[k];

            // Locked values must be exactly equal, while the others only need to match the twin
            // within 1e-6.
            for (auto k : c.unchanged)
                EXPECT_EQ (after[(size_t) k], before[(size_t) k]) << parameterIDs[k];

            const auto low = processor->parameterState.getParameter ("LOW_CUT_FREQ");
            const auto high = processor->parameterState.getParameter ("HIGH_CUT_FREQ");
            // Compared in hertz, the low cut-off must not exceed the high one.
            EXPECT_LE (low->convertFrom0to1 (low->getValue()), high->convertFrom0to1 (high->getValue()));

            // The whole randomisation is one undoable transaction with this description.
            EXPECT_EQ (processor->undoManager.getUndoDescription(), "Randomize Parameters.");
        }
    }
}

TEST_F (RandomizeTest, SlopesLandOnTheirStepsWithTheNearestStepsOdds)
{
    // Only the two slopes are unlocked; the cut-off pair is still redrawn each run.
    setLocks ({ true, true, true, true, true, true, true, false, false });
    std::array<int, 5> counts {};
    juce::Random random (7);
    constexpr int runs = 3000;

    for (int run = 0; run < runs; ++run)
    {
        header->header.randomizeParameters (random);

        for (const auto* id : { "LOW_CUT_ORDER", "HIGH_CUT_ORDER" })
        {
            auto* p = processor->parameterState.getParameter (id);
            const auto slope = p->convertFrom0to1 (p->getValue());
            // Each slope must land on a whole step, which then indexes counts 0..4.
            ASSERT_EQ (slope, std::round (slope));
            ++counts[(size_t) slope];
        }

        // Clearing the undo history every 100 runs keeps it from growing over 3000 transactions.
        if (run % 100 == 0)
            processor->undoManager.clearUndoHistory();
    }

    // There are 6000 samples in all. Rounding a uniform value over 0..4 to its nearest step gives
    // the ends half-wide intervals, [0, 0.5) and [3.5, 4], so 1/8 each, and the middle steps 1/4
    // each.
    const double expected[] = { 0.125, 0.25, 0.25, 0.25, 0.125 };

    for (size_t s = 0; s < 5; ++s)
        EXPECT_NEAR (counts[s] / (2.0 * runs), expected[s], 0.025) << "slope " << s;
}

TEST_F (RandomizeTest, EachRandomisationIsOneUndoStepAtOnce)
{
    setLocks ({ true, true, true, true, true, true, true, false, false });
    juce::Label undoLabel;
    juce::Component undoControl, redoControl;
    juce::TextButton undoButton, redoButton;
    undoControl.addAndMakeVisible (undoButton);
    redoControl.addAndMakeVisible (redoButton);
    auto& registry = *processor->controllerManager;
    // The registry gets test buttons, each inside a parent whose help text it should set. The redo
    // parent starts with a stale text that must be cleared.
    registry.undoButton = &undoButton;
    registry.redoButton = &redoButton;
    redoControl.setHelpText ("Redo something");

    const auto original = normalisedValues (*processor);
    juce::Random random (3);

    // The first step comes through the button click, the second straight through
    // randomizeParameters with a seeded Random.
    header->header.buttonClicked (header->header.randomizeButton->innerButton.get());
    const auto first = normalisedValues (*processor);
    header->header.randomizeParameters (random);

    // After two randomisations, undo names the last step and redo is emptied and disabled.
    EXPECT_EQ (undoControl.getHelpText(), "Undo Randomize Parameters.");
    EXPECT_TRUE (undoButton.isEnabled());
    EXPECT_EQ (redoControl.getHelpText(), "");
    EXPECT_FALSE (redoButton.isEnabled());

    // Two quick clicks are two steps, each undone whole, with no message loop in between.
    auto& undo = processor->undoManager;
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Randomize Parameters.", "Randomize Parameters."));

    // Undo goes back through the value tree's plain values, so a skewed range may come back a few
    // ulps away from the normalised value it left.
    const auto expectValues = [this] (const std::array<float, 9>& expected)
    {
        const auto values = normalisedValues (*processor);

        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR (values[k], expected[k], 1.0e-6f) << "parameter " << k;
    };

    undo.undo();
    expectValues (first);
    undo.undo();
    expectValues (original);
    EXPECT_FALSE (undo.canUndo());

    // The buttons are locals, so the registry's pointers to them are cleared before they go.
    registry.undoButton = nullptr;
    registry.redoButton = nullptr;
}

TEST_F (RandomizeTest, PropertiesShowsAndHidesTheAboutWindowWhereItWas)
{
    auto& h = header->header;
    auto* properties = h.propertiesButton->innerButton.get();
    ASSERT_NE (h.aboutWindow, nullptr);
    EXPECT_FALSE (h.aboutWindow->isVisible());
    EXPECT_EQ (h.aboutWindow->getName(), "About");

    // Moving the window first shows that hiding and showing it again keeps its position.
    h.aboutWindow->setTopLeftPosition (31, 47);
    const auto bounds = h.aboutWindow->getBounds();

    h.buttonClicked (properties);
    EXPECT_TRUE (h.aboutWindow->isVisible());
    h.buttonClicked (properties);
    EXPECT_FALSE (h.aboutWindow->isVisible());
    h.buttonClicked (properties);
    EXPECT_TRUE (h.aboutWindow->isVisible());
    EXPECT_EQ (h.aboutWindow->getBounds(), bounds);

    // The window's own close button hides it as well.
    h.aboutWindow->closeButtonPressed();
    EXPECT_FALSE (h.aboutWindow->isVisible());
}

//==============================================================================
TEST (HeaderLookAndFeel, ButtonBoxesAndPresetBox)
{
    CRVHeaderLookAndFeel lnf;
    juce::TextButton button ("INIT");
    button.setSize (46, 33);

    struct Case
    {
        bool over, down;
        juce::Colour fill;
    };

    // The box's fill shows at its centre; the colour argument and the enabled state play no part.
    const Case cases[] = { { false, false, RURColour_4 }, { true, false, RURColour_3 },
                           { false, true, RURColour_6 },  { true, true, RURColour_6 } };

    for (const auto& c : cases)
    {
        for (const bool enabled : { true, false })
        {
            button.setEnabled (enabled);
            juce::Image image (juce::Image::ARGB, 46, 33, true);
            juce::Graphics g (image);
            // A red colour argument is passed, so any use of it would show at the centre; each
            // state is drawn for an enabled and for a disabled button.
            lnf.drawButtonBackground (g, button, juce::Colours::red, c.over, c.down);

            EXPECT_EQ (image.getPixelAt (23, 16).getARGB(), c.fill.getARGB());
            EXPECT_EQ (image.getPixelAt (0, 16).getAlpha(), 0);      // outside the 1.5-pixel inset
            EXPECT_EQ (image.getPixelAt (1, 16).getARGB(), 0xFF000000u); // the black outline
        }
    }

    // The font height is 11 for both 33- and 35-pixel buttons, so it does not follow the button's
    // height.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 33).getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 35).getHeight(), 11.0f);
    EXPECT_TRUE (lnf.getTextButtonFont (button, 33).isBold());

    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 121, 33);
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The text lies between the arrows (squares of the box's height at its ends, inset by a
    // third of it) and is drawn at the size computed here, on one line.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (22, 0, 77, 33));
    // The arrows are 33 square and inset by 11, so the text starts at 11 + 11 = 22 and spans 121 -
    // 2 * 22 = 77. Its font is half the box height, 16.5.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 16.5f);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (*label).getHeight(), 16.5f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.7f);

    juce::Label other;
    // Labels outside a combo box get a font of 12.
    EXPECT_FLOAT_EQ (lnf.getLabelFont (other).getHeight(), 12.0f);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), SILKSCREEN_COLOUR);
    box.setLookAndFeel (nullptr);
}

// A name that does not fit is cut at its end and gets "..."; an edited name keeps its "*" after
// them. What is returned always fits, unless not even the dots do.
TEST (HeaderLookAndFeel, TextsThatDoNotFitKeepTheUnsavedMark)
{
    const juce::Font font (20.0f);
    const juce::String longName ("Gentle Brown Hiss Night Layer 42");
    const auto widthOf = [&font] (const juce::String& s) { return font.getStringWidthFloat (s); };

    struct Case
    {
        juce::String text;
        float width;
        juce::String expected; // empty: shortened, checked by the rules below
    };

    // An empty expected text leaves the result to the general checks below. The exact cases cover
    // the edges: a text exactly as wide as its room is kept, and zero width leaves only the dots.
    // In ***, only the final star counts as the mark.
    const Case cases[] = {
        { "Pads", 200.0f, "Pads" },
        { "Pads*", 200.0f, "Pads*" },
        { "Untitled*", widthOf ("Untitled*"), "Untitled*" },
        { longName, 120.0f, {} },
        { longName + "*", 120.0f, {} },
        { longName + "*", widthOf (longName + "*") - 0.5f, {} },
        { "A          B*", widthOf ("A...*") + 1.0f, "A...*" },   // no blanks before the dots
        { longName, 0.0f, "..." },
        { longName + "*", 0.0f, "...*" },
        { "***", widthOf ("***") - 0.5f, "...*" },                 // only the last one is the mark
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + " in " + juce::String (c.width));
        const auto shown = CRVHeaderLookAndFeel::fitOnOneLine (c.text, font, c.width);

        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ (shown, c.expected);
            continue;
        }

        const auto edited = c.text.endsWithChar ('*');
        // Strips the dots and, if edited, the star, leaving the kept start of the text.
        const auto stem = shown.dropLastCharacters (edited ? 4 : 3);
        EXPECT_TRUE (shown.endsWith (edited ? "...*" : "...")) << shown;
        EXPECT_TRUE (stem.isNotEmpty()) << shown;
        EXPECT_TRUE (c.text.startsWith (stem)) << shown;
        EXPECT_LE (widthOf (shown), c.width) << shown;

        // The longest start that fits: the next one (blanks are dropped before the dots) would not.
        auto next = stem.length() + 1;

        // Blanks are skipped because the fitter drops them before the dots. For the stem Gentle,
        // next is 7 and text[6] is a blank, so the longer try is Gentle B followed by the dots.
        while (c.text[next - 1] == ' ')
            ++next;

        const auto longer = c.text.substring (0, next) + (edited ? "...*" : "...");
        EXPECT_GT (widthOf (longer), c.width) << shown;
    }
}

// A text that does not fit is first narrowed, as the framework's labels narrow theirs, down to
// their minimum scale, and only then cut short; what is drawn always fits.
TEST (HeaderLookAndFeel, TextsAreNarrowedBeforeTheyAreCut)
{
    const juce::Font font (20.0f);
    const juce::String name ("Garden One");
    const auto full = font.getStringWidthFloat (name);

    struct Case
    {
        const char* what;
        juce::String text;
        float width;
        bool whole;
        float scaleAtLeast, scaleAtMost;
    };

    // Widths are fractions of the text's full width. 0.9 needs a scale near 0.9, and 0.7 plus a
    // hair fits at exactly the 0.7 minimum. 0.6 cannot fit even then, so the text is cut at that
    // scale.
    const Case cases[] = {
        { "fits", name, full, true, 1.0f, 1.0f },
        { "a tenth too wide", name, full * 0.9f, true, 0.85f, 0.9f },
        { "needs the minimum", name, full * 0.7f + 0.01f, true, 0.7f, 0.7f },
        { "too wide at the minimum", name, full * 0.6f, false, 0.7f, 0.7f },
        { "edited, too wide at the minimum", name + "*", full * 0.6f, false, 0.7f, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fitted = CRVHeaderLookAndFeel::fitBoxText (c.text, font, c.width, 0.7f);

        EXPECT_EQ (fitted.text == c.text, c.whole) << fitted.text;
        // The 0.002 slack on both bounds leaves room for rounding in the computed scale.
        EXPECT_GE (fitted.font.getHorizontalScale(), c.scaleAtLeast - 0.002f);
        EXPECT_LE (fitted.font.getHorizontalScale(), c.scaleAtMost + 0.002f);
        EXPECT_LE (fitted.font.getStringWidthFloat (fitted.text), c.width) << fitted.text;
        // Narrowing changes only the horizontal scale, not the height.
        EXPECT_FLOAT_EQ (fitted.font.getHeight(), font.getHeight());

        if (! c.whole)
        {
            EXPECT_TRUE (fitted.text.endsWith (c.text.endsWithChar ('*') ? "...*" : "...")) << fitted.text;
        }
    }
}

// At the editor's default size, presets whose names differ only at their end look different in
// the box, saved and edited: their names show whole between the arrows, with the "*" of an edit.
TEST_F (TopPanelTest, NamesThatDifferAtTheirEndLookDifferentInTheBox)
{
    const juce::StringArray names { "Garden One", "Garden Two", "Rain_copy1", "Rain_copy2" };

    for (const auto& name : names)
        writePreset (name);

    openEditor();
    ASSERT_EQ (editor->getWidth(), 500);
    ASSERT_EQ (editor->getHeight(), 346);

    auto* label = dynamic_cast<juce::Label*> (box().getChildComponent (0));
    ASSERT_NE (label, nullptr);
    auto& lnf = dynamic_cast<CRVHeaderLookAndFeel&> (box().getLookAndFeel());
    // Fitting is checked against the label's bounds less its border, with the label's own font and
    // minimum scale.
    const auto room = label->getBorderSize().subtractedFrom (label->getBounds());

    const auto snapshot = [this] { return box().createComponentSnapshot (box().getLocalBounds()); };
    const auto sameImages = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    std::vector<std::pair<juce::String, juce::Image>> seen;

    // Each of the four names is shown saved and then edited, eight states in all, and every box
    // image must differ from all the earlier ones.
    for (const auto edited : { false, true })
    {
        for (int i = 0; i < names.size(); ++i)
        {
            display().updatePreset (i);
            runMessageLoop();

            if (edited)
            {
                // Editing GAIN after loading turns the box text into the placeholder with a star.
                editParameter ("GAIN", 5.0f);
                runMessageLoop();
            }

            const auto shown = edited ? box().getTextWhenNothingSelected() : box().getText();
            SCOPED_TRACE (shown);
            ASSERT_EQ (shown, names[i] + (edited ? "*" : ""));

            // Drawn whole: not cut, and within the room between the arrows.
            const auto fitted = CRVHeaderLookAndFeel::fitBoxText (shown, lnf.getLabelFont (*label), (float) room.getWidth(),
                                                                 label->getMinimumHorizontalScale());
            EXPECT_EQ (fitted.text, shown);
            EXPECT_LE (fitted.font.getStringWidthFloat (shown), (float) room.getWidth());

            const auto image = snapshot();

            for (const auto& [other, otherImage] : seen)
                EXPECT_FALSE (sameImages (image, otherImage)) << "looks like " << other;

            seen.emplace_back (shown, image);
        }
    }
}
