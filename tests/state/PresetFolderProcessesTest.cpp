#include "tests/state/StateTestSupport.h"
#include "tests/state/WorkerProcess.h"
#include "state/CRVSaveBackup.h"

#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

using namespace statetest;

// The preset folder as several processes meet it: instances in other hosts scan it while a SAVE
// runs, and any of them may die at any moment. Each process here is the preset worker
// (tests/state/worker), with the test's HOME.
namespace
{
juce::StringArray sortedNames (std::initializer_list<juce::String> names)
{
    juce::StringArray sorted;

    for (const auto& name : names)
        sorted.add (name);

    sorted.sort (false);
    return sorted;
}

/** A preset as small as one can be, so that what SAVE writes over it is larger than its backup. */
juce::MemoryBlock smallPreset (const juce::String& tone)
{
    return wrapText ("<crv><m/><program TONE=\"" + tone + "\"/></crv>");
}


class PresetFolderProcesses : public StateTest
{
protected:
    void TearDown() override
    {
        processor.reset();
        StateTest::TearDown();
    }

    /** A new instance in this process, after the others have ended: its scan puts back what they
        left. */
    CRVPresetManager& scan()
    {
        processor.reset();
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor->presetManager;
    }

    float tone() { return parameter (*processor, "TONE").getValue(); }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};

int roundsOfKilledSaves()
{
    if (const auto* rounds = std::getenv ("HISSGARDEN_KILLED_SAVE_ROUNDS"))
        return std::atoi (rounds);

    return 300;
}
} // namespace

// A SAVE loop killed at a random moment, while other processes build instances (each scans the
// folder) and save as three names, new or over the last ones, and are killed too. Beside the
// presets lie a user's own files named like a backup and a temporary file.
TEST_F (PresetFolderProcesses, SavesKilledAtRandomWhileOthersScanAndSaveAs)
{
    const auto userBackup = presetFolder().getChildFile ("Pads.crvhgpreset.backup");
    const auto userTemporary = presetFolder().getChildFile ("New 0.crvhgpreset.tmp");
    const juce::MemoryBlock notes ("my notes about Pads\n", 20);
    presetFolder().createDirectory();
    ASSERT_TRUE (userBackup.replaceWithData (notes.getData(), notes.getSize()));
    ASSERT_TRUE (userTemporary.replaceWithData (notes.getData(), notes.getSize()));

    for (const juce::String name : { "Pads", "Keys" })
    {
        scan();
        setParameter (*processor, "TONE", 0.25f);
        ASSERT_TRUE (processor->presetManager->saveAsPreset (name));
    }

    std::mt19937 random (20261214);
    const auto rounds = roundsOfKilledSaves();

    for (int round = 0; round < rounds; ++round)
    {
        processor.reset();

        {
            Worker saver ({ "save-loop", "Pads", "1" });
            Worker churn1 ({ "churn", "New " }), churn2 ({ "churn", "New " });
            ASSERT_EQ (saver.readLine(), "ready") << round;

            if (round % 2 == 0)
            {
                ASSERT_EQ (churn1.readLine(), "ready") << round;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 20000) (random)));
            saver.kill();
            std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 3000) (random)));
            churn1.kill();
            churn2.kill();
        }

        // Every preset reads, the user's files are as they were, and nothing else is left.
        auto& m = scan();

        for (const auto& file : m.presetFiles)
            ASSERT_TRUE (m.loadPreset (m.presetFiles.indexOf (file))) << round << " " << file.getFileName();

        ASSERT_GE (m.getPresetIndex ("Pads"), 0) << round;
        ASSERT_GE (m.getPresetIndex ("Keys"), 0) << round;
        ASSERT_EQ (contentOf (userBackup), notes) << round;
        ASSERT_EQ (contentOf (userTemporary), notes) << round;

        for (const auto& name : namesIn (presetFolder()))
            ASSERT_TRUE (name.endsWith (".crvhgpreset") || name == userBackup.getFileName() || name == userTemporary.getFileName())
                << round << " " << name;
    }
}

