#include "tests/state/StateTestSupport.h"
#include "state/CRVSaveBackup.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace statetest;

// What a user's machine may hold where the system expects a preset or its settings file, met by
// every operation that reads or writes one. Names are handled as raw bytes here: the framework's
// own folder listing must never see a name that is not UTF-8.
namespace
{
enum class Kind { regular, linkInside, linkOutside, linkToDevice, pipe, folder, nonUTF8Name, longName };

struct FileKind
{
    const char* what;
    Kind kind;
    bool holdsPreset;   // reads as the content it was made with
};

const std::vector<FileKind> fileKinds {
    { "regular file",                              Kind::regular,      true },
    { "link to a regular file inside the folder",  Kind::linkInside,   true },
    { "link to a regular file outside the folder", Kind::linkOutside,  true },
    { "link to a device",                          Kind::linkToDevice, false },
    { "pipe",                                      Kind::pipe,         false },
    { "folder named *.crvhgpreset",                Kind::folder,       false },
    { "name that is not UTF-8",                    Kind::nonUTF8Name,  false },
    { "255-byte name",                             Kind::longName,     true },
};

bool isLink (Kind k)   { return k == Kind::linkInside || k == Kind::linkOutside; }

/** Fails the test when the operation it guards blocks for longer than a few seconds, and then
    interrupts the blocked call, so that the test goes on. */
class NoBlocking
{
public:
    NoBlocking()
    {
        struct sigaction action {};
        action.sa_handler = [] (int) {};
        ::sigaction (SIGUSR2, &action, &previous);   // no SA_RESTART: a blocked call returns

        watchdog = std::thread ([this, target = ::pthread_self()]
        {
            std::unique_lock<std::mutex> lock (mutex);

            if (done.wait_for (lock, std::chrono::seconds (3), [this] { return finished; }))
                return;

            fired = true;

            while (! done.wait_for (lock, std::chrono::milliseconds (50), [this] { return finished; }))
                ::pthread_kill (target, SIGUSR2);
        });
    }

    ~NoBlocking()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        done.notify_all();
        watchdog.join();
        ::sigaction (SIGUSR2, &previous, nullptr);
    }

    bool blocked() const { return fired; }

private:
    struct sigaction previous {};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> fired { false };
    std::thread watchdog;
};

std::string raw (const juce::File& f)   { return f.getFullPathName().toStdString(); }

std::string toString (const juce::MemoryBlock& b)   { return std::string (static_cast<const char*> (b.getData()), b.getSize()); }

