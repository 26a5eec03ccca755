#include "tests/state/StateTestSupport.h"

#include <csignal>
#include <set>
#include <sys/resource.h>

using namespace statetest;

namespace
{
class PresetManager : public StateTest
{
protected:
    void TearDown() override
    {
        processor.reset();
        StateTest::TearDown();
    }

    CRVPresetManager& makeManager()
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor->presetManager;
    }

    static juce::MemoryBlock contentOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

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
        m.loadPreset (m.getPresetIndex (name));
        ASSERT_EQ (m.currentPresetName, name);
    }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};

// Makes every file write beyond a few bytes fail, even for root.
struct FileSizeLimit
{
    FileSizeLimit()
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 16;
        setrlimit (RLIMIT_FSIZE, &tiny);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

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

    EXPECT_EQ (m.getPresetIndex ("a"), -1);
    EXPECT_NE (m.getPresetIndex ("A"), -1);
    EXPECT_EQ (m.presetFiles[m.getPresetIndex ("A")].getFileName(), "A.CRVHGPRESET");
    EXPECT_TRUE (m.presetNameExists ("A"));
    EXPECT_FALSE (m.presetNameExists ("B"));
    EXPECT_FALSE (m.presetNameExists ("d"));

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
    const auto id = CRVPresetManager::getFileIdentifier (m.presetFiles[0]);

    ASSERT_NE (id, 0);
    EXPECT_EQ (m.getPresetNameFromID (id), "one");
    EXPECT_EQ (m.getPresetNameFromID (0), "Untitled");
    EXPECT_EQ (m.getPresetNameFromID (id + 1), "Untitled");
}

TEST_F (PresetManager, SaveWithoutCurrentPresetWritesNothing)
{
    auto& m = makeManager();
    EXPECT_FALSE (m.savePreset());
    EXPECT_FALSE (productFolder().exists());

    writePresetFile ("x.crvhgpreset", wrapText ("<crv/>"));
    m.storeLocalPreset();
    const auto before = namesIn (presetFolder());
    EXPECT_FALSE (m.savePreset());
    EXPECT_EQ (namesIn (presetFolder()), before);
    EXPECT_EQ (contentOf (m.presetFiles[0]), wrapText ("<crv/>"));
}

TEST_F (PresetManager, SaveAsCreatesTheFolderAndWritesTheDocument)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.25f);

    ASSERT_TRUE (m.saveAsPreset ("Pads"));
    const auto file = presetFolder().getChildFile ("Pads.crvhgpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (m.currentPresetName, "Pads");
    EXPECT_EQ (m.currentPresetIndex, -1);
    EXPECT_EQ (m.presetFiles, juce::Array<juce::File> { file });
    EXPECT_EQ (namesIn (presetFolder()), juce::StringArray { "Pads.crvhgpreset" });

    // The file holds the document as the state does, with filedata of the preset current before.
    const auto bytes = contentOf (file);
    auto doc = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getNumChildElements(), 3);
    EXPECT_EQ (doc->getChildElement (1)->getDoubleAttribute ("TONE"), (double) parameter (*processor, "TONE").getValue());
    EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("name"), "Untitled");
    EXPECT_EQ (doc->getChildElement (2)->getStringAttribute ("id"), "0");
}

TEST_F (PresetManager, SaveAsRefusesNamesThatLeaveTheFolder)
{
    auto& m = makeManager();
    presetFolder().createDirectory();

    for (const juce::String name : { "", ".", "..", "a/b", "../escape", "/tmp/abs", "a\\b", "..\\x" })
    {
        EXPECT_FALSE (m.saveAsPreset (name)) << name;
        EXPECT_EQ (m.currentPresetName, "Untitled") << name;
    }

    EXPECT_EQ (namesIn (productFolder()), juce::StringArray { "presets" });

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
    const auto filesBefore = namesIn (presetFolder());

    setParameter (*processor, "GAIN", 0.9f);
    {
        FileSizeLimit limit;
        EXPECT_FALSE (m.savePreset());
        EXPECT_FALSE (m.saveAsPreset ("Keep"));
        EXPECT_FALSE (m.saveAsPreset ("New"));
    }

    EXPECT_EQ (contentOf (keep), keepBytes);
    EXPECT_EQ (contentOf (other), otherBytes);
    EXPECT_EQ (namesIn (presetFolder()), filesBefore);
    EXPECT_EQ (m.currentPresetName, "Other");

    // Without the limit the same save goes through.
    EXPECT_TRUE (m.savePreset());
    EXPECT_NE (contentOf (other), otherBytes);
    EXPECT_EQ (namesIn (presetFolder()), filesBefore);
}

