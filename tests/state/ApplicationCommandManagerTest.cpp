/*
 * Drives the header's preset commands (New, Save As, Save and import) and the notices they show,
 * through HeaderTestFixture with scripted dialogs. Each test checks the parameter values, undo
 * history, preset box, preset registry and the processor's stored preset identity afterwards.
 * Dialog answers are queued in the fixture's ScriptedDialogs before a command runs, and each
 * dialog shown is recorded with its kind and result. runMessageLoop lets queued messages arrive;
 * checks made before it show what a command has already done on its own. A separate worker process
 * acts as a second plugin instance that writes into the same preset folder.
 */
#include "support/HeaderTestFixture.h"
#include "tests/state/WorkerProcess.h"

using Kind = ScriptedDialogs::Kind;

namespace
{
// These keys both script answers and ask a recorded dialog which result a key would give.
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
} // namespace

// Adds to the shared header fixture a way to load a listed preset by name.
class ApplicationCommandManagerTest : public HeaderTestFixture
{
protected:
    /** Loads listed preset name through the display, as a pick in the box does. */
    void loadPreset (const juce::String& name)
    {
        // The name must be listed; an unlisted name gives index -1. The message loop lets the load
        // finish before the test reads values.
        display().updatePreset (presets().getPresetIndex (name));
        runMessageLoop();
    }
};

