#include "tests/state/StateTestSupport.h"
#include "state/CRVSaveBackup.h"

#include <vector>

using namespace statetest;

// SAVE rewrites a preset in place behind a verified backup beside it (named by
// CRVPresetManager::freeSiblingFile, as File::getNonexistentSibling names files). A host that dies
// between the truncation and the end of the write leaves the preset cut short and the backup
// beside it: the next time the list is built, the backup is put back.
namespace
{
class InterruptedSave : public StateTest
{
protected:
    void TearDown() override
    {
        processor.reset();
        StateTest::TearDown();
    }

    CRVPresetManager& makeManager()
    {
        processor.reset();
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor->presetManager;
    }

    static juce::MemoryBlock presetWithTone (const juce::String& tone)
    {
        return wrapText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"" + tone
                         + "\"/><filedata/></crv>");
    }

    /** What an interrupted SAVE of file leaves: its old content in the backup SAVE would write
        next, and the first bytes of the new document in the file itself. */
    static juce::File interrupt (const juce::File& file, size_t bytesWritten = 20)
    {
        const auto old = contentOf (file);
        const auto backup = CRVPresetManager::freeSiblingFile (file, CRVPresetManager::backupSuffix);
        const auto backupBytes = CRVSaveBackup::make (file.getFileName(), old);
        EXPECT_TRUE (backup.replaceWithData (backupBytes.getData(), backupBytes.getSize()));

        const auto next = presetWithTone ("0.875");
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.write (next.getData(), juce::jmin (bytesWritten, next.getSize()));
        return backup;
    }

    static void write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();

        // (The framework's replaceWithData deletes the file for no bytes.)
        if (bytes.isEmpty())
            EXPECT_TRUE (file.deleteFile() && file.create());
        else
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};
} // namespace

TEST_F (InterruptedSave, ThePresetIsPutBackWhenTheListIsBuilt)
{
    for (const juce::String name : { "Pads", "~ambient", "A.B" })
    {
        wipe();
        auto& m = makeManager();
        setParameter (*processor, "TONE", 0.25f);
        ASSERT_TRUE (m.saveAsPreset (name)) << name;
        const auto file = m.currentPresetFile;
        const auto saved = contentOf (file);
        const auto id = CRVPresetManager::getFileIdentifier (file);

        for (const size_t bytesWritten : { (size_t) 0, (size_t) 20, (size_t) 60 })
        {
            const auto backup = interrupt (file, bytesWritten);
            ASSERT_EQ (backup.getFileName(), file.getFileName() + ".backup") << name;
            ASSERT_NE (contentOf (file), saved);

            // A new instance builds the list: the preset holds its saved content again, in the
            // same file, and the backup is gone.
            auto& again = makeManager();
            EXPECT_EQ (contentOf (file), saved) << name << " " << bytesWritten;
            EXPECT_EQ (CRVPresetManager::getFileIdentifier (file), id) << name;
            EXPECT_FALSE (backup.exists()) << name;
            EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { file.getFileName() }) << name;

            setParameter (*processor, "TONE", 0.5f);
            ASSERT_TRUE (again.loadPreset (again.getPresetIndex (name))) << name;
            EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.25f) << name;
        }
    }
}

TEST_F (InterruptedSave, EveryRebuildOfTheListRecovers)
{
    auto& m = makeManager();
    ASSERT_TRUE (m.saveAsPreset ("Pads"));
    const auto pads = m.currentPresetFile;
    const auto saved = contentOf (pads);
    const auto backup = interrupt (pads);

    // Save As rebuilds the list.
    ASSERT_TRUE (m.saveAsPreset ("Keys"));
    EXPECT_EQ (contentOf (pads), saved);
    EXPECT_FALSE (backup.exists());
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray ({ "Keys.crvhgpreset", "Pads.crvhgpreset" }));
}