/** The bytes of a regular file, read without following a link; nothing for anything else. */
std::optional<std::string> ownContent (const std::string& path)
{
    struct stat info {};

    if (::lstat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    std::ifstream in (path, std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

void writeRaw (const std::string& path, const std::string& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

mode_t typeOf (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

/** The names in a folder, as raw bytes. */
std::set<std::string> rawNamesIn (const juce::File& folder)
{
    std::set<std::string> names;

    if (auto* dir = ::opendir (raw (folder).c_str()))
    {
        while (auto* entry = ::readdir (dir))
            if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                names.insert (entry->d_name);

        ::closedir (dir);
    }

    return names;
}

juce::MemoryBlock presetWithTone (const char* tone)
{
    return wrapText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"") + tone
                     + "\"/><filedata/></crv>");
}

class OutsideFileKinds : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        outside = productFolder().getSiblingFile ("outside");
        outside.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (presetFolder().createDirectory());
    }

    void TearDown() override
    {
        processor.reset();

        // Removed by hand: the framework's recursive delete lists the folder with its own reader.
        for (const auto& name : rawNamesIn (presetFolder()))
        {
            const auto path = raw (presetFolder()) + "/" + name;

            if (typeOf (path) == S_IFDIR)
                ::rmdir (path.c_str());
            else
                ::unlink (path.c_str());
        }

        outside.deleteRecursively();
        StateTest::TearDown();
    }

    static std::string fileNameOf (Kind k)
    {
        if (k == Kind::nonUTF8Name)
            return "voil\xe0" + std::string (230, 'A') + ".crvhgpreset";

        if (k == Kind::longName)
            return std::string (255 - 12, 'n') + ".crvhgpreset";

        return "X.crvhgpreset";
    }

    static std::string presetNameOf (Kind k)
    {
        const auto name = fileNameOf (k);
        return name.substr (0, name.size() - 12);
    }

    std::string pathOf (Kind k) const   { return raw (presetFolder()) + "/" + fileNameOf (k); }

    /** Where the content of a kind that holds one lies. */
    std::string contentPathOf (Kind k, const std::string& path) const
    {
        if (k == Kind::linkInside)
            return path.substr (0, path.rfind ('/')) + "/target.bin";

        if (k == Kind::linkOutside)
            return raw (outside) + "/notes.txt";

        return path;
    }

    /** Makes an entry of the kind at path; kinds that hold content hold bytes. */
    void make (Kind k, const std::string& path, const std::string& bytes) const
    {
        switch (k)
        {
            case Kind::regular:
            case Kind::nonUTF8Name:
            case Kind::longName:
                writeRaw (path, bytes);
                break;

            case Kind::linkInside:
            case Kind::linkOutside:
                writeRaw (contentPathOf (k, path), bytes);
                ASSERT_EQ (::symlink (contentPathOf (k, path).c_str(), path.c_str()), 0);
                break;

            case Kind::linkToDevice:
                ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0);
                break;

            case Kind::pipe:
                ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0);
                break;

            case Kind::folder:
                ASSERT_EQ (::mkdir (path.c_str(), 0755), 0);
                break;
        }
    }

    CRVPresetManager& makeManager()
    {
        processor.reset();
        NoBlocking guard;
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        EXPECT_FALSE (guard.blocked()) << "construction";
        return *processor->presetManager;
    }

    /** Makes a preset current while it is a regular file, then puts an entry of the kind (holding
        the same preset, where it holds anything) in its place: what SAVE or export finds when the
        folder changed after the load. */
    CRVPresetManager& currentThenBecome (Kind kind)
    {
        const auto path = pathOf (kind);
        writeRaw (path, toString (preset));
        auto& m = makeManager();
        EXPECT_TRUE (m.loadPreset (m.getPresetIndex (juce::String::fromUTF8 (presetNameOf (kind).c_str())))) << path;
        ::unlink (path.c_str());
        make (kind, path, toString (preset));
        return m;
    }

    /** Lists a preset as a regular file, then puts an entry of the kind (holding the same preset,
        where it holds anything) in its place: what a load or a SAVE finds when the folder changed
        after the list was built. The preset's list index, or -1 when the kind is never listed. */
    int listThenBecome (const FileKind& k)
    {
        if (k.kind == Kind::nonUTF8Name)
            return -1;

        const auto path = pathOf (k.kind);
        writeRaw (path, toString (preset));
        auto& m = makeManager();
        const auto index = m.getPresetIndex (juce::String::fromUTF8 (presetNameOf (k.kind).c_str()));
        EXPECT_GE (index, 0) << k.what;
        ::unlink (path.c_str());
        make (k.kind, path, toString (preset));
        return index;
    }

    float tone() { return parameter (*processor, "TONE").getValue(); }

    const juce::MemoryBlock preset = presetWithTone ("0.25");
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    juce::File outside;
};
} // namespace