//==============================================================================
TEST_F (ApplicationCommandManagerTest, NewRestoresDefaultsAsOneStep)
{
    // The preset file holds the parameter values given here, which differ from the defaults so
    // that loading it can be seen.
    writePreset ("Pads", { { "GAIN", 3.0f }, { "TONE", -4.0f } });
    openEditor();
    loadPreset ("Pads");
    ASSERT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    // The count taken here shows that New adds exactly one step.
    const auto stepsBefore = undoSteps().size();

    commands().newPresetCallback();

    // The step and its help text are there at once.
    EXPECT_EQ (undoSteps().size(), stepsBefore + 1);
    // Checked before any message is dispatched: the undo step and its text exist as soon as the
    // callback returns.
    EXPECT_EQ (undoText(), "Undo New Preset.");
    EXPECT_TRUE (undoEnabled());
    EXPECT_FALSE (saveEnabled());
    // New counts as unsaved-free, so SAVE is off and no unsaved change is flagged.
    EXPECT_FALSE (registry().hasUnsavedChanges);

    // The defaults themselves arrive only through queued messages, so the values are read after
    // the loop.
    runMessageLoop();

    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
    EXPECT_NEAR (valueOf ("TONE"), 0.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (valueOf ("LOW_CUT_FREQ"), 200.0f);
    // With no current preset the box selects nothing and shows "Untitled*" as its placeholder,
    // while the preset index becomes -1.
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
    EXPECT_EQ (presets().currentPresetIndex, -1);
    EXPECT_FALSE (registry().presetSelected);

    const auto steps = undoSteps();
    ASSERT_EQ (steps.size(), stepsBefore + 1);
    // Index 0 is the newest step.
    EXPECT_EQ (steps[0], "New Preset.");

    // The identity follows the New, so neither redo nor a reopened editor finds "Pads" again...
    EXPECT_EQ (identityName(), "Untitled");
    // The identity goes back to the values a new processor starts with: "Untitled", 0 and 0.
    EXPECT_EQ (identityID(), 0);
    EXPECT_EQ (identityHash(), 0);

    // A reopened editor builds its display from that identity and so finds no current preset.
    closeEditor();
    openEditor();
    EXPECT_EQ (presets().currentPresetIndex, -1);

    // ...while one undo brings both the values and the preset back.
    processor->undoManager.undo();
    // After an undo the display must be refreshed from the restored identity before the box shows
    // "Pads" again.
    processor->updatePresetDisplay();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_EQ (presets().currentPresetName, "Pads");
    EXPECT_EQ (box().getText(), "Pads");
}

TEST_F (ApplicationCommandManagerTest, NewOnAnEmptyHistoryOffersItsOwnStep)
{
    openEditor();
    editParameter ("GAIN", 2.0f);
    // With an empty history, New's step is the only one, so it must bring its own undo text.
    processor->undoManager.clearUndoHistory();

    commands().newPresetCallback();

    EXPECT_EQ (undoSteps(), juce::StringArray ("New Preset."));
    EXPECT_TRUE (undoEnabled());
    EXPECT_EQ (undoText(), "Undo New Preset.");

    runMessageLoop();
    // Applying the defaults after the loop adds no second step.
    EXPECT_EQ (undoSteps(), juce::StringArray ("New Preset."));
}

TEST_F (ApplicationCommandManagerTest, NewGivesTheDefaultsWhateverFilesAreListed)
{
    // A first Save As writes "Untitled"; a file may even bear the box's own text.
    for (const juce::String listed : { "Untitled", "Untitled*" })
    {
        // Files named "Untitled" or "Untitled*" hold values far from the defaults (GAIN 1, ATTACK
        // 12345.7, GATE on), so New loading one of them by name would show up.
        SCOPED_TRACE (listed);
        writePreset ("Pads", { { "GAIN", 3.0f } });
        writePreset (listed, { { "GAIN", 1.0f }, { "ATTACK", 12345.7f }, { "GATE", 1.0f } });
        openEditor();
        ASSERT_GE (presets().getPresetIndex (listed), 0);
        loadPreset ("Pads");
        const auto stepsBefore = undoSteps().size();

        commands().newPresetCallback();
        runMessageLoop();

        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 8.0f);
        // The expected default is taken from the parameter itself instead of a written number.
        EXPECT_FLOAT_EQ (valueOf ("ATTACK"), parameter ("ATTACK").convertFrom0to1 (parameter ("ATTACK").getDefaultValue()));
        EXPECT_FLOAT_EQ (valueOf ("GATE"), parameter ("GATE").convertFrom0to1 (parameter ("GATE").getDefaultValue()));
        EXPECT_EQ (presets().currentPresetIndex, -1);
        EXPECT_EQ (box().getSelectedId(), 0);
        // The box's own text is empty; the "Untitled*" seen by the user is only its placeholder.
        EXPECT_EQ (box().getText(), "");
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
        EXPECT_FALSE (registry().presetSelected);

        // One step, New's own, with the loaded preset underneath it.
        const auto steps = undoSteps();
        ASSERT_EQ (steps.size(), stepsBefore + 1);
        EXPECT_EQ (steps[0], "New Preset.");
        EXPECT_EQ (undoText(), "Undo New Preset.");

        // Undo goes back to the loaded "Pads", not to the file that shares New's name.
        processor->undoManager.undo();
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);

        // Each pass closes the editor, releases the processor and deletes the folder, so the next
        // pass sees none of this pass's files.
        closeEditor();
        processor.reset();
        presetFolder.deleteRecursively();
    }
}

