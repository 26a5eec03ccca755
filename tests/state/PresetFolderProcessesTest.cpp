#include "tests/state/StateTestSupport.h"
#include "state/CRVSaveBackup.h"

#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace statetest;

// The preset folder as several processes meet it: instances in other hosts scan it while a SAVE
// runs, and any of them may die at any moment. Each process here is the preset worker
// (tests/state/worker), with the test's HOME.
namespace
{
/** A worker process, killed (SIGKILL) when it is still running at the end. */
class Worker
{
public:
    explicit Worker (std::vector<std::string> arguments)
    {
        int out[2];
        EXPECT_EQ (::pipe2 (out, O_CLOEXEC), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);

        arguments.insert (arguments.begin(), PRESET_WORKER_PATH);
        std::vector<char*> argv;

        for (auto& a : arguments)
            argv.push_back (a.data());

        argv.push_back (nullptr);
        EXPECT_EQ (::posix_spawn (&pid, PRESET_WORKER_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);
        output = out[0];
    }

    ~Worker()
    {
        kill();
        ::close (output);
    }

    /** The next line it prints; empty when it ends first, or prints nothing for 20 s (hung). */
    std::string readLine()
    {
        std::string line;
        char c = 0;

        for (;;)
        {
            pollfd p { output, POLLIN, 0 };

            if (::poll (&p, 1, 20000) <= 0 || ::read (output, &c, 1) != 1 || c == '\n')
                return line;

            line += c;
        }
    }

    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            wait();
        }
    }

    /** Waits for its end; its exit status, or 128 + the signal that ended it. */
    int wait()
    {
        int status = 0;

        if (pid > 0 && ::waitpid (pid, &status, 0) == pid)
        {
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }

        return -1;
    }

private:
    pid_t pid = -1;
    int output = -1;
};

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
            Worker saver ({ "save-loop", "Pads" });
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
