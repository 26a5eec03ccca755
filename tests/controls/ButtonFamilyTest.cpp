/*
 * Tests the editor's button classes built from a button ID: the texts each one carries, its inner
 * button and icon, how IDs outside the tables are handled, and how hovering writes help text into
 * the label that a processor's controller manager holds. The table of rows drives most tests, and
 * makeButton and innerButtonOf turn a row into a built button and the inner button it wraps. The
 * hover tests need a real processor so that the label can be registered on its controller manager
 * before any button is built.
 */
#include "controls/CRVArrowButton.h"
#include "controls/CRVDrawButton.h"
#include "controls/CRVEditorTables.h"
#include "controls/CRVFooterButtons.h"
#include "controls/CRVPanicButton.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SyntheticMouseEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace
{
// Chooses which class makeButton builds for a row.
enum class Kind { text, draw, arrow, panic };

// One button's ID and the exact texts the built button and its inner button must show; empty
// helpText means no help is expected.
struct IdentityRow
{
    int id;
    Kind kind;
    const char* componentId;
    const char* name;
    const char* title;
    const char* description;
    const char* helpText;
};

// Every button this editor builds, with the texts it must carry exactly.
const IdentityRow identityRows[] = {
    { 0, Kind::text, "INIT", "INIT", "New Preset Button", "Init Description", "Create a new preset." },
    { 1, Kind::text, "SAVE", "SAVE", "Save Preset Button", "Save Description", "Save preset." },
    { 2, Kind::text, "SAVEAS", "SAVE AS", "Save As Preset Button", "Save As Description", "Save as a new preset" },
    { 4, Kind::arrow, "PREV_PRESET", "Previous Preset", "Previous Preset Button", "Previous Preset Description", "Load previous preset." },
    { 5, Kind::arrow, "NEXT_PRESET", "Next Preset", "Next Preset Button", "Next Preset Description", "Load next preset" },
    { 6, Kind::draw, "RANDOMIZE", "Randomize", "Randomize Parameters Button", "Randomize Description", "Randomize all parameters." },
    { 8, Kind::draw, "PROPERTIES", "Properties", "Properties Window Button", "Properties Description", "Open 'About' window." },
    { 9, Kind::panic, "PANIC", "Panic", "Panic Button", "Panic Description", "Turn all sounds off." },
    { 11, Kind::draw, "UNDO", "Undo", "Undo Button", "Undo Description", "" },
    { 13, Kind::draw, "REDO", "Redo", "Redo Button", "Redo Description", "" },
};

// The panic button takes no ID, so for it the row's ID is checked only through the texts it must
// carry. With the default null processor a button is built with no processor at all, which is
// enough for the identity tests.
std::unique_ptr<CRVButtonBase> makeButton (Kind kind, int id, CRVHissGardenAudioProcessor* processor = nullptr)
{
    switch (kind)
    {
        case Kind::text:  return std::make_unique<CRVFooterButtons> (processor, id);
        case Kind::draw:  return std::make_unique<CRVDrawButton> (processor, id);
        case Kind::arrow: return std::make_unique<CRVArrowButton> (processor, id);
        case Kind::panic: return std::make_unique<CRVPanicButton> (processor);
    }

    return {};
}

// The first class that matches the dynamic_cast wins; a button that is none of the three gives
// null.
juce::Button* innerButtonOf (CRVButtonBase& button)
{
    if (auto* b = dynamic_cast<CRVFooterButtons*> (&button)) return b->innerButton.get();
    if (auto* b = dynamic_cast<CRVDrawButton*> (&button))    return b->innerButton.get();
    if (auto* b = dynamic_cast<CRVArrowButton*> (&button))   return b->innerButton.get();
    return nullptr;
}

// Null for anything other than a draw button, or when its normal image is some other kind of
// drawable.
const juce::DrawablePath* iconOf (CRVButtonBase& button)
{
    if (auto* b = dynamic_cast<CRVDrawButton*> (&button))
        return dynamic_cast<const juce::DrawablePath*> (b->innerButton->getNormalImage());

    return nullptr;
}
} // namespace

// For each row: the five texts, the inner button's name, the inner button as the last child
// (painted on top), the text shown on text buttons, an icon with a path only on draw buttons, and
// the inner button filling the wrapper from its origin once it is resized.
TEST (ButtonFamily, EveryBuiltButtonCarriesItsRowAndOnlyIconButtonsHaveAnIcon)
{
    for (const auto& row : identityRows)
    {
        SCOPED_TRACE (row.id);
        auto button = makeButton (row.kind, row.id);

        EXPECT_EQ (button->getComponentID(), juce::String (row.componentId));
        EXPECT_EQ (button->getName(), juce::String (row.name));
        EXPECT_EQ (button->getTitle(), juce::String (row.title));
        EXPECT_EQ (button->getDescription(), juce::String (row.description));
        EXPECT_EQ (button->getHelpText(), juce::String (row.helpText));

        auto* inner = innerButtonOf (*button);
        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (inner->getName(), juce::String (row.name));
        // Checks that there is a child first, so a button with no children compares null rather
        // than reading out of range.
        EXPECT_EQ (button->getNumChildComponents() > 0 ? button->getChildComponent (button->getNumChildComponents() - 1) : nullptr,
                   inner) << "the inner button is the front-most child";

        if (row.kind == Kind::text)
        {
            EXPECT_EQ (inner->getButtonText(), juce::String (row.name));
        }

        const auto* icon = iconOf (*button);
        EXPECT_EQ (icon != nullptr && ! icon->getPath().isEmpty(), row.kind == Kind::draw);

        button->setSize (37, 20);
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (0, 0, 37, 20));
    }
}