//==============================================================================
TEST_F (ApplicationCommandManagerTest, SaveAsProposesTheCurrentName)
{
    writePreset ("Pads");
    openEditor();

    // Each case has a trace label, a step run before the prompt, and the name the prompt should
    // propose.
    struct Case
    {
        const char* situation;
        std::function<void()> arrange;
        juce::String proposal;
    };

    // The cases run in order and build on each other: nothing loaded gives "Untitled", then "Pads"
    // loaded gives "Pads_copy", then "Pads" edited gives "Pads".
    const Case cases[] = {
        { "no current preset", [] {}, "Untitled" },
        { "listed and unedited", [this] { loadPreset ("Pads"); }, "Pads_copy" },
        { "listed and edited", [this] { editParameter ("GAIN", 2.0f); }, "Pads" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        c.arrange();
        dialogs.shown.clear();
        // Escape dismisses the prompt, so no case writes a file.
        dialogs.pressKey (escapeKey);

        commands().saveAsPresetCallback();

        // Exactly one dialog shows that no overwrite question or notice followed the dismissed
        // prompt.
        ASSERT_EQ (dialogs.shown.size(), 1u);
        const auto& prompt = dialogs.shown[0].dialog;
        EXPECT_EQ (prompt.fieldText, c.proposal);
        EXPECT_EQ (prompt.title, "Save As...");
        EXPECT_EQ (prompt.message, "Enter a name for your preset.");
        EXPECT_EQ (prompt.fieldName, "presetName");
        EXPECT_EQ (prompt.fieldLabel, "Preset Name: ");
        EXPECT_EQ (prompt.fieldMaxLength, 32);
        // Return confirms with result 1, and Escape cancels with 0.
        EXPECT_EQ (prompt.resultForKey (returnKey), 1);
        EXPECT_EQ (prompt.resultForKey (escapeKey), 0);
    }
}

TEST_F (ApplicationCommandManagerTest, SaveAsAsksBeforeOverwritingOnlyListedNames)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    writePreset ("Keys", { { "GAIN", 4.0f } });
    openEditor();
    editParameter ("GAIN", 6.0f);

    // Escape in the question answers "No": nothing is written.
    const auto keysID = CRVPresetManager::getFileIdentifier (presetFolder.getChildFile ("Keys.crvhgpreset"));
    // The identifier taken before the save shows later that "Keys" was not rewritten. The queued
    // answers are the name for the prompt and then the key for the overwrite question.
    dialogs.typeName ("Keys").pressKey (escapeKey);
    commands().saveAsPresetCallback();

    auto questions = dialogs.ofKind (Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].dialog.title, "Preset Name Already Exists");
    EXPECT_EQ (questions[0].dialog.message, "There is already a preset with the same name and it will be overwritten. "
                                            "Are you sure you want to proceed?");
    EXPECT_EQ (questions[0].dialog.icon, juce::MessageBoxIconType::WarningIcon);
    // The recorded result 0 is the Escape answer to the question, and no notice followed.
    EXPECT_EQ (questions[0].result, 0);
    EXPECT_TRUE (dialogs.ofKind (Kind::notice).empty());
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (presetFolder.getChildFile ("Keys.crvhgpreset")), keysID);

    // Return answers "Yes": the file is replaced and becomes the current preset.
    dialogs.shown.clear();
    // The same name again, this time confirmed with Return.
    dialogs.typeName ("Keys").pressKey (returnKey);
    commands().saveAsPresetCallback();
    runMessageLoop();

    EXPECT_EQ (dialogs.ofKind (Kind::question).size(), 1u);
    ASSERT_EQ (dialogs.ofKind (Kind::notice).size(), 1u);
    EXPECT_EQ (dialogs.ofKind (Kind::notice)[0].dialog.title, "Success");
    EXPECT_EQ (dialogs.ofKind (Kind::notice)[0].dialog.message, "Preset saved successfully!");
    EXPECT_EQ (presets().currentPresetName, "Keys");
    EXPECT_EQ (presets().currentPresetIndex, presets().getPresetIndex ("Keys"));
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
    EXPECT_EQ (box().getText(), "Keys");
    // The file was just written, so SAVE is off again.
    EXPECT_FALSE (saveEnabled());

    // A new name asks nothing.
    dialogs.shown.clear();
    // Only a name is queued, because an unlisted name gets no question to answer.
    dialogs.typeName ("Strings");
    commands().saveAsPresetCallback();
    runMessageLoop();

    EXPECT_TRUE (dialogs.ofKind (Kind::question).empty());
    EXPECT_TRUE (presetFolder.getChildFile ("Strings.crvhgpreset").existsAsFile());
    EXPECT_EQ (presets().currentPresetName, "Strings");
    // The identity now carries the identifier of the new file.
    EXPECT_EQ (identityID(), CRVPresetManager::getFileIdentifier (presetFolder.getChildFile ("Strings.crvhgpreset")));
    EXPECT_EQ (presets().currentPresetIndex, presets().getPresetIndex ("Strings"));
}

