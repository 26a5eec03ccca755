/*
 * Drives the preset display of a real editor through HeaderTestFixture. The fixture writes preset
 * files, opens and closes the editor, edits parameters, and reads the combo box, undo history,
 * registry flags and recorded preset identity. Dialogs are scripted: a test queues a file choice,
 * a key press or a cancel, triggers the menu action through CRVPresetDisplay::buttonMenuCallback,
 * and then reads back the dialogs shown. A successful load or import must be one undoable step. A
 * failed action, or one interrupted by the editor closing, must leave values, identity, undo
 * history and files as they were. PresetImportTest adds a scratch folder outside the preset folder
 * for sources and export targets.
 */
#include "controls/CRVArrowButton.h"
#include "controls/CRVEditorTables.h"
#include "panels/PluginEditor.h"
#include "support/FileSizeLimit.h"
#include "support/HeaderTestFixture.h"
#include "support/SnapshotSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

using Kind = ScriptedDialogs::Kind;

namespace
{
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

// Looks up a menu item by id. A missing id records a test failure and reports the item as
// disabled.
bool isEnabledItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return it.getItem().isEnabled;

    ADD_FAILURE() << "no item " << id;
    return false;
}
} // namespace

using PresetDisplayTest = HeaderTestFixture;

TEST (PresetDisplay, ArrowTargets)
{
    struct Case
    {
        int current, count, next, previous;
    };

    // Next wraps from the last entry to 0, and previous wraps from 0 to the last. With no current
    // preset (-1), next picks 0 and previous picks the last. For an index past the end, next wraps
    // to 0 while previous is the index minus one.
    const Case cases[] = {
        { 0, 3, 1, 2 },   { 1, 3, 2, 0 },   { 2, 3, 0, 1 },  // wrap at both ends
        { -1, 3, 0, 2 },                                     // no current preset
        { 0, 1, 0, 0 },   { -1, 1, 0, 0 },
        { -1, 0, 0, -1 }, { 0, 0, 0, -1 },                   // empty list: out of range, nothing loads
        { 5, 3, 0, 4 },                                      // a stale index beyond the list
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " of " + juce::String (c.count));
        EXPECT_EQ (CRVPresetDisplay::arrowTarget (true, c.current, c.count), c.next);
        EXPECT_EQ (CRVPresetDisplay::arrowTarget (false, c.current, c.count), c.previous);
    }
}

TEST_F (PresetDisplayTest, LoadIsOneNamedStepThatRecordsTheIdentity)
{
    // Two presets give the list a first and a last entry. Pads sets two parameters, so the test
    // shows that a load applies every stored value.
    const auto pads = writePreset ("Pads", { { "GAIN", 3.0f }, { "HIGH_CUT_ORDER", 2.0f } });
    writePreset ("Keys", { { "GAIN", 4.0f } });
    openEditor();
    const auto index = presets().getPresetIndex ("Pads");
    const auto id = CRVPresetManager::getFileIdentifier (pads);
    ASSERT_NE (id, 0);

    // The arrows step from "no preset" to the first or the last entry.
    display().buttonClicked (index == 0 ? display().nextPresetButton->innerButton.get()
                                        : display().prevPresetButton->innerButton.get());

    EXPECT_EQ (presets().currentPresetIndex, index);
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf ("HIGH_CUT_ORDER"), 2.0f);
    EXPECT_EQ (box().getSelectedItemIndex(), index);
    EXPECT_EQ (identityName(), "Pads");
    EXPECT_EQ (identityID(), id);
    // The identity records the name, a file identifier and a hash of the path.
    EXPECT_EQ (identityHash(), CRVPresetManager::getPathHash (pads));
    EXPECT_EQ (undoText(), "Undo Load Preset: Pads");
    EXPECT_TRUE (undoEnabled());
    EXPECT_TRUE (registry().presetSelected);
    // Right after a load there is nothing to save.
    EXPECT_FALSE (saveEnabled());
    EXPECT_FALSE (registry().hasUnsavedChanges);

    // Values and identity are in the one step, so a single undo takes both back.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Load Preset: " + juce::String (id)));
    processor->undoManager.undo();
    // 8 is the gain before the load, and the undo also clears the identity to 0.
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
    EXPECT_EQ (identityID(), 0);
}