TEST_F (OutsideFileKinds, ListBuild)
{
    for (const auto& k : fileKinds)
    {
        writeRaw (raw (presetFolder()) + "/Other.crvhgpreset", toString (preset));
        const auto path = pathOf (k.kind);
        make (k.kind, path, toString (preset));

        auto& m = makeManager();

        // The other preset lists whatever lies beside it; the entry lists when it holds a preset.
        EXPECT_GE (m.getPresetIndex ("Other"), 0) << k.what;
        EXPECT_EQ (m.presetFiles.size(), k.holdsPreset ? 2 : 1) << k.what;

        if (k.holdsPreset)
        {
            EXPECT_GE (m.getPresetIndex (juce::String::fromUTF8 (presetNameOf (k.kind).c_str())), 0) << k.what;
        }

        // Nothing was changed or added.
        EXPECT_EQ (typeOf (path), k.kind == Kind::folder ? S_IFDIR : k.kind == Kind::pipe ? S_IFIFO
                                  : isLink (k.kind) || k.kind == Kind::linkToDevice ? S_IFLNK : S_IFREG) << k.what;

        if (k.holdsPreset || k.kind == Kind::nonUTF8Name)
        {
            EXPECT_EQ (ownContent (contentPathOf (k.kind, path)), toString (preset)) << k.what;
        }

        processor.reset();
        TearDown();
        SetUp();
    }
}

TEST_F (OutsideFileKinds, LoadAndHostProgramChange)
{
    for (const bool asHostProgram : { false, true })
    {
        for (const auto& k : fileKinds)
        {
            const auto index = listThenBecome (k);

            if (index < 0)
                continue;

            setParameter (*processor, "TONE", 0.75f);
            NoBlocking guard;

            if (asHostProgram)
                processor->setCurrentProgram (index);
            else
                EXPECT_EQ (processor->presetManager->loadPreset (index), k.holdsPreset) << k.what;

            EXPECT_FALSE (guard.blocked()) << k.what << asHostProgram;
            EXPECT_FLOAT_EQ (tone(), k.holdsPreset ? 0.25f : 0.75f) << k.what << asHostProgram;
            EXPECT_EQ (processor->getCurrentProgram(), k.holdsPreset ? index : -1) << k.what << asHostProgram;

            TearDown();
            SetUp();
        }
    }
}

TEST_F (OutsideFileKinds, DisplayRefresh)
{
    for (const auto& k : fileKinds)
    {
        const auto index = listThenBecome (k);

        if (index < 0)
            continue;

        {
            // A restored state names the preset; the editor's refresh reads its file to compare.
            const RegistryWidgets widgets (*processor);
            const auto file = processor->presetManager->presetFiles[index];
            processor->presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (file), nullptr);
            processor->presetValueTree.setProperty ("Preset File Hash", CRVPresetManager::getPathHash (file), nullptr);
            setParameter (*processor, "TONE", 0.25f);

            NoBlocking guard;
            processor->updatePresetDisplay();
            EXPECT_FALSE (guard.blocked()) << k.what;

            // Unedited when its file reads and holds the current values; edited when it cannot
            // be read.
            EXPECT_EQ (processor->presetManager->currentPresetIndex, index) << k.what;
            EXPECT_EQ (widgets.save.isEnabled(), ! k.holdsPreset) << k.what;
        }

        TearDown();
        SetUp();
    }
}

TEST_F (OutsideFileKinds, Save)
{
    for (const auto& k : fileKinds)
    {
        if (k.kind == Kind::nonUTF8Name)
            continue;

        const auto path = pathOf (k.kind);
        auto& m = currentThenBecome (k.kind);

        const auto before = rawNamesIn (presetFolder());
        setParameter (*processor, "TONE", 0.5f);
        NoBlocking guard;
        EXPECT_EQ (m.savePreset(), k.holdsPreset) << k.what;
        EXPECT_FALSE (guard.blocked()) << k.what;

        // No backup or temporary file stays behind, and what the user linked stays a link: SAVE
        // writes the file it names.
        EXPECT_EQ (rawNamesIn (presetFolder()), before) << k.what;

        if (k.holdsPreset)
        {
            EXPECT_EQ (typeOf (path), isLink (k.kind) ? S_IFLNK : S_IFREG) << k.what;
            setParameter (*processor, "TONE", 0.75f);
            EXPECT_TRUE (m.loadPreset (m.currentPresetIndex)) << k.what;
            EXPECT_FLOAT_EQ (tone(), 0.5f) << k.what;
        }

        TearDown();
        SetUp();
    }
}