// Another instance, in a process of its own, saves "B" after this one listed the folder: Save As
// and import of that name ask before writing over it although this instance does not list it, "No"
// keeps the other instance's preset, and "Yes" replaces it.
TEST_F (ApplicationCommandManagerTest, SaveAsAndImportAskForAPresetAnotherInstanceMade)
{
    openEditor();
    // The worker process saves "B" with TONE 0.2 and must exit with 0; this instance listed the
    // folder before that, so "B" is not in its list.
    statetest::Worker other ({ "save-as", "B", "0.2" });
    ASSERT_EQ (other.wait(), 0);
    ASSERT_EQ (presets().getPresetIndex ("B"), -1);

    const auto b = presetFolder.getChildFile ("B.crvhgpreset");
    // Reads TONE from a file's program element, or -1 when the file cannot be read or has no
    // program.
    const auto toneIn = [] (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto document = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
        const auto* program = CRVPresetManager::findProgram (document.get());
        return program != nullptr ? program->getDoubleAttribute ("TONE", -1.0) : -1.0;
    };

    // A file with the same name, "B", in a sibling folder, so that importing it targets the other
    // instance's preset.
    const auto source = presetFolder.getSiblingFile ("elsewhere").getChildFile ("B.crvhgpreset");
    ASSERT_TRUE (source.getParentDirectory().createDirectory());
    // A minimal preset made by hand: a "crv" root with metadata and a program holding TONE 0.5,
    // stored in the binary form that readPresetDocument reads.
    juce::XmlElement imported ("crv");
    imported.createNewChildElement ("metadata");
    imported.createNewChildElement ("program")->setAttribute ("TONE", 0.5);
    juce::MemoryBlock importedBytes;
    juce::AudioProcessor::copyXmlToBinary (imported, importedBytes);
    ASSERT_TRUE (source.replaceWithData (importedBytes.getData(), importedBytes.getSize()));
    editParameter ("TONE", 4.8f);
    // The normalised value kept here is what Save As writes, as the last check compares the file
    // against it.
    const auto mine = parameter ("TONE").getValue();

    // Save As "B", then "No".
    dialogs.shown.clear();
    dialogs.typeName ("B").pressKey (escapeKey);
    commands().saveAsPresetCallback();
    EXPECT_EQ (dialogs.ofKind (Kind::question).size(), 1u);
    EXPECT_TRUE (dialogs.ofKind (Kind::notice).empty());
    // "No" leaves the other instance's 0.2 in place.
    EXPECT_NEAR (toneIn (b), 0.2, 1.0e-6);

    // Import of a file named "B" from elsewhere, then "No".
    dialogs.shown.clear();
    // The file chooser returns the outside "B", and Escape answers the overwrite question.
    dialogs.choose (source).pressKey (escapeKey);
    display().importPresetCallback();
    EXPECT_EQ (dialogs.ofKind (Kind::question).size(), 1u);
    // The refused import leaves 0.2, so the outside file's 0.5 never landed.
    EXPECT_NEAR (toneIn (b), 0.2, 1.0e-6);

    // Save As "B", then "Yes".
    dialogs.shown.clear();
    dialogs.typeName ("B").pressKey (returnKey);
    commands().saveAsPresetCallback();
    runMessageLoop();
    EXPECT_EQ (dialogs.ofKind (Kind::question).size(), 1u);
    // "Yes" replaces the other instance's preset with this one's edited tone.
    EXPECT_NEAR (toneIn (b), mine, 1.0e-6);
    EXPECT_EQ (presets().currentPresetName, "B");
}

