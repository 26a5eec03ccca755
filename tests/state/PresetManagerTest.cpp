/*
 * Checks the preset manager that a processor owns, one instance at a time. It covers which files
 * are listed and in what order, and how names become files. It covers what Save, Save As, load,
 * import and export write or leave behind. It also covers how the current name, file, index and
 * unmodified flag follow each step. Each test builds a fresh processor through makeManager, and
 * TearDown drops it before the shared teardown. Writes meant to fail are made to fail by a
 * FileSizeLimit held for a scope, and the folder's names and bytes are then compared with what
 * they were before.
 */
#include "support/FileSizeLimit.h"
#include "state/CRVPresetIdentity.h"
#include "tests/state/StateTestSupport.h"

#include <set>

using namespace statetest;

namespace
{
// Holds the processor whose preset manager each test drives. A second makeManager call destroys
// the earlier processor, so a reference taken from the earlier call must not be used after it.
class PresetManager : public StateTest
{
protected:
    void TearDown() override
    {
        // Released first, so the instance and its preset manager are gone before the shared
        // teardown runs.
        processor.reset();
        StateTest::TearDown();
    }

    CRVPresetManager& makeManager()
    {
        // Building a processor builds its preset manager, whose scan gives the list each test
        // checks; StartsWithoutFolderOrPreset shows that this scan creates no folder.
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor->presetManager;
    }

    // Compares names without their extension, and the set makes the check blind to list order;
    // order has its own tests below.
    static std::set<juce::String> listedNames (const CRVPresetManager& m)
    {
        std::set<juce::String> names;

        for (const auto& f : m.presetFiles)
            names.insert (f.getFileNameWithoutExtension());

        return names;
    }

    /** Saves the current values as a new preset and makes it current, as the preset display does. */
    void saveAndSelect (const juce::String& name)
    {
        auto& m = *processor->presetManager;
        ASSERT_TRUE (m.saveAsPreset (name));
        // The load's result is not checked; the name check after it is what proves the new preset
        // became current.
        m.loadPreset (m.getPresetIndex (name));
        ASSERT_EQ (m.currentPresetName, name);
    }

    // Null between tests, filled by makeManager and emptied in TearDown.
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};

} // namespace

// A fresh manager over a missing folder has an empty list, index -1 and the name Untitled, is not
// flagged unmodified, and offers the host no program.
TEST_F (PresetManager, StartsWithoutFolderOrPreset)
{
    auto& m = makeManager();
    EXPECT_TRUE (m.presetFiles.isEmpty());
    EXPECT_EQ (m.currentPresetIndex, -1);
    EXPECT_EQ (m.currentPresetName, "Untitled");
    EXPECT_FALSE (m.presetIsUnmodified);
    EXPECT_EQ (m.presetFolderPath, presetFolder().getFullPathName());
    EXPECT_TRUE (m.presetFolderPath.endsWith ("/Application Support/Corvane/HissGarden/presets"));
    EXPECT_FALSE (productFolder().exists());
    EXPECT_EQ (processor->getNumPrograms(), 0);
}

// The listing matches the extension whatever its case and includes a dot-prefixed file. It skips
// other extensions, a name that only ends in .tmp, and a folder bearing the extension.
TEST_F (PresetManager, ListsPresetFilesOnlyWhateverTheirCase)
{
    const auto doc = wrapText ("<crv/>");
    writePresetFile ("b.crvhgpreset", doc);
    writePresetFile ("A.CRVHGPRESET", doc);
    writePresetFile (".hidden.crvhgpreset", doc);
    writePresetFile ("d.txt", doc);
    writePresetFile ("e.crvhgpreset.tmp", doc);
    presetFolder().getChildFile ("c.crvhgpreset").createDirectory();

    auto& m = makeManager();
    EXPECT_EQ (listedNames (m), (std::set<juce::String> { "b", "A", ".hidden" }));

    // Name lookup is exact in case: "a" finds nothing although A.CRVHGPRESET is listed, and "B" is
    // not found beside "b".
    EXPECT_EQ (m.getPresetIndex ("a"), -1);
    EXPECT_NE (m.getPresetIndex ("A"), -1);
    EXPECT_EQ (m.presetFiles[m.getPresetIndex ("A")].getFileName(), "A.CRVHGPRESET");
    EXPECT_TRUE (m.presetNameExists ("A"));
    EXPECT_FALSE (m.presetNameExists ("B"));
    EXPECT_FALSE (m.presetNameExists ("d"));

    // An index past the list (5 with three files) is stored as given, with an empty file and name,
    // and counts as unmodified. Only -1 brings back Untitled and the modified flag.
    m.setCurrentPresetIndex (5);
    EXPECT_EQ (m.currentPresetIndex, 5);
    EXPECT_EQ (m.currentPresetFile, juce::File());
    EXPECT_EQ (m.currentPresetName, "");
    EXPECT_TRUE (m.presetIsUnmodified);

    m.setCurrentPresetIndex (m.getPresetIndex ("b"));
    EXPECT_EQ (m.currentPresetName, "b");
    m.setCurrentPresetIndex (-1);
    EXPECT_EQ (m.currentPresetName, "Untitled");
    EXPECT_FALSE (m.presetIsUnmodified);
}