// Every text the box shows, as drawn: a selected name at full alpha, and the text shown when
// nothing is selected ("Untitled*", or an edited preset's name with "*") at half alpha. Each lies
// between the arrows, on one line at the size the layout gives the box, at the smallest, the
// default and the largest editor size; a long name is cut short, and an edited one keeps its "*".
TEST_F (PresetDisplayTest, EveryTextStaysBetweenTheArrows)
{
    // 32 characters, long enough to be cut short at every size.
    const juce::String longName ("Gentle Brown Hiss Night Layer 42");
    ASSERT_EQ (longName.length(), 32);
    writePreset (longName);
    writePreset ("Pads");
    openEditor();

    // Asking for 1 x 1 and 10000 x 10000 lets the editor's constraints settle on its smallest and
    // largest sizes.
    editor->setBoundsConstrained ({ 0, 0, 1, 1 });
    const auto smallest = editor->getBounds();
    editor->setBoundsConstrained ({ 0, 0, 10000, 10000 });
    const auto largest = editor->getBounds();
    const juce::Rectangle<int> usual (CRVHissGardenAudioProcessorEditor::defaultWidth,
                                      CRVHissGardenAudioProcessorEditor::defaultHeight);
    ASSERT_LT (smallest.getWidth(), usual.getWidth());
    ASSERT_GT (largest.getWidth(), usual.getWidth());

    enum class End { any, dots, mark };

    struct Case
    {
        const char* state;
        std::function<void()> arrange;
        juce::String shown;  // the selected name, or the text shown when nothing is selected
        bool selected;
        End end;             // how a text that is cut short at every size ends
    };

    // The cases run in order and build on each other. Each edit acts on the preset the previous
    // case selected, and INIT returns to an unsaved untitled state.
    const Case cases[] = {
        { "new instance", [] {}, "Untitled*", false, End::any },
        { "short name", [&] { display().updatePreset (presets().getPresetIndex ("Pads")); }, "Pads", true, End::any },
        { "short name edited", [&] { editParameter ("GAIN", 6.0f); }, "Pads*", false, End::any },
        { "long name", [&] { display().updatePreset (presets().getPresetIndex (longName)); }, longName, true, End::dots },
        { "long name edited", [&] { editParameter ("GAIN", 5.0f); }, longName + "*", false, End::mark },
        { "after INIT", [&] { commands().newPresetCallback(); }, "Untitled*", false, End::any },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        c.arrange();
        // Lets queued updates reach the box before its text is read.
        runMessageLoop();
        ASSERT_EQ (box().getSelectedItemIndex() != -1, c.selected);
        // A selected box shows its item text. Otherwise it shows the text used when nothing is
        // selected.
        ASSERT_EQ (c.selected ? box().getText() : box().getTextWhenNothingSelected(), c.shown);

        for (const auto bounds : { smallest, usual, largest })
        {
            editor->setBounds (bounds);
            const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
            SCOPED_TRACE (size);
            snapshot::writePng (snapshot::render (display()), "preset-display-" + juce::String (c.state).replace (" ", "-") + "-" + size);

            // The box on an opaque ground, as the header shows it; the ground is read beside the
            // text, under where the left arrow stands (the arrows are not part of the box).
            juce::Image image (juce::Image::RGB, box().getWidth(), box().getHeight(), true);
            {
                juce::Graphics g (image);
                g.fillAll (HEADER_COLOUR);
                box().paintEntireComponent (g, true);
            }

            const auto ground = image.getPixelAt (3, image.getHeight() / 2).getBrightness();
            // The test expects the font at half the box height.
            const auto fontHeight = (float) box().getHeight() * 0.5f;

            // Text at half alpha stands out from the ground by far more than this.
            std::vector<juce::Point<int>> inkPixels;

            // Skips a two-pixel border, where the box's edge or rounding could pass the brightness
            // test.
            for (int y = 2; y < image.getHeight() - 2; ++y)
                for (int x = 2; x < image.getWidth() - 2; ++x)
                    if (image.getPixelAt (x, y).getBrightness() > ground + 0.15f)
                        inkPixels.push_back ({ x, y });

            ASSERT_FALSE (inkPixels.empty());
            // Grows a bounding box over every bright pixel, starting from the first one.
            juce::Rectangle<int> ink (inkPixels.front().x, inkPixels.front().y, 1, 1);

            for (auto p : inkPixels)
                ink = ink.getUnion ({ p.x, p.y, 1, 1 });

            const auto prev = display().prevPresetButton->getBounds();
            const auto next = display().nextPresetButton->getBounds();
            EXPECT_GE (ink.getX(), prev.getRight()) << "text under the left arrow";
            EXPECT_LE (ink.getRight(), next.getX()) << "text under the right arrow";

            // One line of the computed size: not two lines, nor a fixed small font.
            EXPECT_GE ((float) ink.getHeight(), fontHeight * 0.5f);
            EXPECT_LE ((float) ink.getHeight(), fontHeight * 1.2f);

            // The end of a text cut short: dots sitting on the line, or the "*" standing high
            // after them; never a letter cut off at the edge, nor dots that took the "*".
            const auto endFrom = ink.getRight() - juce::roundToInt (fontHeight * 0.3f);
            // Counts bright pixels that lie both in the last 0.3 font heights of the ink and in
            // its top third. Dots sit low and leave this region empty, while a "*" reaches into
            // it.
            const auto highAtTheEnd = std::count_if (inkPixels.begin(), inkPixels.end(), [&] (auto p)
            {
                return p.x >= endFrom && p.y <= ink.getY() + ink.getHeight() / 3;
            });

            if (c.end == End::dots)
            {
                EXPECT_EQ (highAtTheEnd, 0) << "a letter where the dots should be";
            }
            else if (c.end == End::mark)
            {
                EXPECT_GT (highAtTheEnd, 0) << "the \"*\" went missing";
            }
        }

        // Restores the default size, so the next case's arrange step runs at that size.
        editor->setBounds (usual);
    }
}

