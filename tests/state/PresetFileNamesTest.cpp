#include "tests/state/StateTestSupport.h"
#include "state/CRVSaveBackup.h"

#include <unistd.h>

using namespace statetest;

// Every file that SAVE, Save As, import and export write lies directly in its intended folder,
// whatever the name: the framework's File::getChildFile takes a name that starts with '~' for a
// path in a home folder (or, when no such user exists, for a path relative to the working
// folder).
namespace
{
class PresetFileNames : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();

        // A working folder of its own, so that a file written relative to it shows up.
        previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
        workingFolder = productFolder().getSiblingFile ("working");
        outside = productFolder().getSiblingFile ("outside");
        workingFolder.deleteRecursively();
        outside.deleteRecursively();
        ASSERT_TRUE (workingFolder.createDirectory());
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (workingFolder.setAsCurrentWorkingDirectory());
        homeBefore = namesIn (home());
    }

    void TearDown() override
    {
        processor.reset();
        previousWorkingFolder.setAsCurrentWorkingDirectory();
        workingFolder.deleteRecursively();
        outside.deleteRecursively();
        StateTest::TearDown();
    }

    CRVPresetManager& makeManager()
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor->presetManager;
    }

    static juce::File home() { return juce::File (juce::String (std::getenv ("HOME"))); }

    /** Nothing was written into the working folder or beside the test's own folders in HOME. */
    void expectNoStrayFile() const
    {
        EXPECT_EQ (namesIn (workingFolder), juce::StringArray());
        EXPECT_EQ (namesIn (home()), homeBefore);
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    juce::File previousWorkingFolder, workingFolder, outside;
    juce::StringArray homeBefore;
};
} // namespace

TEST_F (PresetFileNames, FileInFolderIsAlwaysADirectChild)
{
    const auto folder = presetFolder();

    for (const juce::String name : { "~ambient.crvhgpreset", "~", "~root", "~ambient", "a~b", ".hidden", "...", "..x",
                                     "a b", "Ünïcödé", "a\\b" })
    {
        const auto file = CRVPresetManager::fileInFolder (folder, name);
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_EQ (file.getFileName(), name) << name;
        EXPECT_EQ (file.getFullPathName(), folder.getFullPathName() + "/" + name) << name;
    }

    for (const juce::String name : { "", ".", "..", "a/b", "/abs", "~/x", "../up", "a/" })
        EXPECT_EQ (CRVPresetManager::fileInFolder (folder, name), juce::File()) << name;

    EXPECT_EQ (CRVPresetManager::fileInFolder (juce::File(), "x"), juce::File());
    EXPECT_EQ (CRVPresetManager::fileInFolder (juce::File ("/"), "~x").getFullPathName(), "/~x");
}

TEST_F (PresetFileNames, FreeSiblingNamesAreTheFrameworksNames)
{
    presetFolder().createDirectory();

    for (const juce::String name : { "Pads.crvhgpreset", "~Pads.crvhgpreset", "A.CRVHGPRESET", ".hidden.crvhgpreset" })
    {
        const juce::File file (presetFolder().getFullPathName() + "/" + name);
        juce::StringArray expected;

        for (int taken = 0; taken < 3; ++taken)
        {
            const auto free = CRVPresetManager::freeSiblingFile (file, ".backup");
            EXPECT_EQ (free.getParentDirectory(), presetFolder()) << name;
            expected.add (free.getFileName());

            // For a name the framework reads as a name, the same as File::getNonexistentSibling.
            if (! name.startsWithChar ('~'))
            {
                EXPECT_EQ (free, file.getSiblingFile (name + ".backup").getNonexistentSibling (false)) << name;
            }

            ASSERT_TRUE (free.create());
        }

        juce::StringArray names;
        names.add (name + ".backup");
        names.add (name + "2.backup");
        names.add (name + "3.backup");
        EXPECT_EQ (expected, names) << name;
    }
}

TEST_F (PresetFileNames, SaveAsWithATildeNameWritesIntoThePresetFolder)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.25f);

    ASSERT_TRUE (m.saveAsPreset ("~ambient"));
    const juce::File file (presetFolder().getFullPathName() + "/~ambient.crvhgpreset");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (m.currentPresetName, "~ambient");
    EXPECT_EQ (m.currentPresetFile, file);
    EXPECT_TRUE (m.presetNameExists ("~ambient"));
    expectNoStrayFile();

    // SAVE rewrites it in place, with its backup beside it while it writes.
    setParameter (*processor, "TONE", 0.75f);
    const auto id = CRVPresetManager::getFileIdentifier (m.currentPresetFile);
    ASSERT_TRUE (m.savePreset());
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (m.currentPresetFile), id);
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "~ambient.crvhgpreset" });
    expectNoStrayFile();

    // And Save As over it does the same.
    ASSERT_TRUE (m.saveAsPreset ("~ambient"));
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "~ambient.crvhgpreset" });

    setParameter (*processor, "TONE", 0.5f);
    ASSERT_TRUE (m.loadPreset (m.getPresetIndex ("~ambient")));
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.75f);
    expectNoStrayFile();
}