TEST_F (PresetManager, NamesFromFileIdentifiers)
{
    writePresetFile ("one.crvhgpreset", wrapText ("<crv/>"));
    auto& m = makeManager();
    // A listed file gets a nonzero identifier that maps back to its name; 0, or an id that no
    // listed file has (such as id + 1), gives Untitled.
    const auto id = CRVPresetManager::getFileIdentifier (m.presetFiles[0]);

    ASSERT_NE (id, 0);
    EXPECT_EQ (m.getPresetNameFromID (id), "one");
    EXPECT_EQ (m.getPresetNameFromID (0), "Untitled");
    EXPECT_EQ (m.getPresetNameFromID (id + 1), "Untitled");
}

TEST_F (PresetManager, SaveWithoutCurrentPresetWritesNothing)
{
    auto& m = makeManager();
    // With no current preset, Save fails and does not even create the product folder.
    EXPECT_FALSE (m.savePreset());
    EXPECT_FALSE (productFolder().exists());

    writePresetFile ("x.crvhgpreset", wrapText ("<crv/>"));
    // storeLocalPreset rescans, so x becomes listed, yet no preset is current. Save must still
    // write nothing, which the before-and-after names and x's unchanged bytes confirm.
    m.storeLocalPreset();
    const auto before = namesIn (presetFolder(), true);
    EXPECT_FALSE (m.savePreset());
    EXPECT_EQ (namesIn (presetFolder(), true), before);
    EXPECT_EQ (contentOf (m.presetFiles[0]), wrapText ("<crv/>"));
}

TEST_F (PresetManager, SaveAsCreatesTheFolderAndWritesTheDocument)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.25f);

    // Save As creates the missing folder and writes the file, which becomes the only listed entry.
    ASSERT_TRUE (m.saveAsPreset ("Pads"));
    const auto file = presetFolder().getChildFile ("Pads.crvhgpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (m.presetFiles, juce::Array<juce::File> { file });

    // The new file is the current, unedited preset at once: name, file and index agree.
    EXPECT_EQ (m.currentPresetName, "Pads");
    EXPECT_EQ (m.currentPresetIndex, 0);
    EXPECT_EQ (m.currentPresetFile, file);
    EXPECT_TRUE (m.presetIsUnmodified);
    EXPECT_EQ (namesIn (presetFolder(), true), juce::StringArray { "Pads.crvhgpreset" });

    // The file holds the document as the state does, with filedata of the preset current before.
    const auto bytes = contentOf (file);
    auto doc = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    ASSERT_NE (doc, nullptr);
    // Three children. By the checks below, the second carries the parameter values, and the third
    // holds the filedata of the preset current before the save: Untitled with id "0", since no
    // file was current.
    EXPECT_EQ (doc->getNumChildElements(), 3);
    EXPECT_EQ (doc->getChildElement (1)->getDoubleAttribute ("TONE"), (double) parameter (*processor, "TONE").getValue());
    EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("name"), "Untitled");
    EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("id"), "0");
}