TEST_F (PresetDisplayTest, FailedLoadChangesNothing)
{
    const auto pads = writePreset ("Pads", { { "GAIN", 3.0f } });
    writePreset ("Keys", { { "GAIN", 4.0f } });
    openEditor();
    // Keys is selected and then edited, so the state under test is an unsaved edit of Keys.
    display().updatePreset (presets().getPresetIndex ("Keys"));
    editParameter ("GAIN", 6.0f);
    const auto steps = undoSteps();
    const auto keysIndex = presets().currentPresetIndex;

    ASSERT_TRUE (pads.deleteFile());
    // Pads is still listed but its file is gone, and 7 is past the end of a two-entry list, so
    // neither may load.
    display().updatePreset (presets().getPresetIndex ("Pads"));
    display().updatePreset (7);
    runMessageLoop();

    EXPECT_EQ (presets().currentPresetIndex, keysIndex);
    EXPECT_EQ (presets().currentPresetName, "Keys");
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
    // After a failed load the box stays unselected and keeps showing the edited Keys with its "*".
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Keys*");
    EXPECT_EQ (identityName(), "Keys");
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_TRUE (saveEnabled());
    EXPECT_TRUE (registry().hasUnsavedChanges);
}

TEST_F (PresetDisplayTest, AListedFileThatHoldsNoPresetDoesNotLoad)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    // A listed file that holds plain text.
    ASSERT_TRUE (presetFolder.getChildFile ("Notes.crvhgpreset").replaceWithText ("milk, eggs, bread"));

    juce::XmlElement foreign ("html");
    foreign.createNewChildElement ("head");
    foreign.createNewChildElement ("body")->setAttribute ("GAIN", 0.1);
    juce::MemoryBlock foreignBytes;
    // Valid binary XML under an "html" root with a GAIN attribute, which must still not be taken
    // as a preset.
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBytes);
    ASSERT_TRUE (presetFolder.getChildFile ("Foreign.crvhgpreset").replaceWithData (foreignBytes.getData(), foreignBytes.getSize()));

    openEditor();
    display().updatePreset (presets().getPresetIndex ("Pads"));
    editParameter ("GAIN", 6.0f);
    const auto steps = undoSteps();
    const auto padsIndex = presets().currentPresetIndex;

    for (const auto* name : { "Notes", "Foreign" })
    {
        SCOPED_TRACE (name);
        dialogs.shown.clear();
        // sendNotificationSync runs the box's change handling before the call returns, as a user's
        // pick would.
        box().setSelectedItemIndex (presets().getPresetIndex (name), juce::sendNotificationSync);
        runMessageLoop();

        const auto notices = dialogs.ofKind (Kind::notice);
        // Exactly one failure notice per bad file. shown is cleared each round, so the count
        // applies to that file alone.
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].dialog.title, "Failure");
        EXPECT_EQ (notices[0].dialog.message, "Failed to load preset!");

        EXPECT_EQ (presets().currentPresetIndex, padsIndex);
        EXPECT_EQ (presets().currentPresetName, "Pads");
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
        EXPECT_EQ (box().getSelectedItemIndex(), -1);
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");
        EXPECT_EQ (identityName(), "Pads");
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_TRUE (saveEnabled());
        EXPECT_TRUE (registry().hasUnsavedChanges);
    }
}