TEST_F (PresetManager, SaveAsOverAListedPresetReplacesIt)
{
    auto& m = makeManager();
    saveAndSelect ("A");
    saveAndSelect ("B");
    const auto fileA = presetFolder().getChildFile ("A.crvhgpreset");
    const auto oldId = CRVPresetManager::getFileIdentifier (fileA);

    setParameter (*processor, "TONE", 0.75f);
    ASSERT_TRUE (m.saveAsPreset ("A"));

    EXPECT_EQ (m.currentPresetName, "A");
    EXPECT_EQ (m.currentPresetFile, presetFolder().getChildFile ("B.crvhgpreset"));
    EXPECT_EQ (m.presetFiles[m.currentPresetIndex], m.currentPresetFile);
    EXPECT_EQ (m.presetFiles.size(), 2);

    const auto bytes = contentOf (fileA);
    auto doc = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getChildElement (1)->getDoubleAttribute ("TONE"), (double) parameter (*processor, "TONE").getValue());
    juce::ignoreUnused (oldId); // the file system may or may not give the replaced file a new number
}

TEST_F (PresetManager, SaveWritesTheCurrentPresetAfterTheListChanges)
{
    auto& m = makeManager();

    for (auto name : { "m", "c", "x", "a", "q" })
        ASSERT_TRUE (m.saveAsPreset (name));

    m.loadPreset (m.getPresetIndex ("x"));
    const auto target = m.currentPresetFile;

    // New files change the directory order; the current index must follow the current file.
    for (auto name : { "b", "z", "k", "e", "f", "g", "h" })
    {
        ASSERT_TRUE (m.saveAsPreset (name));
        ASSERT_EQ (m.presetFiles[m.currentPresetIndex], target);
    }

    std::map<juce::String, juce::MemoryBlock> before;
    for (auto& f : m.presetFiles)
        before[f.getFileName()] = contentOf (f);

    setParameter (*processor, "TONE", 0.9f);
    m.currentPresetName = "x";
    ASSERT_TRUE (m.savePreset());

    for (auto& f : m.presetFiles)
    {
        if (f == target)
            EXPECT_NE (contentOf (f), before[f.getFileName()]);
        else
            EXPECT_EQ (contentOf (f), before[f.getFileName()]) << f.getFileName();
    }

    // Loading "no preset" forgets the current file, so after a rescan nothing is current.
    m.loadPreset (-1);
    m.storeLocalPreset();
    EXPECT_EQ (m.currentPresetIndex, -1);
    EXPECT_FALSE (m.savePreset());
    m.loadPreset (m.presetFiles.indexOf (target));

    // A current file that disappears from the folder leaves no current index.
    target.deleteFile();
    m.storeLocalPreset();
    EXPECT_EQ (m.currentPresetIndex, -1);
    EXPECT_FALSE (m.savePreset());
    EXPECT_FALSE (target.exists());
}

TEST_F (PresetManager, LoadingAMissingFileOnlyForgetsTheCurrentFile)
{
    auto& m = makeManager();
    setParameter (*processor, "TONE", 0.2f);
    saveAndSelect ("gone");
    saveAndSelect ("here");
    const auto before = parameterValues (*processor);
    const auto index = m.currentPresetIndex;

    presetFolder().getChildFile ("gone.crvhgpreset").deleteFile();
    const auto goneIndex = m.getPresetIndex ("gone");
    m.loadPreset (goneIndex);
    EXPECT_EQ (m.currentPresetFile, m.presetFiles[goneIndex]);
    EXPECT_EQ (m.currentPresetIndex, index);
    EXPECT_EQ (m.currentPresetName, "here");
    EXPECT_EQ (parameterValues (*processor), before);

    m.loadPreset (99);
    EXPECT_EQ (m.currentPresetFile, juce::File());
    EXPECT_EQ (m.currentPresetIndex, index);
}

TEST_F (PresetManager, ImportCopiesIntoTheFolderAndLoads)
{
    auto& m = makeManager();
    const auto outside = productFolder().getSiblingFile ("outside");
    outside.createDirectory();

    setParameter (*processor, "TONE", 0.3f);
    juce::MemoryBlock state;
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
    EXPECT_TRUE (m.importPreset (presetFolder().getChildFile ("Imported.crvhgpreset")));
    EXPECT_EQ (m.presetFiles.size(), 1);
    EXPECT_EQ (m.currentPresetName, "Imported");
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.3f);

    EXPECT_FALSE (m.importPreset (outside.getChildFile ("missing.crvhgpreset")));
    outside.deleteRecursively();
}

TEST_F (PresetManager, ExportCopiesTheSavedFileNotTheEdits)
{
    auto& m = makeManager();
    const auto outside = productFolder().getSiblingFile ("exported");
    outside.createDirectory();

    EXPECT_FALSE (m.exportPreset (outside)); // no current preset

    setParameter (*processor, "GAIN", 0.2f);
    saveAndSelect ("Out");
    setParameter (*processor, "GAIN", 0.7f);

    EXPECT_TRUE (m.exportPreset (outside));
    EXPECT_EQ (contentOf (outside.getChildFile ("Out.crvhgpreset")), contentOf (presetFolder().getChildFile ("Out.crvhgpreset")));
    outside.deleteRecursively();
}