TEST_F (OutsideFileKinds, Recovery)
{
    // A preset cut short by an interrupted SAVE, with the backup that SAVE made beside it.
    const std::string cut ("V");

    for (const auto& k : fileKinds)
    {
        const auto path = pathOf (k.kind);
        make (k.kind, path, cut);

        const auto backup = k.kind == Kind::nonUTF8Name
                                ? path + ".backup"
                                : raw (CRVPresetManager::freeSiblingFile (juce::File (juce::String::fromUTF8 (path.c_str())), ".backup"));
        ASSERT_LE (backup.size() - raw (presetFolder()).size() - 1, 255u) << k.what;
        // (A name that is not UTF-8 has no text to stand for it: the backup names the nearest.)
        const auto nameInBackup = k.kind == Kind::nonUTF8Name ? juce::String ("voil") : juce::String::fromUTF8 (fileNameOf (k.kind).c_str());
        const auto backupBytes = toString (CRVSaveBackup::make (nameInBackup, preset));
        writeRaw (backup, backupBytes);
        ASSERT_EQ (ownContent (backup), backupBytes) << k.what;

        makeManager();

        // Put back only into a regular file of its own in the folder: never through a link, never
        // into anything else, and never by a name that is not UTF-8.
        const bool recovered = k.kind == Kind::regular || k.kind == Kind::longName;

        if (k.holdsPreset || k.kind == Kind::nonUTF8Name)
        {
            EXPECT_EQ (ownContent (contentPathOf (k.kind, path)), recovered ? toString (preset) : cut) << k.what;
        }

        EXPECT_EQ (ownContent (backup), recovered ? std::optional<std::string>() : backupBytes) << k.what;

        if (isLink (k.kind) || k.kind == Kind::linkToDevice)
        {
            EXPECT_EQ (typeOf (path), S_IFLNK) << k.what;
        }

        TearDown();
        SetUp();
    }
}

TEST_F (OutsideFileKinds, Export)
{
    for (const auto& k : fileKinds)
    {
        if (k.kind == Kind::nonUTF8Name)
            continue;

        const auto path = pathOf (k.kind);
        auto& m = currentThenBecome (k.kind);

        const auto exportFolder = outside.getChildFile ("export");
        ASSERT_TRUE (exportFolder.createDirectory());
        NoBlocking guard;
        EXPECT_EQ (m.exportPreset (exportFolder), k.holdsPreset) << k.what;
        EXPECT_FALSE (guard.blocked()) << k.what;

        if (k.holdsPreset)
        {
            EXPECT_EQ (rawNamesIn (exportFolder), std::set<std::string> { fileNameOf (k.kind) }) << k.what;
        }
        else
            EXPECT_TRUE (rawNamesIn (exportFolder).empty()) << k.what;

        for (const auto& name : rawNamesIn (exportFolder))
            EXPECT_EQ (ownContent (raw (exportFolder) + "/" + name), toString (preset)) << k.what;

        TearDown();
        SetUp();
    }
}

TEST_F (OutsideFileKinds, SettingsRead)
{
    const std::string settings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"SLIDER_STYLE\" val=\"1\"/></PROPERTIES>");

    for (const auto& k : fileKinds)
    {
        // The settings file has one name.
        if (k.kind == Kind::nonUTF8Name || k.kind == Kind::longName)
            continue;

        const auto path = raw (CRVPropManager::getSettingsFile());
        make (k.kind, path, settings);

        makeManager();
        EXPECT_EQ (processor->propManager->sliderStyle, k.holdsPreset ? 1 : 3) << k.what;

        processor.reset();
        ::unlink (path.c_str());
        ::rmdir (path.c_str());
        TearDown();
        SetUp();
    }
}