TEST_F (PresetDisplayTest, EmptyListArrowsDoNothing)
{
    openEditor();
    EXPECT_EQ (box().getNumItems(), 0);
    // An empty list shows this placeholder text.
    EXPECT_EQ (box().getTextWhenNoChoicesAvailable(), "(no presets)");

    display().buttonClicked (display().nextPresetButton->innerButton.get());
    display().buttonClicked (display().prevPresetButton->innerButton.get());
    runMessageLoop();

    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_FALSE (undoEnabled());
    EXPECT_FALSE (registry().presetSelected);
    // Export is id 7, and with nothing selected it is disabled.
    EXPECT_FALSE (isEnabledItem (display().createPresetMenu(), 7));
}

TEST_F (PresetDisplayTest, MenuItemsFollowTheFlags)
{
    openEditor();
    // A reference to the fixture's display. Each menu is rebuilt after the flags are set.
    const auto& menu = display();

    for (const auto unsaved : { false, true })
    {
        for (const auto selected : { false, true })
        {
            // The flags are set directly on the registry, so the test covers only how
            // createPresetMenu reads them.
            registry().hasUnsavedChanges = unsaved;
            registry().presetSelected = selected;
            const auto m = menu.createPresetMenu();

            EXPECT_TRUE (isEnabledItem (m, 1));
            // Save (id 2) follows the unsaved flag and Export (id 7) follows the selected flag.
            // New, Save As and Import (ids 1, 3 and 6) are enabled in all four combinations.
            EXPECT_EQ (isEnabledItem (m, 2), unsaved);
            EXPECT_TRUE (isEnabledItem (m, 3));
            EXPECT_TRUE (isEnabledItem (m, 6));
            EXPECT_EQ (isEnabledItem (m, 7), selected);
        }
    }

    juce::StringArray texts;
    const auto full = menu.createPresetMenu();

    for (juce::PopupMenu::MenuItemIterator it (full); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    // Ids 1, 2, 3, 6 and 7 map in order to these texts, with separators between the groups.
    EXPECT_EQ (texts.joinIntoString ("|"), "New Preset|-|Save Preset|Save Preset As...|-|Import Preset|Export Preset");
}

TEST_F (PresetDisplayTest, MenuResultAfterTheDisplayWasDeletedDoesNothing)
{
    openEditor();
    editParameter ("GAIN", 6.0f);
    const auto steps = undoSteps();

    // forComponent holds the display through a safe pointer, so the menu result may act only while
    // the display still exists.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (
        juce::ModalCallbackFunction::forComponent (CRVPresetDisplay::buttonMenuCallback, &display()));

    // Closing the editor deletes the display before the result arrives.
    closeEditor();
    callback->modalStateFinished (1); // "New Preset"
    runMessageLoop();

    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (PresetDisplayTest, HoverTextAndClicks)
{
    openEditor();
    juce::Label label;
    registry().helpLabel = &label;

    // A synthetic event at (0, 0), with the display as both source and target.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &display(), &display(),
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    display().mouseEnter (event);
    EXPECT_EQ (label.getText(), "Select Preset. Right-click for more options.");
    display().mouseExit (event);
    EXPECT_EQ (label.getText(), "");

    // Clicks over the box reach the display, never the box itself.
    bool boxTakesClicks = true, childrenTakeClicks = true;
    box().getInterceptsMouseClicks (boxTakesClicks, childrenTakeClicks);
    EXPECT_FALSE (boxTakesClicks);
    EXPECT_FALSE (childrenTakeClicks);
    // Cleared so that the registry keeps no pointer to the local label after the test.
    registry().helpLabel = nullptr;
}

TEST_F (PresetDisplayTest, PickingTheEditedCurrentPresetReloadsIt)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();
    display().updatePreset (0);
    editParameter ("GAIN", 6.0f);
    // The edit leaves the box with no selection.
    ASSERT_EQ (box().getSelectedItemIndex(), -1);

    // Asynchronous, as a real pick arrives, so the message loop below delivers it.
    box().setSelectedItemIndex (0, juce::sendNotificationAsync); // the user's pick
    runMessageLoop();

    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    // The reload is the newest undo step.
    EXPECT_TRUE (undoSteps()[0].startsWith ("Load Preset: "));
    EXPECT_FALSE (saveEnabled());
}