TEST_F (PresetManager, SaveAsRefusesNamesThatLeaveTheFolder)
{
    auto& m = makeManager();
    presetFolder().createDirectory();

    // Empty, dot and dot-dot names, and any name carrying / or \, are refused, and Untitled stays
    // current after each attempt.
    for (const juce::String name : { "", ".", "..", "a/b", "../escape", "/tmp/abs", "a\\b", "..\\x" })
    {
        EXPECT_FALSE (m.saveAsPreset (name)) << name;
        EXPECT_EQ (m.currentPresetName, "Untitled") << name;
    }

    // No refused name left anything in the product folder, which holds just the folder made above.
    EXPECT_EQ (namesIn (productFolder(), true), juce::StringArray { "presets" });

    // Every refused name comes with a reason for the user; one byte past the longest file name
    // is refused before anything is tried.
    for (const juce::String name : { "", ".", "..", "a/b", "a\\b" })
        EXPECT_TRUE (CRVPresetManager::presetNameProblem (name).isNotEmpty()) << name;

    // Lands exactly on maxPresetNameBytes in UTF-8, since each é takes two bytes and one x makes
    // up an odd limit. For example, a limit of 11 would give five é (10 bytes) plus one x.
    const auto longest = juce::String::repeatedString ("é", CRVPresetManager::maxPresetNameBytes / 2)
                       + juce::String::repeatedString ("x", CRVPresetManager::maxPresetNameBytes % 2);
    ASSERT_EQ ((int) longest.getNumBytesAsUTF8(), CRVPresetManager::maxPresetNameBytes);
    EXPECT_EQ (CRVPresetManager::presetNameProblem (longest), juce::String());
    // One byte over the limit yields the too-long message and a failed Save As, while the exact
    // limit saves.
    EXPECT_EQ (CRVPresetManager::presetNameProblem (longest + "x"), "The name is too long for a file name.");
    EXPECT_FALSE (m.saveAsPreset (longest + "x"));
    EXPECT_TRUE (m.saveAsPreset (longest));
    EXPECT_TRUE (presetFolder().getChildFile (longest + ".crvhgpreset").existsAsFile());

    // Names that only look like dot paths (a leading dot, an inner dot, three dots) and non-ASCII
    // letters are accepted and stored as the name plus the extension.
    for (const juce::String name : { "My Preset", "Ünïcödé", ".hidden", "a.b", "..." })
    {
        EXPECT_TRUE (m.saveAsPreset (name)) << name;
        EXPECT_TRUE (m.presetNameExists (name)) << name;
        EXPECT_TRUE (presetFolder().getChildFile (name + ".crvhgpreset").existsAsFile()) << name;
    }
}

TEST_F (PresetManager, SaveAsIntoAnUnusableFolderFails)
{
    // The preset folder's place is taken by a plain file.
    productFolder().createDirectory();
    // create() puts a plain file where the presets folder belongs, so Save As has no folder to
    // write into. It must fail and leave that file as it is.
    presetFolder().create();
    auto& m = makeManager();
    EXPECT_FALSE (m.saveAsPreset ("x"));
    EXPECT_EQ (m.currentPresetName, "Untitled");
    EXPECT_TRUE (presetFolder().existsAsFile());
}

TEST_F (PresetManager, FailedWritesKeepTheOldFile)
{
    auto& m = makeManager();
    setParameter (*processor, "GAIN", 0.1f);
    saveAndSelect ("Keep");
    saveAndSelect ("Other");
    const auto keep = presetFolder().getChildFile ("Keep.crvhgpreset");
    const auto other = presetFolder().getChildFile ("Other.crvhgpreset");
    const auto keepBytes = contentOf (keep), otherBytes = contentOf (other);
    const auto filesBefore = namesIn (presetFolder(), true);

    setParameter (*processor, "GAIN", 0.9f);
    {
        // Under this limit, Save, Save As over a listed name, and Save As of a new name all fail.
        // Afterwards the bytes, the folder's names and the current preset are as before.
        FileSizeLimit limit;
        EXPECT_FALSE (m.savePreset());
        EXPECT_FALSE (m.saveAsPreset ("Keep"));
        EXPECT_FALSE (m.saveAsPreset ("New"));
    }

    EXPECT_EQ (contentOf (keep), keepBytes);
    EXPECT_EQ (contentOf (other), otherBytes);
    EXPECT_EQ (namesIn (presetFolder(), true), filesBefore);
    EXPECT_EQ (m.currentPresetName, "Other");

    // Without the limit the same save goes through.
    EXPECT_TRUE (m.savePreset());
    EXPECT_NE (contentOf (other), otherBytes);
    EXPECT_EQ (namesIn (presetFolder(), true), filesBefore);
}