// Two 251-byte names with the same first 235 bytes and the same 32-bit hash: their backups get the
// same shortened name. A SAVE of either, cut short in the middle of the preset's write, is put
// back into that preset, and the other is left as it was.
TEST_F (PresetFolderProcesses, LongNamesWhoseBackupNamesCollideKeepTheirBackups)
{
    // The hash of a backup's shortened name (FNV-1a over the file name's bytes); a pair found by a
    // birthday search over eight letters at the end of 243-byte names.
    const auto hashOf = [] (const std::string& s)
    {
        juce::uint32 h = 2166136261u;

        for (const auto c : s)
            h = (h ^ (juce::uint8) c) * 16777619u;

        return h;
    };

    const std::string start (235, 'c');
    std::unordered_map<juce::uint32, std::string> seen;
    std::mt19937 letters (1);
    std::string first, second;

    for (int i = 0; i < 4000000 && first.empty(); ++i)
    {
        auto name = start;

        for (int k = 0; k < 8; ++k)
            name += (char) ('a' + letters() % 26);

        const auto [at, isNew] = seen.emplace (hashOf (name + ".crvhgpreset"), name);

        if (! isNew && at->second != name)
        {
            first = at->second;
            second = name;
        }
    }

    ASSERT_FALSE (first.empty());
    const auto firstName = juce::String (first), secondName = juce::String (second);
    ASSERT_EQ (CRVPresetManager::siblingStem (firstName + ".crvhgpreset", ".backup"),
               CRVPresetManager::siblingStem (secondName + ".crvhgpreset", ".backup"));

    for (const auto& [saved, other] : { std::pair { firstName, secondName }, std::pair { secondName, firstName } })
    {
        wipe();
        const auto savedFile = writePresetFile (saved + ".crvhgpreset", smallPreset ("0.25"));
        const auto otherFile = writePresetFile (other + ".crvhgpreset", smallPreset ("0.75"));

        // Killed once its backup is whole and part of the new document is written.
        const auto backupBytes = CRVSaveBackup::make (savedFile.getFileName(), contentOf (savedFile)).getSize();
        auto& before = scan();
        ASSERT_TRUE (before.loadPreset (before.getPresetIndex (saved)));
        ASSERT_GT (stateOf (*processor).getSize(), backupBytes + 48);
        processor.reset();

        Worker save ({ "save", saved.toStdString(), "0.5", std::to_string (backupBytes + 16) });
        ASSERT_EQ (save.wait(), 128 + SIGXFSZ);
        ASSERT_NE (contentOf (savedFile), smallPreset ("0.25"));

        auto& m = scan();
        EXPECT_EQ (contentOf (savedFile), smallPreset ("0.25"));
        EXPECT_EQ (contentOf (otherFile), smallPreset ("0.75"));
        EXPECT_EQ (namesIn (presetFolder()), sortedNames ({ savedFile.getFileName(), otherFile.getFileName() }));
        ASSERT_TRUE (m.loadPreset (m.getPresetIndex (saved)));
        EXPECT_FLOAT_EQ (tone(), 0.25f);
    }
}

// An export over a file of the same name, cut short in the middle of the write, left that file's
// backup in the export folder: the next export there puts it back or removes it.
TEST_F (PresetFolderProcesses, AnExportCutShortIsRecoveredByTheNextExport)
{
    const auto exportFolder = productFolder().getSiblingFile ("export");
    exportFolder.deleteRecursively();
    ASSERT_TRUE (exportFolder.createDirectory());

    auto& m = scan();
    setParameter (*processor, "TONE", 0.25f);
    ASSERT_TRUE (m.saveAsPreset ("Ex"));
    const auto exported = exportFolder.getChildFile (m.currentPresetFile.getFileName());
    const auto older = smallPreset ("0.75");
    ASSERT_TRUE (exported.replaceWithData (older.getData(), older.getSize()));

    const auto backupBytes = CRVSaveBackup::make (exported.getFileName(), older).getSize();
    ASSERT_GT (contentOf (m.currentPresetFile).getSize(), backupBytes + 48);
    processor.reset();

    Worker exporter ({ "export", "Ex", exportFolder.getFullPathName().toStdString(), std::to_string (backupBytes + 16) });
    ASSERT_EQ (exporter.wait(), 128 + SIGXFSZ);
    ASSERT_NE (contentOf (exported), older);
    ASSERT_EQ (namesIn (exportFolder).size(), 2);

    // The next export into that folder, of another preset.
    auto& again = scan();
    ASSERT_TRUE (again.saveAsPreset ("Other"));
    ASSERT_TRUE (again.exportPreset (exportFolder));
    EXPECT_EQ (contentOf (exported), older);
    EXPECT_EQ (namesIn (exportFolder), sortedNames ({ exported.getFileName(), "Other.crvhgpreset" }));

    exportFolder.deleteRecursively();
}

namespace
{
/** The normalised Tone a preset file holds, or -1 when it holds no preset. */
double toneIn (const juce::File& file)
{
    const auto bytes = contentOf (file);
    const auto document = CRVPresetManager::readPresetDocument (bytes.getData(), bytes.getSize());
    const auto* program = CRVPresetManager::findProgram (document.get());
    return program != nullptr ? program->getDoubleAttribute ("TONE", -1.0) : -1.0;
}
} // namespace