//==============================================================================
class PresetImportTest : public HeaderTestFixture
{
protected:
    void SetUp() override
    {
        HeaderTestFixture::SetUp();
        // A randomly named folder beside the system temp file, so sources and targets lie outside
        // the preset folder.
        outside = juce::File::createTempFile ("").getSiblingFile ("hissgarden-import-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        ASSERT_TRUE (outside.createDirectory());
    }

    void TearDown() override
    {
        // Removes the scratch folder before the fixture's own teardown runs.
        outside.deleteRecursively();
        HeaderTestFixture::TearDown();
    }

    /** A preset file outside the preset folder. */
    juce::File externalPreset (const juce::String& fileName, float gain)
    {
        // Written into the preset folder under a "tmp-" name and then moved out, so the preset
        // folder keeps only the presets a test writes itself.
        const auto written = writePreset ("tmp-" + fileName, { { "GAIN", gain } });
        const auto target = outside.getChildFile (fileName);
        // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions
        // that return void.
        EXPECT_TRUE (written.moveFileTo (target));
        return target;
    }

    juce::File outside;
};

TEST_F (PresetImportTest, ImportAsksBeforeReplacingAListedPreset)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    const auto source = externalPreset ("Pads.crvhgpreset", 9.0f);
    openEditor();
    // Pads is selected and then edited, so steps includes the TONE edit that every import must
    // keep.
    display().updatePreset (0);
    editParameter ("TONE", 2.0f);
    const auto steps = undoSteps();