TEST_F (PresetManager, SaveAsOverAListedPresetReplacesIt)
{
    auto& m = makeManager();
    saveAndSelect ("A");
    saveAndSelect ("B");
    const auto fileA = presetFolder().getChildFile ("A.crvhgpreset");
    const auto oldId = CRVPresetManager::getFileIdentifier (fileA);

    setParameter (*processor, "TONE", 0.75f);
    // Save As onto a listed name makes it current and keeps the list at two entries. The file
    // keeps its identifier, so ids stored earlier still resolve to A.
    ASSERT_TRUE (m.saveAsPreset ("A"));

    EXPECT_EQ (m.currentPresetName, "A");
    EXPECT_EQ (m.currentPresetFile, fileA);
    EXPECT_EQ (m.presetFiles[m.currentPresetIndex], m.currentPresetFile);
    EXPECT_EQ (m.presetFiles.size(), 2);

    // Rewritten in place: undo steps and host states that name the file still find it.
    ASSERT_NE (oldId, 0);
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (fileA), oldId);
    EXPECT_EQ (m.getPresetNameFromID (oldId), "A");

    const auto bytes = contentOf (fileA);
    auto doc = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getChildElement (1)->getDoubleAttribute ("TONE"), (double) parameter (*processor, "TONE").getValue());
    EXPECT_EQ (namesIn (presetFolder(), true), juce::StringArray ({ "A.crvhgpreset", "B.crvhgpreset" }));
}

TEST_F (PresetManager, SaveKeepsTheFileAndPutsItBackWhenTheWriteFails)
{
    // A small but valid preset, so that its copy fits under a limit that the new document does not.
    const auto file = writePresetFile ("Small.crvhgpreset", wrapText ("<crv><metadata/><program TONE=\"0.25\"/></crv>"));
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (0));
    const auto id = CRVPresetManager::getFileIdentifier (file);
    const auto small = contentOf (file);

    setParameter (*processor, "TONE", 0.75f);
    {
        // The limit is the small file's size plus 32 bytes. By the test's own premise, the copy of
        // the old preset fits but the new document does not, so the save fails midway. Afterwards
        // the old bytes and the identifier are back, with no file left beside it.
        FileSizeLimit limit ((rlim_t) small.getSize() + 32);
        EXPECT_FALSE (m.savePreset());
    }

    EXPECT_EQ (contentOf (file), small);
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (file), id);
    EXPECT_EQ (namesIn (presetFolder(), true), juce::StringArray { "Small.crvhgpreset" });

    // Two saves in a row after the failed one both succeed in place, with the same identifier and
    // no leftover file.
    for (int save = 0; save < 2; ++save)
    {
        ASSERT_TRUE (m.savePreset());
        EXPECT_EQ (CRVPresetManager::getFileIdentifier (file), id);
        EXPECT_EQ (namesIn (presetFolder(), true), juce::StringArray { "Small.crvhgpreset" });
    }

    const auto bytes = contentOf (file);
    auto doc = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getChildElement (1)->getDoubleAttribute ("TONE"), (double) parameter (*processor, "TONE").getValue());
}

TEST_F (PresetManager, SaveWritesTheCurrentPresetAfterTheListChanges)
{
    auto& m = makeManager();

    for (auto name : { "m", "c", "x", "a", "q" })
        ASSERT_TRUE (m.saveAsPreset (name));

    ASSERT_TRUE (m.loadPreset (m.getPresetIndex ("x")));
    const auto target = m.currentPresetFile;
    const auto someDocument = contentOf (target);

    // New files change the directory order; the current index must follow the current file.
    for (auto name : { "b", "z", "k", "e", "f", "g", "h" })
    {
        // Each added file is followed by a rescan. The current index must still point at x's file,
        // wherever the scan puts the new entries.
        writePresetFile (juce::String (name) + ".crvhgpreset", someDocument);
        m.storeLocalPreset();
        ASSERT_EQ (m.presetFiles[m.currentPresetIndex], target);
        ASSERT_EQ (m.currentPresetName, "x");
    }

    // Snapshot of every file's bytes, so the Save below can be shown to change only the current
    // file.
    std::map<juce::String, juce::MemoryBlock> before;
    for (auto& f : m.presetFiles)
        before[f.getFileName()] = contentOf (f);

    setParameter (*processor, "TONE", 0.9f);
    ASSERT_TRUE (m.savePreset());

    for (auto& f : m.presetFiles)
    {
        if (f == target)
            EXPECT_NE (contentOf (f), before[f.getFileName()]);
        else
            EXPECT_EQ (contentOf (f), before[f.getFileName()]) << f.getFileName();
    }

    // A current file that disappears from the folder leaves no current index.
    target.deleteFile();
    // After the current file is deleted, a rescan clears the current index to -1. Save then fails
    // and does not recreate the file.
    m.storeLocalPreset();
    EXPECT_EQ (m.currentPresetIndex, -1);
    EXPECT_FALSE (m.savePreset());
    EXPECT_FALSE (target.exists());
}