TEST_F (ApplicationCommandManagerTest, SaveAsMakesTheNewPresetCurrentAtOnce)
{
    const auto fileA = writePreset ("A", { { "GAIN", 3.0f } });
    openEditor();
    loadPreset ("A");
    editParameter ("GAIN", 6.0f);
    // The bytes of A taken here show later that a SAVE after the Save As does not touch A.
    const auto bytesA = fileA.loadFileAsString();

    dialogs.typeName ("B");
    // The click goes through the header's inner button, as a user's click would.
    header().buttonClicked (header().saveAsButton->innerButton.get());
    const auto fileB = presetFolder.getChildFile ("B.crvhgpreset");

    // No queued message has arrived yet: name, file, index and identity all name B.
    EXPECT_EQ (presets().currentPresetName, "B");
    // All of these are read before runMessageLoop, so Save As sets them synchronously.
    EXPECT_EQ (presets().currentPresetFile, fileB);
    EXPECT_EQ (presets().currentPresetIndex, presets().getPresetIndex ("B"));
    EXPECT_TRUE (presets().presetIsUnmodified);
    EXPECT_EQ (identityName(), "B");
    EXPECT_EQ (identityID(), CRVPresetManager::getFileIdentifier (fileB));
    EXPECT_EQ (identityHash(), CRVPresetManager::getPathHash (fileB));
    EXPECT_EQ (box().getText(), "B");
    EXPECT_FALSE (saveEnabled());
    EXPECT_TRUE (registry().presetSelected);

    // A SAVE and a state written right away belong to B; A keeps its content.
    editParameter ("GAIN", 7.0f);
    // This SAVE must write to B, the preset that is now current.
    header().buttonClicked (header().saveButton->innerButton.get());
    EXPECT_EQ (fileA.loadFileAsString(), bytesA);

    juce::MemoryBlock saved;
    ASSERT_TRUE (fileB.loadFileAsData (saved));
    auto document = CRVPresetManager::readPresetDocument (saved.getData(), saved.getSize());
    ASSERT_NE (document, nullptr);
    // Child 1 of a preset document is the program, which holds normalised parameter values.
    EXPECT_EQ (document->getChildElement (1)->getDoubleAttribute ("GAIN"), (double) parameter ("GAIN").getValue());

    juce::MemoryBlock state;
    // Child 2 of the processor state records the current preset's name and file identifier.
    processor->getStateInformation (state);
    document = CRVPresetManager::readPresetDocument (state.getData(), state.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildElement (2)->getStringAttribute ("name"), "B");
    EXPECT_EQ (document->getChildElement (2)->getIntAttribute ("id"), CRVPresetManager::getFileIdentifier (fileB));

    // Queued messages that arrive after the Save As do not bring back A or undo the edit.
    runMessageLoop();
    EXPECT_EQ (presets().currentPresetName, "B");
    EXPECT_EQ (identityName(), "B");
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 7.0f);
}