    // Cancelled chooser: nothing at all.
    dialogs.cancelChooser();
    // 6 is Import Preset.
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    runMessageLoop();

    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, Kind::file);
    EXPECT_EQ (dialogs.shown[0].chooser.title, "Select preset file to import...");
    EXPECT_EQ (dialogs.shown[0].chooser.pattern, "*.crvhgpreset");
    EXPECT_EQ (dialogs.shown[0].chooser.startFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_NEAR (valueOf ("TONE"), 2.0f, 1.0e-4f);

    // Listed name, "No" (Escape): nothing copied, and the unsaved edit survives the refresh.
    dialogs.shown.clear();
    // Escape answers the overwrite question with No.
    dialogs.choose (source).pressKey (escapeKey);
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    runMessageLoop();

    const auto questions = dialogs.ofKind (Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].dialog.title, "Preset Exists");
    EXPECT_EQ (questions[0].dialog.message, "A preset with the same name already exists. Do you want to overwrite it?");
    EXPECT_TRUE (dialogs.ofKind (Kind::notice).empty());
    EXPECT_NEAR (valueOf ("TONE"), 2.0f, 1.0e-4f);
    // The listed Pads file is not replaced, so GAIN stays 3.
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_TRUE (saveEnabled());
    EXPECT_EQ (undoSteps(), steps);

    // "Yes" (Return): copied over the listed file and loaded as one step.
    dialogs.shown.clear();
    // Return answers the overwrite question with Yes.
    dialogs.choose (source).pressKey (returnKey);
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    runMessageLoop();

    ASSERT_EQ (dialogs.ofKind (Kind::notice).size(), 1u);
    EXPECT_EQ (dialogs.ofKind (Kind::notice)[0].dialog.message, "Preset imported successfully!");
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 9.0f);
    EXPECT_EQ (presets().currentPresetName, "Pads");
    EXPECT_EQ (box().getSelectedItemIndex(), presets().currentPresetIndex);
    EXPECT_FALSE (saveEnabled());
    const auto after = undoSteps();
    ASSERT_EQ (after.size(), steps.size() + 1);
    // The new step sits on top and is named with the identifier of the loaded file.
    EXPECT_EQ (after[0], "Load Preset: " + juce::String (identityID()));

    // Undoing the import restores the gain and keeps the earlier TONE edit.
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_NEAR (valueOf ("TONE"), 2.0f, 1.0e-4f);
}

TEST_F (PresetImportTest, ImportOfANewPresetAndOfOtherFiles)
{
    openEditor();

    // Bells is not listed, so no overwrite question is asked.
    dialogs.choose (externalPreset ("Bells.crvhgpreset", 2.0f));
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    runMessageLoop();

    EXPECT_TRUE (dialogs.ofKind (Kind::question).empty());
    EXPECT_EQ (dialogs.ofKind (Kind::notice).back().dialog.title, "Success");
    EXPECT_EQ (presets().currentPresetName, "Bells");
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 2.0f);
    EXPECT_TRUE (registry().presetSelected);

    // A file that is not a preset is refused, and the current preset stays.
    const auto text = outside.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("hello"));
    dialogs.choose (text);
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    runMessageLoop();

    EXPECT_EQ (dialogs.ofKind (Kind::notice).back().dialog.title, "Failure");
    EXPECT_EQ (dialogs.ofKind (Kind::notice).back().dialog.message, "Failed to import preset!");
    // A refused file is not copied into the preset folder.
    EXPECT_FALSE (presetFolder.getChildFile ("notes.txt").exists());
    EXPECT_EQ (presets().currentPresetName, "Bells");
    EXPECT_EQ (box().getText(), "Bells");
}

TEST_F (PresetImportTest, ExportThroughTheChooser)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();
    display().updatePreset (0);
    const auto target = outside.getChildFile ("Pads.crvhgpreset");

    // Cancelled: nothing.
    dialogs.cancelChooser();
    // 7 is Export Preset, which asks for a folder, not a file.
    CRVPresetDisplay::buttonMenuCallback (7, &display());
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, Kind::folder);
    EXPECT_EQ (dialogs.shown[0].chooser.title, "Select where to export preset...");
    EXPECT_FALSE (target.exists());

    // New target: copied, with a notice.
    dialogs.choose (outside);
    // Export results are checked without running the message loop, so each scripted answer is
    // handled before the callback returns.
    CRVPresetDisplay::buttonMenuCallback (7, &display());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (dialogs.ofKind (Kind::notice).back().dialog.message, "Preset exported successfully!");

    // Existing target: "No" keeps it, "Yes" replaces it.
    ASSERT_TRUE (target.replaceWithText ("old"));
    dialogs.shown.clear();
    dialogs.choose (outside).pressKey (escapeKey);
    CRVPresetDisplay::buttonMenuCallback (7, &display());
    EXPECT_EQ (dialogs.ofKind (Kind::question).size(), 1u);
    EXPECT_TRUE (dialogs.ofKind (Kind::notice).empty());
    EXPECT_EQ (target.loadFileAsString(), "old");

    dialogs.choose (outside).pressKey (returnKey);
    CRVPresetDisplay::buttonMenuCallback (7, &display());
    // The replaced target has the same size as the preset file that was exported.
    EXPECT_EQ (target.getSize(), presetFolder.getChildFile ("Pads.crvhgpreset").getSize());
    EXPECT_EQ (dialogs.ofKind (Kind::notice).back().dialog.title, "Success");
}