// Instances in several processes save as the same new name at the same moment, round after round,
// where the file system has unnamed files and where it has none (FUSE, NFS, vfat), so that the new
// preset is written beside its name and then renamed: one of them writes the preset, every other
// one fails, and the preset holds the winner's values.
TEST_F (PresetFolderProcesses, SaveAsOfOneNewNameAtOnceWritesItOnce)
{
    constexpr int racers = 6, rounds = 40;

    for (const std::string mode : { "unnamed", "no-unnamed" })
    {
        wipe();
        ASSERT_TRUE (presetFolder().createDirectory());
        std::vector<std::unique_ptr<Worker>> workers;

        for (int k = 0; k < racers; ++k)
            workers.push_back (std::make_unique<Worker> (std::vector<std::string> { "race", "Race ", std::to_string (0.1 + 0.15 * k),
                                                                                    std::to_string (rounds), mode }));

        for (int round = 0; round < rounds; ++round)
        {
            for (auto& w : workers)
                ASSERT_EQ (w->readLine(), "ready") << mode << " " << round;

            for (auto& w : workers)
                ASSERT_TRUE (w->write ("x"));

            std::vector<int> winners;

            for (int k = 0; k < racers; ++k)
            {
                const auto result = workers[(size_t) k]->readLine();
                ASSERT_TRUE (result == "won" || result == "lost") << mode << " " << round << " " << result;

                if (result == "won")
                    winners.push_back (k);
            }

            ASSERT_EQ (winners.size(), 1u) << mode << " " << round;
            EXPECT_NEAR (toneIn (presetFolder().getChildFile ("Race " + juce::String (round) + ".crvhgpreset")),
                         0.1 + 0.15 * winners[0], 1.0e-6) << mode << " " << round;
        }

        for (const auto& name : namesIn (presetFolder()))
            EXPECT_TRUE (name.endsWith (".crvhgpreset")) << mode << " " << name;
    }
}

// Another process saves a preset again and again (a SAVE rewrites it in place; on ext4 the file
// reads empty for milliseconds while it is cut to nothing): every load and every export of it here
// reads a whole preset, the old or the new. A reader waits for a SAVE only so long: one that holds
// the lock for good makes the load fail.
TEST_F (PresetFolderProcesses, LoadsAndExportsWaitForASaveInAnotherProcess)
{
    const auto exportFolder = productFolder().getSiblingFile ("export");
    exportFolder.deleteRecursively();
    ASSERT_TRUE (exportFolder.createDirectory());

    scan();
    setParameter (*processor, "TONE", 0.25f);
    ASSERT_TRUE (processor->presetManager->saveAsPreset ("Pads"));
    processor.reset();

    {
        Worker saver ({ "save-loop", "Pads" });
        ASSERT_EQ (saver.readLine(), "ready");

        auto& m = scan();
        const auto index = m.getPresetIndex ("Pads");
        int failedLoads = 0, failedExports = 0;

        for (int i = 0; i < 60; ++i)
        {
            if (! m.loadPreset (index))
                ++failedLoads;

            if (i % 4 == 0 && ! m.exportPreset (exportFolder))
                ++failedExports;
        }

        EXPECT_EQ (failedLoads, 0);
        EXPECT_EQ (failedExports, 0);
        EXPECT_GE (toneIn (exportFolder.getChildFile ("Pads.crvhgpreset")), 0.0);
    }

    auto& m = scan();
    const auto held = CRVFileAccess::lockFile (m.presetFiles[m.getPresetIndex ("Pads")], true, 0);
    ASSERT_TRUE (held.isLocked());
    EXPECT_FALSE (m.loadPreset (m.getPresetIndex ("Pads")));

    exportFolder.deleteRecursively();
}

// The framework reads ~/.config/user-dirs.dirs to find the configuration folder whenever the
// preset folder or the settings file is looked up. Whatever lies there, a new instance is built
// at once and uses the default folder.
TEST_F (PresetFolderProcesses, WhateverUserDirsIsAnInstanceIsBuiltWithTheDefaultFolder)
{
    const auto config = juce::File ("~/.config");
    const auto userDirs = config.getChildFile ("user-dirs.dirs");
    const auto expected = config.getFullPathName() + "/Application Support/Corvane/HissGarden/presets";

    for (const juce::String kind : { "pipe", "link to /dev/zero", "folder", "regular file" })
    {
        ASSERT_TRUE (config.createDirectory());

        if (kind == "pipe")
            ASSERT_EQ (::mkfifo (userDirs.getFullPathName().toRawUTF8(), 0644), 0);
        else if (kind == "link to /dev/zero")
            ASSERT_EQ (::symlink ("/dev/zero", userDirs.getFullPathName().toRawUTF8()), 0);
        else if (kind == "folder")
            ASSERT_TRUE (userDirs.createDirectory());
        else
            ASSERT_TRUE (userDirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Music\"\n"));

        // The worker prints its preset folder once the instance is built; a hung one prints
        // nothing (the read gives up after 20 s) and is killed.
        Worker create ({ "create" });
        EXPECT_EQ (create.readLine(), expected.toStdString()) << kind;
        create.kill();

        ::unlink (userDirs.getFullPathName().toRawUTF8());
        ::rmdir (userDirs.getFullPathName().toRawUTF8());
    }
}
