/*
 * Tests the footer strip of the editor: help label, PANIC, UNDO and REDO buttons, and an empty
 * square. The fixture builds a fresh processor per test and a footer only on request, and clears
 * the controller registry before tearing both down. Layout is checked against rectangle tables at
 * several sizes, and undo and redo are driven through the processor's undo manager. Further tests
 * check how preset identifiers in transaction names become file names, how trailing integers are
 * parsed, panic behaviour around playback, the pixels drawn, the footer look-and-feel and the
 * footer's place inside a real editor.
 */
#include "controls/CRVDrawButton.h"
#include "controls/CRVEditorTables.h"
#include "controls/CRVPanicButton.h"
#include "panels/CRVBottomPanel.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"
#include "support/SnapshotSupport.h"
#include "support/SyntheticMouseEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace
{
// Each test starts with a new processor; the footer exists only after makeFooter.
class BottomPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
    }

    void TearDown() override
    {
        // The main panel normally empties the registry; without one the test does it.
        auto& registry = *processor->controllerManager;
        registry.helpLabel = nullptr;
        registry.undoButton = nullptr;
        registry.redoButton = nullptr;
        // The footer is destroyed before the processor it was built with.
        footer.reset();
        processor.reset();
    }

    CRVBottomPanel& makeFooter()
    {
        footer = std::make_unique<CRVBottomPanel> (processor.get());
        return *footer;
    }

    template <typename ButtonType>
    ButtonType& child (const char* componentId)
    {
        // The cast gives null when no child has the ID or the child has another type; EXPECT
        // records that and the helper still returns.
        auto* c = dynamic_cast<ButtonType*> (footer->findChildWithID (componentId));
        EXPECT_NE (c, nullptr) << componentId;
        return *c;
    }

    juce::Label& helpLabel()
    {
        // The first Label among the footer's children is taken to be the help label.
        for (auto* c : footer->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                return *label;

        ADD_FAILURE() << "no help label";
        // A static fallback label lets the helper return a reference after reporting the failure.
        static juce::Label none;
        return none;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameterState.getParameter (id); }

    /** One undoable edit of a parameter, begun and named as a control or a preset load does. */
    void edit (const char* id, float normalisedValue, const juce::String& transactionName)
    {
        processor->beginUndoTransaction();
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalisedValue);
        p.endChangeGesture();
        processor->nameUndoTransaction (transactionName);
    }

    juce::File savePreset (const juce::String& name)
    {
        // Saving is followed by storeLocalPreset. The returned path is built from the preset
        // folder, the name and the preset extension.
        EXPECT_TRUE (processor->presetManager->saveAsPreset (name));
        processor->presetManager->storeLocalPreset();
        return CRVPresetManager::getPresetFolder (processor->getName()).getChildFile (name + CRVPresetManager::presetFileExtension);
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    std::unique_ptr<CRVBottomPanel> footer;
};
} // namespace

TEST_F (BottomPanel, LaysOutLabelPanicUndoRedoAndAnEmptySquare)
{
    // At 500x20 the label takes the width minus 149 (351), then come PANIC (37), an 18-pixel gap,
    // UNDO and REDO (37 each), and a 20-pixel empty square. At a width of 30 the square's 20
    // pixels are kept, REDO gets the remaining 10, and the other pieces get 0.
    const struct { int width, height; juce::Rectangle<int> label, panic, undo, redo; } cases[] = {
        { 500, 20, { 0, 0, 351, 20 }, { 351, 0, 37, 20 }, { 406, 0, 37, 20 }, { 443, 0, 37, 20 } },
        { 734, 20, { 0, 0, 585, 20 }, { 585, 0, 37, 20 }, { 640, 0, 37, 20 }, { 677, 0, 37, 20 } },
        // Insets appear once the footer is 50 pixels high (and bw reaches 100).
        { 734, 60, { 0, 0, 286, 60 }, { 287, 1, 109, 58 }, { 453, 1, 109, 58 }, { 564, 1, 109, 58 } },
        // Too narrow for everything: pieces shrink to what is left, nothing goes negative.
        { 30, 20, { 0, 0, 0, 20 }, { 0, 0, 0, 20 }, { 0, 0, 0, 20 }, { 0, 0, 10, 20 } },
    };

    makeFooter();
    // Before any setSize the footer is 500x20.
    EXPECT_EQ (footer->getBounds(), juce::Rectangle<int> (0, 0, 500, 20));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        footer->setSize (c.width, c.height);
        EXPECT_EQ (helpLabel().getBounds(), c.label);
        EXPECT_EQ (child<CRVPanicButton> ("PANIC").getBounds(), c.panic);
        EXPECT_EQ (child<CRVDrawButton> ("UNDO").getBounds(), c.undo);
        EXPECT_EQ (child<CRVDrawButton> ("REDO").getBounds(), c.redo);
    }
}