TEST_F (PresetManager, LoadingAFileThatHoldsNoPresetChangesNothing)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.2f);
    saveAndSelect ("gone");
    saveAndSelect ("here");

    // Four listed files that hold no preset: plain text, XML whose root is not crv although it has
    // a TONE, a crv document without a program, and an empty file.
    writePresetFile ("text.crvhgpreset", juce::MemoryBlock ("just some words\n", 16));
    writePresetFile ("foreign.crvhgpreset", wrapText ("<html><head/><body TONE=\"0.9\"/></html>"));
    writePresetFile ("bare.crvhgpreset", wrapText ("<crv><metadata/></crv>"));
    writePresetFile ("empty.crvhgpreset", {});
    m.storeLocalPreset();
    // Deleted after the rescan, so "gone" stays listed with no file behind it.
    presetFolder().getChildFile ("gone.crvhgpreset").deleteFile();

    // Current as a load through the processor leaves it, then edited.
    CRVPresetIdentity::write (processor->presetValueTree, m.currentPresetName, m.currentPresetFile, nullptr);
    setParameter (*processor, "TONE", 0.6f);
    processor->markPresetModified();
    const auto before = parameterValues (*processor);
    const auto here = m.currentPresetFile;
    const auto index = m.currentPresetIndex;

    for (const auto* name : { "gone", "text", "foreign", "bare", "empty" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (m.loadPreset (m.getPresetIndex (name)));
        EXPECT_EQ (m.currentPresetFile, here);
        EXPECT_EQ (m.currentPresetIndex, index);
        EXPECT_EQ (m.currentPresetName, "here");
        EXPECT_FALSE (m.presetIsUnmodified);
        EXPECT_EQ (parameterValues (*processor), before);
    }

    // Indices outside the list, 99 and -1, fail the same way.
    EXPECT_FALSE (m.loadPreset (99));
    EXPECT_FALSE (m.loadPreset (-1));
    EXPECT_EQ (m.currentPresetFile, here);

    // Loading the valid "here" preset restores its saved TONE of 0.2 and clears the modified
    // state.
    EXPECT_TRUE (m.loadPreset (index));
    EXPECT_TRUE (m.presetIsUnmodified);
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.2f);
}

TEST_F (PresetManager, ImportCopiesIntoTheFolderAndLoads)
{
    auto& m = makeManager();
    const auto outside = productFolder().getSiblingFile ("outside");
    outside.createDirectory();

    setParameter (*processor, "TONE", 0.3f);
    juce::MemoryBlock state;
    // The processor's own state, taken at TONE 0.3, serves as the preset file. TONE then moves to
    // 0.9 so that the import's effect shows.
    processor->getStateInformation (state);
    const auto source = outside.getChildFile ("Imported.crvhgpreset");
    source.replaceWithData (state.getData(), state.getSize());
    setParameter (*processor, "TONE", 0.9f);

    // Into a missing folder.
    ASSERT_FALSE (presetFolder().exists());
    EXPECT_TRUE (m.importPreset (source));
    EXPECT_TRUE (presetFolder().getChildFile ("Imported.crvhgpreset").existsAsFile());
    EXPECT_EQ (m.currentPresetName, "Imported");
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.3f);

    // A file already in the folder.
    setParameter (*processor, "TONE", 0.9f);
    // Importing a file already in the folder loads it without adding a second entry.
    EXPECT_TRUE (m.importPreset (presetFolder().getChildFile ("Imported.crvhgpreset")));
    EXPECT_EQ (m.presetFiles.size(), 1);
    EXPECT_EQ (m.currentPresetName, "Imported");
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.3f);

    EXPECT_FALSE (m.importPreset (outside.getChildFile ("missing.crvhgpreset")));

    // A file that holds no preset is not copied in.
    const auto text = outside.getChildFile ("Text.crvhgpreset");
    text.replaceWithText ("not a preset");
    // A file that holds no preset fails to import, is not copied in, and leaves the current preset
    // unchanged.
    EXPECT_FALSE (m.importPreset (text));
    EXPECT_FALSE (presetFolder().getChildFile ("Text.crvhgpreset").exists());
    EXPECT_EQ (m.currentPresetName, "Imported");
    outside.deleteRecursively();
}