TEST_F (InterruptedSave, TheNewestBackupThatHoldsAPresetIsPutBack)
{
    const auto file = presetFolder().getChildFile ("Pads.crvhgpreset");
    write (file, presetWithTone ("0.125"));

    // An older backup (a later SAVE found its name taken and numbered its own), and one that
    // holds no preset.
    const auto now = juce::Time::currentTimeMillis();
    const auto first = CRVPresetManager::freeSiblingFile (file, ".backup");
    write (first, CRVSaveBackup::make (file.getFileName(), presetWithTone ("0.25"), now - 3600000));
    const auto second = CRVPresetManager::freeSiblingFile (file, ".backup");
    write (second, CRVSaveBackup::make (file.getFileName(), presetWithTone ("0.375"), now));
    const auto third = CRVPresetManager::freeSiblingFile (file, ".backup");
    write (third, CRVSaveBackup::make (file.getFileName(), juce::MemoryBlock ("cut", 3), now + 1));
    ASSERT_EQ (first.getFileName(), "Pads.crvhgpreset.backup");
    ASSERT_EQ (second.getFileName(), "Pads.crvhgpreset2.backup");
    ASSERT_EQ (third.getFileName(), "Pads.crvhgpreset3.backup");

    write (file, juce::MemoryBlock ("V", 1));
    makeManager();

    EXPECT_EQ (contentOf (file), presetWithTone ("0.375"));
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "Pads.crvhgpreset" });
}

TEST_F (InterruptedSave, BackupsOfPresetsThatReadAreRemoved)
{
    const auto file = presetFolder().getChildFile ("Pads.crvhgpreset");
    write (file, presetWithTone ("0.125"));
    write (CRVPresetManager::freeSiblingFile (file, ".backup"), CRVSaveBackup::make (file.getFileName(), presetWithTone ("0.25")));
    write (CRVPresetManager::freeSiblingFile (file, ".backup"), CRVSaveBackup::make (file.getFileName(), juce::MemoryBlock ("cut", 3)));

    auto& m = makeManager();
    EXPECT_EQ (contentOf (file), presetWithTone ("0.125"));
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "Pads.crvhgpreset" });
    EXPECT_EQ (m.presetFiles.size(), 1);
}

TEST_F (InterruptedSave, NothingElseChanges)
{
    // A preset cut short whose backup holds no preset either, and files that are no backup of a
    // listed preset: all stay as they are, and the list is what it would be without them.
    const auto cut = presetFolder().getChildFile ("Cut.crvhgpreset");
    write (cut, juce::MemoryBlock ("V", 1));
    write (presetFolder().getChildFile ("Cut.crvhgpreset.backup"), juce::MemoryBlock ("cut", 3));

    const auto pads = presetFolder().getChildFile ("Pads.crvhgpreset");
    write (pads, juce::MemoryBlock ("V", 1));
    const juce::StringArray strangers { "Pads.crvhgpreset.BACKUP", "Pads.crvhgpreset1.backup", "Pads.crvhgpreset02.backup",
                                        "Pads.crvhgpreset.backup.backup", "Pads.backup", "Gone.crvhgpreset.backup",
                                        "notes.txt.backup", ".backup" };

    for (const auto& name : strangers)
        write (presetFolder().getChildFile (name), presetWithTone ("0.25"));

    const auto before = namesIn (presetFolder());
    auto& m = makeManager();

    EXPECT_EQ (namesIn (presetFolder()), before);
    EXPECT_EQ (contentOf (cut), juce::MemoryBlock ("V", 1));
    EXPECT_EQ (contentOf (pads), juce::MemoryBlock ("V", 1));

    juce::StringArray listed;

    for (const auto& f : m.presetFiles)
        listed.add (f.getFileName());

    listed.sort (false);
    EXPECT_EQ (listed, juce::StringArray ({ "Cut.crvhgpreset", "Pads.crvhgpreset" }));
}