TEST_F (PresetFileNames, ImportOfATildeNameWritesIntoThePresetFolder)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.25f);
    const juce::File source (outside.getFullPathName() + "/~imported.crvhgpreset");
    const auto state = stateOf (*processor);
    ASSERT_TRUE (source.replaceWithData (state.getData(), state.getSize()));
    setParameter (*processor, "TONE", 0.75f);

    for (int round = 0; round < 2; ++round)
    {
        // The second time over the imported file, behind a backup beside it.
        EXPECT_TRUE (m.importPreset (source)) << round;
        EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "~imported.crvhgpreset" }) << round;
        EXPECT_EQ (m.currentPresetName, "~imported") << round;
        EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.25f) << round;
        expectNoStrayFile();
        setParameter (*processor, "TONE", 0.75f);
    }

    EXPECT_EQ (contentOf (m.currentPresetFile), state);
}

TEST_F (PresetFileNames, ExportOfATildeNameWritesIntoTheChosenFolder)
{
    auto& m = makeManager();
    ASSERT_TRUE (m.saveAsPreset ("~ambient"));
    ASSERT_TRUE (m.loadPreset (m.getPresetIndex ("~ambient")));

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE (m.exportPreset (outside)) << round;
        EXPECT_EQ (namesIn (outside), juce::StringArray { "~ambient.crvhgpreset" }) << round;
        EXPECT_EQ (contentOf (juce::File (outside.getFullPathName() + "/~ambient.crvhgpreset")), contentOf (m.currentPresetFile));
        expectNoStrayFile();
    }
}

// A file name may be 255 bytes long; the backup SAVE keeps beside a preset and the temporary file
// an import writes first must fit too, or every SAVE of such a preset and every such import fails.
TEST_F (PresetFileNames, SiblingsOfTheLongestNamesFit)
{
    const juce::String e (juce::CharPointer_UTF8 ("\xc3\xa9"));
    juce::StringArray names;   // without the extension

    for (int bytes = 236; bytes <= CRVPresetManager::maxPresetNameBytes; ++bytes)
        names.add (juce::String::repeatedString ("p", bytes));

    names.add (juce::String::repeatedString (e, 121));          // 242 bytes
    names.add ("a" + juce::String::repeatedString (e, 121));    // 243 bytes, cut inside a character

    for (const auto& name : names)
    {
        const auto bytes = name.getNumBytesAsUTF8();
        auto* m = &makeManager();
        setParameter (*processor, "TONE", 0.25f);
        ASSERT_TRUE (m->saveAsPreset (name)) << bytes;
        const auto file = m->currentPresetFile;

        // SAVE over it, twice.
        for (const auto tone : { 0.5f, 0.625f })
        {
            setParameter (*processor, "TONE", tone);
            EXPECT_TRUE (m->savePreset()) << bytes;
            setParameter (*processor, "TONE", 0.0f);
            ASSERT_TRUE (m->loadPreset (m->getPresetIndex (name))) << bytes;
            EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), tone) << bytes;
        }

        // An import of a file of that name from elsewhere, once new and once over the preset.
        const auto saved = contentOf (file);
        const juce::File source (outside.getFullPathName() + "/" + file.getFileName());
        ASSERT_TRUE (file.moveFileTo (source));

        for (int round = 0; round < 2; ++round)
        {
            setParameter (*processor, "TONE", 0.0f);
            EXPECT_TRUE (m->importPreset (source)) << bytes << " " << round;
            EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.625f) << bytes;
            EXPECT_EQ (contentOf (file), saved) << bytes;
        }

        // A SAVE cut short by the host's end is put back by the next instance, through the
        // backup's name.
        const auto backup = CRVPresetManager::freeSiblingFile (file, CRVPresetManager::backupSuffix);
        ASSERT_LE (backup.getFileName().getNumBytesAsUTF8(), 255u) << bytes;
        const auto backupBytes = CRVSaveBackup::make (file.getFileName(), saved);
        ASSERT_TRUE (backup.create() && backup.appendData (backupBytes.getData(), backupBytes.getSize()));
        {
            // In place: the framework's replaceWithData writes a sibling whose name is too long.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.write ("V", 1));
        }

        m = &makeManager();
        EXPECT_EQ (contentOf (file), saved) << bytes;
        EXPECT_FALSE (backup.exists()) << bytes;
        EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { file.getFileName() }) << bytes;

        processor.reset();
        wipe();
        outside.deleteRecursively();
        outside.createDirectory();
    }

    expectNoStrayFile();
}