TEST_F (PresetImportTest, CopiesThatCannotBeWrittenFailAndKeepTheDestination)
{
    const auto pads = writePreset ("Pads", { { "GAIN", 3.0f } });
    const auto source = externalPreset ("Pads.crvhgpreset", 9.0f);
    openEditor();
    display().updatePreset (0);
    const auto padsBytes = pads.loadFileAsString();
    const auto steps = undoSteps();

    const auto target = outside.getChildFile ("export").getChildFile ("Pads.crvhgpreset");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    // A user's own file already sits at the export target.
    ASSERT_TRUE (target.replaceWithText ("the user's own file, which must survive"));

    {
        // Both copies run while the FileSizeLimit object is alive, and both are expected to fail.
        FileSizeLimit limit;
        dialogs.choose (source).pressKey (returnKey);
        CRVPresetDisplay::buttonMenuCallback (6, &display());
        // Return answers the export's overwrite question with Yes.
        dialogs.choose (target.getParentDirectory()).pressKey (returnKey);
        CRVPresetDisplay::buttonMenuCallback (7, &display());
    }

    runMessageLoop();
    const auto notices = dialogs.ofKind (Kind::notice);
    ASSERT_EQ (notices.size(), 2u);
    EXPECT_EQ (notices[0].dialog.message, "Failed to import preset!");
    EXPECT_EQ (notices[1].dialog.message, "Failed to export preset!");

    EXPECT_EQ (pads.loadFileAsString(), padsBytes);
    EXPECT_EQ (target.loadFileAsString(), "the user's own file, which must survive");
    // Only the user's file remains in the export folder, so a failed copy leaves nothing behind.
    // The preset folder still holds just Pads.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (PresetImportTest, ClosingTheEditorDuringImportOrExportIsSafe)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    const auto source = externalPreset ("Pads.crvhgpreset", 9.0f);
    openEditor();
    display().updatePreset (0);

    // Choosing the file closes the editor, so no overwrite question may follow and nothing may
    // load.
    dialogs.choose (source, [this] { closeEditor(); }).pressKey (returnKey);
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_TRUE (dialogs.ofKind (Kind::question).empty());
    // Drops the answer that the closed import never used.
    dialogs.answers.clear();

    openEditor();
    display().updatePreset (0);
    // This time the editor closes as the question is answered.
    dialogs.choose (source).pressKey (returnKey, [this] { closeEditor(); });
    CRVPresetDisplay::buttonMenuCallback (6, &display());
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);

    openEditor();
    display().updatePreset (0);
    const auto exportFolder = outside.getChildFile ("export");
    ASSERT_TRUE (exportFolder.createDirectory());
    // The editor closes once the export folder is chosen, so no file may be written and no notice
    // shown.
    dialogs.choose (exportFolder, [this] { closeEditor(); });
    CRVPresetDisplay::buttonMenuCallback (7, &display());
    EXPECT_FALSE (exportFolder.getChildFile ("Pads.crvhgpreset").exists());
    EXPECT_TRUE (dialogs.ofKind (Kind::notice).empty());

    // Runs any messages left over from the closed editors.
    runMessageLoop();
}