// A name that cannot be a preset's file name is refused with the reason, and the prompt comes
// back holding what was typed, so that the user can correct it. Nothing is written until then.
TEST_F (ApplicationCommandManagerTest, SaveAsSaysWhyANameIsRefusedAndAsksAgain)
{
    writePreset ("Pads");
    openEditor();
    loadPreset ("Pads");
    editParameter ("GAIN", 6.0f);
    // The recursive count taken here shows at the end that no refused name created a file or
    // folder anywhere below.
    const auto filesBefore = presetFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    const juce::String separators ("A preset name cannot contain \"/\" or \"\\\".");
    const juce::String dots ("A preset cannot be named \".\" or \"..\".");

    // Path separators, the empty name, and the "." and ".." names each have their own reason.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Rock/Roll", separators }, { "../outside", separators }, { "a\\b", separators },
        { "", "A preset needs a name." }, { ".", dots }, { "..", dots },
    };

    for (const auto& [name, reason] : cases)
    {
        SCOPED_TRACE (name);
        dialogs.shown.clear();
        dialogs.typeName (name); // the prompt that comes back is dismissed

        commands().saveAsPresetCallback();
        runMessageLoop();

        // The recorded sequence is the prompt, the failure notice, and then the prompt again.
        ASSERT_EQ (dialogs.shown.size(), 3u);
        EXPECT_EQ (dialogs.shown[0].kind, Kind::name);
        EXPECT_EQ (dialogs.shown[1].kind, Kind::notice);
        EXPECT_EQ (dialogs.shown[1].dialog.title, "Failure");
        // The reason is on the line after the general failure text.
        EXPECT_EQ (dialogs.shown[1].dialog.message, "Failed to save preset!\n" + reason);
        EXPECT_EQ (dialogs.shown[2].kind, Kind::name);
        EXPECT_EQ (dialogs.shown[2].dialog.title, "Save As...");
        // The returning prompt holds the refused text, so the user can edit it instead of retyping
        // it.
        EXPECT_EQ (dialogs.shown[2].dialog.fieldText, name);

        // A refused name leaves the edit unsaved and "Pads" as the current preset.
        EXPECT_TRUE (saveEnabled());
        EXPECT_TRUE (registry().hasUnsavedChanges);
        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
        EXPECT_EQ (presets().currentPresetName, "Pads");
    }

    EXPECT_EQ (presetFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    // "../outside" would have landed in the parent folder; nothing is there.
    EXPECT_FALSE (presetFolder.getParentDirectory().getChildFile ("outside.crvhgpreset").exists());

    // Corrected in the prompt that came back, twice: saved under the name finally given.
    dialogs.shown.clear();
    // Three queued names: two refused and then one accepted, which gives three prompts and three
    // notices (two failures and one success).
    dialogs.typeName ("Rock/Roll").typeName ("Rock\\Roll").typeName ("Rock & Roll");
    commands().saveAsPresetCallback();
    runMessageLoop();

    const auto prompts = dialogs.ofKind (Kind::name);
    ASSERT_EQ (prompts.size(), 3u);
    // Each prompt after the first holds the name that was refused before it.
    EXPECT_EQ (prompts[1].dialog.fieldText, "Rock/Roll");
    EXPECT_EQ (prompts[2].dialog.fieldText, "Rock\\Roll");

    const auto notices = dialogs.ofKind (Kind::notice);
    ASSERT_EQ (notices.size(), 3u);
    EXPECT_EQ (notices[2].dialog.title, "Success");
    EXPECT_TRUE (presetFolder.getChildFile ("Rock & Roll.crvhgpreset").existsAsFile());
    EXPECT_EQ (presets().currentPresetName, "Rock & Roll");
    EXPECT_FALSE (registry().hasUnsavedChanges);
}

TEST_F (ApplicationCommandManagerTest, CancelKeepsUnsavedEdits)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();
    loadPreset ("Pads");
    editParameter ("GAIN", 6.0f);
    const auto steps = undoSteps();

    // Cancel on the prompt, and "No" on the overwrite question for the listed name, both leave
    // everything as it was.
    for (const auto& answer : { juce::String ("Cancel"), juce::String ("No") })
    {
        SCOPED_TRACE (answer);

        if (answer == "Cancel")
            dialogs.pressButton ("Cancel");
        else
            dialogs.typeName ("Pads").pressButton ("No");

        commands().saveAsPresetCallback();
        runMessageLoop();

        EXPECT_FLOAT_EQ (valueOf ("GAIN"), 6.0f);
        EXPECT_TRUE (saveEnabled());
        EXPECT_TRUE (registry().hasUnsavedChanges);
        EXPECT_EQ (box().getSelectedItemIndex(), -1);
        // The trailing star in the placeholder marks the preset as edited.
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");
        EXPECT_EQ (presets().currentPresetName, "Pads");
        // Neither answer changes the undo history.
        EXPECT_EQ (undoSteps(), steps);
    }
}