TEST (ButtonFamily, UndoAndRedoIconsAreStrokedAtOneTwentiethOfTheirWidth)
{
    for (int id : { 11, 13 })
    {
        CRVDrawButton button (nullptr, id);
        const auto* icon = iconOf (button);
        ASSERT_NE (icon, nullptr);
        // The tight tolerance asks for the exact thickness, not an estimate; both icons also keep
        // the fixed fill and stroke colours.
        EXPECT_NEAR (icon->getStrokeType().getStrokeThickness(), 21.55f, 1.0e-4f) << id;
        EXPECT_EQ (icon->getFill().colour, SILKSCREEN_COLOUR);
        EXPECT_EQ (icon->getStrokeFill().colour, SHADE_COLOUR);
    }
}

TEST (ButtonFamily, IdsOutsideTheTablesAreRefusedWithoutReadingPastThem)
{
    // Values just outside the valid range and at both ends of int, so an ID that overflows when
    // used as an index would show up.
    for (int id : { -1, 15, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (CRVButtonBase::isValidButtonId (id));

        CRVFooterButtons text (nullptr, id);
        CRVDrawButton draw (nullptr, id);
        CRVArrowButton arrow (nullptr, id);

        for (CRVButtonBase* b : { (CRVButtonBase*) &text, (CRVButtonBase*) &draw, (CRVButtonBase*) &arrow })
        {
            EXPECT_TRUE (b->getComponentID().isEmpty());
            EXPECT_TRUE (b->getName().isEmpty());
            EXPECT_TRUE (b->getHelpText().isEmpty());
        }

        // Even with a refused ID a draw button must still hold a DrawablePath icon, only an empty
        // one.
        EXPECT_TRUE (iconOf (draw)->getPath().isEmpty());
    }

    // 0 and 14 are the smallest and largest IDs accepted, just inside the refused -1 and 15.
    EXPECT_TRUE (CRVButtonBase::isValidButtonId (0));
    EXPECT_TRUE (CRVButtonBase::isValidButtonId (14));
}

//==============================================================================
class ButtonHover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        // Hover writes into whatever label the controller manager holds, so the label is
        // registered before any button is built.
        processor->controllerManager->helpLabel = &helpLabel;
    }

    void TearDown() override
    {
        // Unregisters the label so the manager no longer points at it.
        processor->controllerManager->helpLabel = nullptr;
    }

    juce::Label helpLabel;
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};

TEST_F (ButtonHover, EnabledButtonsShowTheirHelpTextAndLeavingEmptiesTheLabel)
{
    for (const auto& row : identityRows)
    {
        // The panic button and the rows with no help text (undo and redo) are left out.
        if (row.kind == Kind::panic || juce::String (row.helpText).isEmpty())
            continue;

        SCOPED_TRACE (row.id);
        auto button = makeButton (row.kind, row.id, processor.get());
        button->setSize (37, 20);
        auto* inner = innerButtonOf (*button);

        // Set beforehand so that a hover that writes nothing is told apart from one that writes
        // the right text.
        helpLabel.setText ("before", juce::dontSendNotification);
        // The event is built for the inner button but handed to the wrapper, as it would be passed
        // on from the inner button.
        button->mouseEnter (syntheticMouseEventFor (*inner));
        EXPECT_EQ (helpLabel.getText(), juce::String (row.helpText));

        button->mouseExit (syntheticMouseEventFor (*inner));
        EXPECT_EQ (helpLabel.getText(), juce::String());
    }
}

TEST_F (ButtonHover, DisabledButtonsLeaveTheLabelAloneButLeavingStillEmptiesIt)
{
    for (const auto& row : identityRows)
    {
        if (row.kind == Kind::panic)
            continue;

        SCOPED_TRACE (row.id);
        auto button = makeButton (row.kind, row.id, processor.get());
        auto* inner = innerButtonOf (*button);
        inner->setEnabled (false);

        // Text that a disabled hover must leave as it is, while leaving the button must still
        // clear it.
        helpLabel.setText ("Undo 'Tone: 0 --> 3 dB/Oct'", juce::dontSendNotification);
        button->mouseEnter (syntheticMouseEventFor (*inner));
        EXPECT_EQ (helpLabel.getText(), juce::String ("Undo 'Tone: 0 --> 3 dB/Oct'"));

        button->mouseExit (syntheticMouseEventFor (*inner));
        EXPECT_EQ (helpLabel.getText(), juce::String());
    }
}

// Passes as long as hovering runs to the end: first with a processor whose manager has no label,
// then with a button that has no processor.
TEST (ButtonFamily, HoverWithoutARegisteredHelpLabelIsHarmless)
{
    CRVHissGardenAudioProcessor processor;
    ASSERT_EQ (processor.controllerManager->helpLabel, nullptr);

    CRVDrawButton button (&processor, 6);
    button.mouseEnter (syntheticMouseEventFor (button));
    button.mouseExit (syntheticMouseEventFor (button));

    CRVFooterButtons detached (nullptr, 1);
    detached.mouseEnter (syntheticMouseEventFor (detached));
    detached.mouseExit (syntheticMouseEventFor (detached));
}