TEST_F (BottomPanel, RegistersItsWidgetsAndEnablesUndoRedoByTheHistory)
{
    makeFooter();
    auto& registry = *processor->controllerManager;
    // The registry holds the label and the inner buttons, not the wrapper components.
    EXPECT_EQ (registry.helpLabel, &helpLabel());
    EXPECT_EQ (registry.undoButton, child<CRVDrawButton> ("UNDO").innerButton.get());
    EXPECT_EQ (registry.redoButton, child<CRVDrawButton> ("REDO").innerButton.get());
    EXPECT_FALSE (registry.undoButton->isEnabled());
    EXPECT_FALSE (registry.redoButton->isEnabled());
    EXPECT_TRUE (helpLabel().getText().isEmpty());
    EXPECT_EQ (helpLabel().findColour (juce::Label::textColourId), SILKSCREEN_COLOUR);

    // The registry is emptied before the footer goes away, in the same order as TearDown.
    registry.helpLabel = nullptr;
    registry.undoButton = nullptr;
    registry.redoButton = nullptr;
    footer.reset();

    // An editor opened while the history can undo starts with UNDO enabled.
    edit ("TONE", 0.75f, "'Tone: 0 --> 3 dB/Oct'");
    makeFooter();
    EXPECT_TRUE (child<CRVDrawButton> ("UNDO").innerButton->isEnabled());
    EXPECT_FALSE (child<CRVDrawButton> ("REDO").innerButton->isEnabled());
}

TEST_F (BottomPanel, UndoingTheOnlyStepDisablesUndoAndOffersItsRedo)
{
    makeFooter();
    const auto toneDefault = parameter ("TONE").getValue();
    edit ("TONE", 0.75f, "'Tone: 0 --> 3 dB/Oct'");
    // Sets the UNDO tooltip the way it would be set after this edit: can undo, cannot redo.
    processor->controllerManager->updateUndoTooltip ("'Tone: 0 --> 3 dB/Oct'", true, false);

    auto& undo = child<CRVDrawButton> ("UNDO");
    auto& redo = child<CRVDrawButton> ("REDO");
    ASSERT_TRUE (undo.innerButton->isEnabled());

    // Clicking UNDO reverts TONE to its default, disables UNDO and clears its text. REDO gets the
    // step's name with a "Redo " prefix.
    footer->buttonClicked (undo.innerButton.get());

    EXPECT_FLOAT_EQ (parameter ("TONE").getValue(), toneDefault);
    EXPECT_FALSE (undo.innerButton->isEnabled());
    EXPECT_EQ (undo.getHelpText(), juce::String());
    EXPECT_EQ (helpLabel().getText(), juce::String());
    EXPECT_TRUE (redo.innerButton->isEnabled());
    EXPECT_EQ (redo.getHelpText(), juce::String ("Redo 'Tone: 0 --> 3 dB/Oct'"));

    // The registry wrote the text on the wrapper, so hovering REDO shows it.
    redo.mouseEnter (syntheticMouseEventFor (*redo.innerButton));
    EXPECT_EQ (helpLabel().getText(), juce::String ("Redo 'Tone: 0 --> 3 dB/Oct'"));
    redo.mouseExit (syntheticMouseEventFor (*redo.innerButton));

    footer->buttonClicked (redo.innerButton.get());

    EXPECT_FLOAT_EQ (parameter ("TONE").getValue(), 0.75f);
    EXPECT_TRUE (undo.innerButton->isEnabled());
    EXPECT_EQ (undo.getHelpText(), juce::String ("Undo 'Tone: 0 --> 3 dB/Oct'"));
    EXPECT_FALSE (redo.innerButton->isEnabled());
    EXPECT_EQ (redo.getHelpText(), juce::String());
    // The redo click leaves the label with REDO's new help text, which is now empty.
    EXPECT_EQ (helpLabel().getText(), juce::String()) << "after a redo the label shows the (empty) redo text";
}