//==============================================================================
TEST_F (ApplicationCommandManagerTest, SaveMarksSavedOnlyWhenTheFileWasWritten)
{
    writePreset ("Pads", { { "GAIN", 3.0f } });
    openEditor();

    // No current preset: SAVE is not offered, and a save that comes anyway writes nothing and
    // tells the user so.
    editParameter ("GAIN", 5.0f);
    // Nothing is current, so SAVE is disabled, and the next line clicks it anyway.
    EXPECT_FALSE (saveEnabled());
    header().buttonClicked (header().saveButton->innerButton.get());

    ASSERT_EQ (dialogs.ofKind (Kind::notice).size(), 1u);
    EXPECT_EQ (dialogs.ofKind (Kind::notice)[0].dialog.title, "Failure");
    EXPECT_EQ (dialogs.ofKind (Kind::notice)[0].dialog.message, "Failed to save preset!");
    // The folder still holds only "Pads".
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A listed preset is rewritten, quietly, and stays linked to its new file.
    loadPreset ("Pads");
    editParameter ("GAIN", 7.0f);
    dialogs.shown.clear();
    header().buttonClicked (header().saveButton->innerButton.get());

    // A successful plain SAVE shows no dialog.
    EXPECT_TRUE (dialogs.shown.empty());
    EXPECT_FALSE (saveEnabled());
    EXPECT_FALSE (registry().hasUnsavedChanges);
    // "Pads" is the only listed preset, so it sits at index 0.
    EXPECT_EQ (box().getSelectedItemIndex(), 0);
    const auto file = presetFolder.getChildFile ("Pads.crvhgpreset");
    // After the rewrite, the identity carries the file's current identifier.
    EXPECT_EQ (identityID(), CRVPresetManager::getFileIdentifier (file));

    // An undo after the save still finds the preset, now edited against its file.
    processor->undoManager.undo();
    // The display is refreshed from the restored identity, as after any undo.
    processor->updatePresetDisplay();
    EXPECT_FLOAT_EQ (valueOf ("GAIN"), 3.0f);
    EXPECT_EQ (presets().currentPresetIndex, 0);
    EXPECT_TRUE (saveEnabled());
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Pads*");

    // The menu's "Save Preset" behaves the same way.
    dialogs.shown.clear();
    // Menu item 2 is "Save Preset" in the display's button menu.
    CRVPresetDisplay::buttonMenuCallback (2, &display());
    EXPECT_TRUE (dialogs.shown.empty());
    EXPECT_FALSE (saveEnabled());
    // A fresh manager on the same processor lists the folder again and still finds one file, so
    // the save rewrote "Pads" instead of adding a file.
    CRVPresetManager reader (processor.get());
    EXPECT_EQ (reader.presetFiles.size(), 1);
}

// Needs no editor: the notice texts come from a static call on the command manager.
TEST (ApplicationCommandManager, NoticeTexts)
{
    struct Case
    {
        bool success;
        const char* operant;
        const char* title;
        const char* message;
    };

    // The operant is put into the text as given: "save" becomes "Preset saved successfully!" or
    // "Failed to save preset!", and "SAVE" becomes "Preset SAVEed successfully!".
    const Case cases[] = {
        { true, "save", "Success", "Preset saved successfully!" },
        { true, "import", "Success", "Preset imported successfully!" },
        { true, "export", "Success", "Preset exported successfully!" },
        { false, "save", "Failure", "Failed to save preset!" },
        { false, "import", "Failure", "Failed to import preset!" },
        { true, "SAVE", "Success", "Preset SAVEed successfully!" },
    };

    ScriptedDialogs dialogs;
    // For this scope, CRVDialogs shows its dialogs through the scripted ones.
    const CRVDialogs::ScopedOverride scope (dialogs);

    for (const auto& c : cases)
    {
        dialogs.shown.clear();
        CRVApplicationCommandManager::displaySuccessWindow (c.success, c.operant);

        ASSERT_EQ (dialogs.shown.size(), 1u);
        const auto& notice = dialogs.shown[0].dialog;
        EXPECT_EQ (notice.title, c.title);
        EXPECT_EQ (notice.message, c.message);
        EXPECT_EQ (notice.icon, juce::MessageBoxIconType::NoIcon);
        ASSERT_EQ (notice.buttons.size(), 1u);
        EXPECT_EQ (notice.buttons[0].text, "OK");
        // The single OK button answers Return with result 0.
        EXPECT_EQ (notice.resultForKey (returnKey), 0);
    }
}