TEST_F (PresetManager, ImportAndExportNeverDestroyAFile)
{
    auto& m = makeManager();
    const auto outside = productFolder().getSiblingFile ("outside");
    outside.createDirectory();

    setParameter (*processor, "GAIN", 0.2f);
    saveAndSelect ("Kept");
    const auto kept = presetFolder().getChildFile ("Kept.crvhgpreset");
    const auto keptBytes = contentOf (kept);
    const auto keptID = CRVPresetManager::getFileIdentifier (kept);

    // A preset of the same name from elsewhere, and the user's own file where the export goes.
    setParameter (*processor, "GAIN", 0.9f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto source = outside.getChildFile ("Kept.crvhgpreset");
    source.replaceWithData (state.getData(), state.getSize());
    const auto exportFolder = outside.getChildFile ("exports");
    const auto users = exportFolder.getChildFile ("Kept.crvhgpreset");
    exportFolder.createDirectory();
    // Its bytes are kept so the test can show that a failed export leaves this file whole.
    users.replaceWithText ("the user's own file, longer than the limit below");
    const auto usersBytes = contentOf (users);
    const auto presetNames = namesIn (presetFolder(), true);

    {
        // Under the limit, both import and export fail. The listed Kept, the user's file, the
        // folder names and the processor's GAIN are all checked to be as before.
        FileSizeLimit limit;
        EXPECT_FALSE (m.importPreset (source));
        EXPECT_FALSE (m.exportPreset (exportFolder));
    }

    EXPECT_EQ (contentOf (kept), keptBytes);
    EXPECT_EQ (contentOf (users), usersBytes);
    EXPECT_EQ (namesIn (presetFolder(), true), presetNames);
    EXPECT_EQ (namesIn (exportFolder, true), juce::StringArray { "Kept.crvhgpreset" });
    EXPECT_FLOAT_EQ (parameter (*processor, "GAIN").getValue(), 0.9f);

    // Without the limit both go through, and the replaced preset keeps its identity.
    EXPECT_TRUE (m.exportPreset (exportFolder));
    EXPECT_EQ (contentOf (users), keptBytes);
    EXPECT_TRUE (m.importPreset (source));
    EXPECT_EQ (contentOf (kept), contentOf (source));
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (kept), keptID);
    EXPECT_EQ (namesIn (presetFolder(), true), presetNames);
    outside.deleteRecursively();
}

TEST_F (PresetManager, ExportCopiesTheSavedFileNotTheEdits)
{
    auto& m = makeManager();
    const auto outside = productFolder().getSiblingFile ("exported");
    outside.createDirectory();

    // With no current preset there is nothing to export. Afterwards the export carries the saved
    // file, so the GAIN edit to 0.7 made after the save does not reach the copy.
    EXPECT_FALSE (m.exportPreset (outside)); // no current preset

    setParameter (*processor, "GAIN", 0.2f);
    saveAndSelect ("Out");
    setParameter (*processor, "GAIN", 0.7f);

    EXPECT_TRUE (m.exportPreset (outside));
    EXPECT_EQ (contentOf (outside.getChildFile ("Out.crvhgpreset")), contentOf (presetFolder().getChildFile ("Out.crvhgpreset")));
    outside.deleteRecursively();
}