// Files the user made under a backup's or a temporary file's name: whatever they hold, beside a
// preset that reads or one cut short, no scan, SAVE, Save As, import or export removes or changes
// them. Only a file with the mark of the system's own backups is ever put back or removed.
TEST_F (InterruptedSave, TheUsersOwnFilesNamedLikeBackupsAreLeftAlone)
{
    const auto pads = presetWithTone ("0.125");
    const auto marked = CRVSaveBackup::make ("Pads.crvhgpreset", pads);
    const std::vector<std::pair<const char*, juce::MemoryBlock>> contents {
        { "notes",                             juce::MemoryBlock ("my notes about Pads\n", 20) },
        { "an older copy of the preset",       presetWithTone ("0.25") },
        { "a copy of the preset as it is",     pads },
        { "nothing",                           juce::MemoryBlock() },
        { "the start of a backup's mark only", juce::MemoryBlock (marked.getData(), 6) },
    };
    const juce::StringArray names { "Pads.crvhgpreset.backup", "Pads.crvhgpreset2.backup", "Pads.crvhgpreset.tmp", "New.crvhgpreset.tmp" };

    for (const auto cutShort : { false, true })
    {
        for (const auto& [what, bytes] : contents)
        {
            wipe();
            const auto file = presetFolder().getChildFile ("Pads.crvhgpreset");
            write (file, cutShort ? juce::MemoryBlock ("V", 1) : pads);

            for (const auto& name : names)
                write (presetFolder().getChildFile (name), bytes);

            const auto expectUntouched = [&, what = what, bytes = bytes] (const char* after)
            {
                for (const auto& name : names)
                {
                    EXPECT_TRUE (presetFolder().getChildFile (name).existsAsFile()) << what << " / " << name << " after " << after;
                    EXPECT_EQ (contentOf (presetFolder().getChildFile (name)), bytes) << what << " / " << name << " after " << after << (cutShort ? ", cut short" : "");
                }

                EXPECT_EQ (contentOf (file), cutShort ? juce::MemoryBlock ("V", 1) : pads) << what << " after " << after;
            };

            auto& m = makeManager();
            expectUntouched ("a new instance");

            ASSERT_TRUE (m.saveAsPreset ("New")) << what;
            expectUntouched ("Save As");

            const juce::File source (presetFolder().getSiblingFile ("Imported.crvhgpreset"));
            ASSERT_TRUE (source.replaceWithData (pads.getData(), pads.getSize()));
            ASSERT_TRUE (m.importPreset (source)) << what;
            expectUntouched ("import");

            ASSERT_TRUE (m.saveAsPreset ("New")) << what;
            ASSERT_TRUE (m.savePreset()) << what;
            expectUntouched ("SAVE");

            ASSERT_TRUE (m.exportPreset (presetFolder())) << what;
            expectUntouched ("export");

            if (! cutShort)
            {
                ASSERT_TRUE (m.loadPreset (m.getPresetIndex ("Pads"))) << what;
                setParameter (*processor, "TONE", 0.5f);
                ASSERT_TRUE (m.savePreset()) << what;
                EXPECT_EQ (namesIn (presetFolder()).size(), names.size() + 3) << what;   // with Pads, New and Imported

                for (const auto& name : names)
                    EXPECT_EQ (contentOf (presetFolder().getChildFile (name)), bytes) << what << " / " << name << " after SAVE of Pads";
            }

            source.deleteFile();
        }
    }
}

// A file with a backup's mark that names something SAVE never backs up (not a preset file, or a
// preset whose backups have other names), in a folder an export writes into: nothing is written
// into the file it names, and it stays.
TEST_F (InterruptedSave, ABackupThatNamesAnotherKindOfFileIsLeftAlone)
{
    const auto documents = productFolder().getSiblingFile ("documents");
    documents.deleteRecursively();
    ASSERT_TRUE (documents.createDirectory());

    const juce::MemoryBlock notes ("my notes\n", 9);
    const auto preset = presetWithTone ("0.25");
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "notes.txt", "notes.txt.backup" },
        { "Cut.crvhgpreset", "Other.crvhgpreset.backup" },
        { "Cut.crvhgpreset", "Cut.crvhgpreset1.backup" },
    };

    for (const auto& [named, backupName] : cases)
        write (documents.getChildFile (named), notes);

    for (const auto& [named, backupName] : cases)
        write (documents.getChildFile (backupName), CRVSaveBackup::make (named, preset));

    auto& m = makeManager();
    ASSERT_TRUE (m.saveAsPreset ("Pads"));
    ASSERT_TRUE (m.exportPreset (documents));

    for (const auto& [named, backupName] : cases)
    {
        EXPECT_EQ (contentOf (documents.getChildFile (named)), notes) << backupName;
        EXPECT_TRUE (documents.getChildFile (backupName).existsAsFile()) << backupName;
    }

    documents.deleteRecursively();
}