//==============================================================================
TEST_F (ApplicationCommandManagerTest, ClosingTheEditorDuringADialogIsSafe)
{
    writePreset ("Pads");
    openEditor();
    editParameter ("GAIN", 6.0f);

    // Closed while the name prompt is open, then OK: nothing is saved.
    dialogs.typeName ("Late");
    // The hook runs while the name prompt is open; the editor is gone before the queued name
    // arrives, and no "Late" file appears.
    dialogs.answers.back().whileOpen = [this] { closeEditor(); };
    header().buttonClicked (header().saveAsButton->innerButton.get());
    EXPECT_FALSE (presetFolder.getChildFile ("Late.crvhgpreset").exists());

    // Closed during the overwrite question, then Yes.
    openEditor();
    // The callback closes the editor while the overwrite question is open, so the Return that
    // follows leaves "Pads" byte for byte as it was.
    dialogs.typeName ("Pads").pressKey (returnKey, [this] { closeEditor(); });
    const auto padsBytes = presetFolder.getChildFile ("Pads.crvhgpreset").loadFileAsString();
    commands().saveAsPresetCallback();
    EXPECT_EQ (presetFolder.getChildFile ("Pads.crvhgpreset").loadFileAsString(), padsBytes);

    // Closed during the result notice: the save has happened, nothing after it runs.
    openEditor();
    dialogs.typeName ("Fresh");
    // Closing during the notice comes after the write, so the file exists.
    dialogs.onNotice = [this] { closeEditor(); };
    commands().saveAsPresetCallback();
    EXPECT_TRUE (presetFolder.getChildFile ("Fresh.crvhgpreset").existsAsFile());

    // The processor carries on without an editor.
    runMessageLoop();
    openEditor();
    // A reopened editor builds its preset box again.
    EXPECT_NE (registry().presetBox, nullptr);
}

TEST_F (ApplicationCommandManagerTest, SaveAsTakesANameThatStartsWithATilde)
{
    openEditor();
    editParameter ("GAIN", 6.0f);
    // The path is built by appending to the folder's full path, so the tilde stays the first
    // character of the file name inside the folder.
    const juce::File file (presetFolder.getFullPathName() + "/~ambient.crvhgpreset");

    dialogs.typeName ("~ambient");
    header().buttonClicked (header().saveAsButton->innerButton.get());
    runMessageLoop();

    const auto notices = dialogs.ofKind (Kind::notice);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].dialog.title, "Success");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (presets().currentPresetFile, file);
    EXPECT_EQ (presets().currentPresetName, "~ambient");
    EXPECT_EQ (box().getText(), "~ambient");
    EXPECT_FALSE (saveEnabled());

    // SAVE writes the same file, and nothing lands anywhere else.
    editParameter ("GAIN", 7.0f);
    header().buttonClicked (header().saveButton->innerButton.get());
    runMessageLoop();
    // SAVE rewrites the one file, and nothing else appears in the folder or below it.
    EXPECT_EQ (presetFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);

    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    const auto document = CRVPresetManager::readPresetDocument (saved.getData(), saved.getSize());
    ASSERT_NE (document, nullptr);
    // The saved program holds the normalised GAIN from the last edit.
    EXPECT_EQ (document->getChildElement (1)->getDoubleAttribute ("GAIN"), (double) parameter ("GAIN").getValue());
}