// A host reads the program list once; every later Save As or import must leave each listed
// preset at its index, or the host's program names would load other presets.
TEST_F (PresetManager, RescansKeepEveryListedFileAtItsIndex)
{
    auto& first = makeManager();
    ASSERT_TRUE (first.saveAsPreset ("Alpha"));
    ASSERT_TRUE (first.saveAsPreset ("Beta"));
    // The first instance goes, so the next one scans the folder afresh.
    processor.reset();

    // A new instance lists by name.
    auto& m = makeManager();
    ASSERT_EQ (m.presetFiles, juce::Array<juce::File> ({ presetFolder().getChildFile ("Alpha.crvhgpreset"),
                                                         presetFolder().getChildFile ("Beta.crvhgpreset") }));

    auto expected = m.presetFiles;
    const auto exported = presetFolder().getSiblingFile ("outside");
    ASSERT_TRUE (exported.createDirectory());

    // Each Save As appends its file and makes that last index current.
    for (auto name : { "Gamma", "Delta", "Epsilon", "Zeta" })
    {
        ASSERT_TRUE (m.saveAsPreset (name));
        expected.add (presetFolder().getChildFile (juce::String (name) + ".crvhgpreset"));
        ASSERT_EQ (m.presetFiles, expected) << name;
        ASSERT_EQ (m.currentPresetIndex, expected.size() - 1);
    }

    // An import appends too, and so does a file that arrived by other means, found by the same scan.
    ASSERT_TRUE (m.exportPreset (exported));
    ASSERT_TRUE (m.saveAsPreset ("Eta"));
    ASSERT_TRUE (exported.getChildFile ("Zeta.crvhgpreset").moveFileTo (exported.getChildFile ("Theta.crvhgpreset")));
    ASSERT_TRUE (presetFolder().getChildFile ("Eta.crvhgpreset").copyFileTo (presetFolder().getChildFile ("Iota.crvhgpreset")));
    ASSERT_TRUE (m.importPreset (exported.getChildFile ("Theta.crvhgpreset")));
    expected.add (presetFolder().getChildFile ("Eta.crvhgpreset"));
    ASSERT_EQ (m.presetFiles.size(), expected.size() + 2);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (m.presetFiles[i], expected[i]) << i;
    EXPECT_EQ (std::set<juce::String> ({ m.presetFiles[expected.size()].getFileName(), m.presetFiles[expected.size() + 1].getFileName() }),
               std::set<juce::String> ({ "Theta.crvhgpreset", "Iota.crvhgpreset" }));
    EXPECT_EQ (m.currentPresetName, "Theta");

    // A file that has gone keeps its index, so the programs after it keep theirs; loading it fails.
    const auto beta = m.getPresetIndex ("Beta");
    const auto listed = m.presetFiles;
    ASSERT_TRUE (m.presetFiles[beta].deleteFile());
    ASSERT_TRUE (m.saveAsPreset ("Kappa"));
    EXPECT_EQ (m.presetFiles.size(), listed.size() + 1);
    for (int i = 0; i < listed.size(); ++i)
        EXPECT_EQ (m.presetFiles[i], listed[i]) << i;
    EXPECT_FALSE (m.loadPreset (beta));
    EXPECT_EQ (m.currentPresetName, "Kappa");

    exported.deleteRecursively();
}

// The host stores a program by its number: a new instance lists a folder in the same order on
// every machine, whatever order the file system gives, as a file browser shows the names.
TEST_F (PresetManager, ANewListIsInNameOrder)
{
    // The expected order: 9 before 10 by value, letters compared without case (as in alpha, Beta,
    // beta), number runs inside names by value (Pad 1, pad 2, Pad 10), and x before X1.
    const juce::StringArray sorted { "9", "10", "alpha", "Beta", "beta", "Pad 1", "pad 2", "Pad 10", "x", "X1" };
    const auto doc = wrapXml (*documentWithProgram ({ { "TONE", "0.5" } }));

    // Files are written in two opposite orders, so the check cannot pass on creation order alone.
    for (const auto& order : { std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, std::vector<int> { 9, 7, 5, 3, 1, 8, 6, 4, 2, 0 } })
    {
        wipe();

        for (const auto i : order)
            writePresetFile (sorted[i] + ".crvhgpreset", doc);

        auto& m = makeManager();
        juce::StringArray listed;

        for (const auto& file : m.presetFiles)
            listed.add (file.getFileNameWithoutExtension());

        EXPECT_EQ (listed, sorted);

        // Presets added later come after them until the next instance.
        ASSERT_TRUE (m.saveAsPreset ("a0"));
        EXPECT_EQ (m.presetFiles.getLast().getFileNameWithoutExtension(), "a0");
        EXPECT_EQ (makeManager().presetFiles[2].getFileNameWithoutExtension(), "a0");
    }
}