TEST_F (BottomPanel, UndoAndRedoWithNothingToStepDoNothing)
{
    makeFooter();
    helpLabel().setText ("kept", juce::dontSendNotification);
    // With an empty history both callbacks leave the label's text untouched.
    footer->undoCallback();
    footer->redoCallback();
    EXPECT_EQ (helpLabel().getText(), juce::String ("kept"));
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (BottomPanel, UndoingAPresetLoadNamesThePresetInTheRedoText)
{
    const auto file = savePreset ("Dusk Rain");
    // The tests below need a non-zero identifier for the saved file.
    const int id = CRVPresetManager::getFileIdentifier (file);
    ASSERT_NE (id, 0);

    makeFooter();
    // The step is named with the file's numeric identifier; the footer's description should turn
    // it back into the preset's name.
    edit ("GAIN", 0.2f, "Load Preset: " + juce::String (id));
    footer->undoCallback();

    EXPECT_EQ (child<CRVDrawButton> ("REDO").getHelpText(), juce::String ("Redo Load Preset: Dusk Rain"));
}

TEST_F (BottomPanel, DescriptionsTurnPresetIdentifiersIntoNames)
{
    const int id = CRVPresetManager::getFileIdentifier (savePreset ("Night Surf"));
    ASSERT_NE (id, 0);
    makeFooter();

    // Names without the preset prefix pass through unchanged. "Load Preset: " followed by an
    // identifier that matches no file, a negative, non-numeric or INT_MIN value, or one beyond int
    // range, all become "Untitled".
    const struct { juce::String name, expected; } cases[] = {
        { "'Tone: 0 --> 3 dB/Oct'", "'Tone: 0 --> 3 dB/Oct'" },
        { "'Low-Cut: 20 --> 250 Hz' and 'High-Cut: 20000 --> 8000 Hz'", "'Low-Cut: 20 --> 250 Hz' and 'High-Cut: 20000 --> 8000 Hz'" },
        { "Randomize Parameters.", "Randomize Parameters." },
        { "New Preset.", "New Preset." },
        { "", "" },
        { "Load Preset: " + juce::String (id), "Load Preset: Night Surf" },
        { "Load Preset: " + juce::String (id + 1), "Load Preset: Untitled" },
        { "Load Preset: -5", "Load Preset: Untitled" },
        { "Load Preset: x", "Load Preset: Untitled" },
        { "Load Preset: -2147483648", "Load Preset: Untitled" },
        { "Load Preset: 99999999999999999999", "Load Preset: Untitled" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (footer->getDescription (c.name), c.expected) << c.name;
}

TEST (BottomPanelParsing, TrailingIntegersAreReadWithoutOverflow)
{
    // The trailing integer is read from the end of the text. "5x" gives 0 because it does not end
    // in digits, and "a--3" gives -3 using one minus sign. Leading zeros do not count toward
    // overflow ("x000…001" gives 1). Values outside int range give nullopt, and text with no
    // digits, such as "" or "-", gives 0.
    const struct { const char* text; std::optional<int> expected; } cases[] = {
        { "Load Preset: 1234", 1234 },
        { "Load Preset: -5", -5 },
        { "Load Preset: 5x", 0 },
        { "", 0 },
        { "-", 0 },
        { "007", 7 },
        { "a--3", -3 },
        { "2147483647", INT_MAX },
        { "-2147483648", INT_MIN },
        { "2147483648", std::nullopt },
        { "-2147483649", std::nullopt },
        { "x000000000000000000001", 1 },
        { "99999999999999999999999999", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVPresetIdentity::parseTrailingInt (c.text), c.expected) << c.text;
}

TEST_F (BottomPanel, PanicBeforePrepareAndDuringPlaybackKeepsParametersAndHistory)
{
    makeFooter();
    auto& panic = child<CRVPanicButton> ("PANIC");

    // Pressing panic before any prepareToPlay must not disturb the steps that follow.
    footer->buttonClicked (panic.innerButton.get());   // before the host's first prepare

    // GATE on and full level make the rendered output audible.
    edit ("GATE", 1.0f, "'Gate: on state'");
    edit ("GAIN", 1.0f, "'Level: 8 --> 10'");
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // 40 blocks of 256 samples are 10240 samples, about 0.21 s at 48 kHz.
    for (int i = 0; i < 40; ++i)
        processor->processBlock (buffer, midi);

    // ASSERT stops the test here, since without sound the silence check below would prove nothing.
    ASSERT_GT (buffer.getMagnitude (0, 0, 256), 0.01f);

    footer->buttonClicked (panic.innerButton.get());

    processor->processBlock (buffer, midi);
    // The envelope starts again from silence.
    EXPECT_LT (std::abs (buffer.getSample (0, 0)), 0.05f * buffer.getRMSLevel (0, 224, 32)) << "the next block starts from silence";
    EXPECT_FLOAT_EQ (parameter ("GAIN").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter ("GATE").getValue(), 1.0f);
    // Panic leaves the history alone: the level edit is still the step UNDO offers.
    EXPECT_TRUE (processor->undoManager.canUndo());
    EXPECT_EQ (processor->undoManager.getUndoDescription(), juce::String ("'Level: 8 --> 10'"));
}

TEST_F (BottomPanel, DrawsABlackStripWithBoxesBehindItsButtons)
{
    makeFooter();
    footer->setSize (500, 20);
    // A scale of 1.0 keeps image pixels at the component's own coordinates.
    auto snapshot = footer->createComponentSnapshot (footer->getLocalBounds(), true, 1.0f);

    // A pixel counts as bright when its brightness is above 0.25.
    auto brightPixelsIn = [&] (juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += snapshot.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;

        return n;
    };

    // The areas come from the 500x20 layout row: label 0 to 351, gap 388 to 406, and the square
    // from 481.
    EXPECT_EQ (brightPixelsIn ({ 0, 0, 351, 20 }), 0) << "the empty help label on black";
    EXPECT_EQ (brightPixelsIn ({ 388, 0, 18, 20 }), 0) << "the gap";
    EXPECT_EQ (brightPixelsIn ({ 481, 0, 19, 20 }), 0) << "the empty square";
    // Each box is checked 3 pixels inside its edges, to avoid counting its outline.
    EXPECT_GT (brightPixelsIn ({ 351 + 3, 3, 31, 14 }), 5) << "the load text";
    // UNDO and REDO are disabled here, so their icons are drawn dimmed.
    EXPECT_GT (brightPixelsIn ({ 406 + 3, 3, 31, 14 }), 6) << "the UNDO icon";
    EXPECT_GT (brightPixelsIn ({ 443 + 3, 3, 31, 14 }), 6) << "the REDO icon";
}

TEST (FooterLookAndFeel, DisabledButtonsKeepTheirFillAndHalveTheOutline)
{
    // The footer look-and-feel sets its own text and outline colours.
    CRVFooterLookAndFeel lnf;
    EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOffId), RURColour_1);
    EXPECT_EQ (lnf.findColour (juce::ComboBox::outlineColourId), RURColour_2);

    juce::TextButton button ("box");
    button.setSize (40, 20);
    // The font is 12 high for a 20-pixel button and bold at 60.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 20).getHeight(), 12.0f);
    EXPECT_TRUE (lnf.getTextButtonFont (button, 60).isBold());

    auto paintBox = [&] (bool enabled)
    {
        button.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        // The red base colour passed here does not show: the fill checked below is RURColour_3 in
        // both states.
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        return image;
    };

    const auto enabled = paintBox (true);
    const auto disabled = paintBox (false);

    // The fill inside is the same translucent black; the outline along the top edge (y = 1.5)
    // is white, at half the alpha when disabled.
    EXPECT_EQ (enabled.getPixelAt (20, 10), RURColour_3);
    EXPECT_EQ (disabled.getPixelAt (20, 10), RURColour_3);

    // Alpha times red measures how much white an outline pixel adds over the transparent image.
    auto whiteIn = [] (juce::Colour c) { return c.getFloatAlpha() * c.getFloatRed(); };
    const float enabledWhite = whiteIn (enabled.getPixelAt (20, 1));
    EXPECT_GT (enabledWhite, 0.1f);
    // A disabled outline should carry about half the enabled white, within 0.08.
    EXPECT_NEAR (whiteIn (disabled.getPixelAt (20, 1)) / enabledWhite, 0.5f, 0.08f);
}

TEST (BottomPanelInEditor, StandsAlongTheEditorsBottomAndLeavesTheRegistryWithTheEditor)
{
    CRVHissGardenAudioProcessor processor;

    for (auto size : { juce::Point<int> (500, 346), juce::Point<int> (734, 480) })
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (size.x, size.y);

        // The footer is found as the parent of the help label the editor registered.
        auto* footer = dynamic_cast<CRVBottomPanel*> (processor.controllerManager->helpLabel->getParentComponent());
        ASSERT_NE (footer, nullptr);
        // At both sizes the footer is the bottom 20 pixels across the editor's full width.
        EXPECT_EQ (footer->getBounds(), juce::Rectangle<int> (0, size.y - 20, size.x, 20));
        EXPECT_EQ (editor->getLocalArea (footer, footer->getLocalBounds()), juce::Rectangle<int> (0, size.y - 20, size.x, 20));

        processor.controllerManager->helpLabel->setText ("Turn all sounds off.", juce::dontSendNotification);
        snapshot::writePng (snapshot::render (*editor), "footer-in-editor-" + juce::String (size.x) + "x" + juce::String (size.y));

        // editorBeingDeleted is called before the editor is destroyed; afterwards all three
        // registry pointers must be null.
        processor.editorBeingDeleted (editor.get());
        editor.reset();

        EXPECT_EQ (processor.controllerManager->helpLabel, nullptr);
        EXPECT_EQ (processor.controllerManager->undoButton, nullptr);
        EXPECT_EQ (processor.controllerManager->redoButton, nullptr);
    }
}
