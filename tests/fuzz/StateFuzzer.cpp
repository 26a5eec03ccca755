// Feeds arbitrary bytes to the host state restore, as a preset file to the preset loader and the
// preset display refresh, as the backup of a preset cut short (plain, and behind a backup's mark)
// to the preset list scan, and as the
// settings file to the settings reader. Any crash or sanitizer
// report fails; so does a parameter that ends up non-finite or outside its range, and so does a
// state that the restore accepts whose next written state does not restore to the same parameter
// values and preset identity.

#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"
#include "state/CRVSaveBackup.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::string temporaryHome;

void removeTemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (temporaryHome, ignored);
}

struct Harness
{
    Harness()
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        presetFile = CRVPresetManager::getPresetFolder (processor->getName()).getChildFile ("fuzz.crvhgpreset");
        presetFile.getParentDirectory().createDirectory();
        presetFile.create();
        processor->presetManager->storeLocalPreset();
        settingsFile = CRVPropManager::getSettingsFile();
        backupFile = CRVPresetManager::freeSiblingFile (presetFile, CRVPresetManager::backupSuffix);
    }

    static void writeFile (const juce::File& file, const uint8_t* data, size_t size)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        out.write (data, size);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    juce::File presetFile, settingsFile, backupFile;
};

Harness* harness = nullptr;

void checkParameters (juce::AudioProcessor& processor, const char* after)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        bool ok = std::isfinite (value) && value >= 0.0f && value <= 1.0f;

        if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            const auto plain = ranged->get();
            ok = ok && std::isfinite (plain) && plain >= ranged->range.start && plain <= ranged->range.end;
        }

        if (! ok)
        {
            std::fprintf (stderr, "parameter %s holds %g after %s\n",
                          parameter->getName (64).toRawUTF8(), (double) value, after);
            std::abort();
        }
    }
}
struct Identity
{
    juce::String name;
    int fileID = 0, pathHash = 0;

    bool operator== (const Identity& other) const
    {
        return name == other.name && fileID == other.fileID && pathHash == other.pathHash;
    }
};

// The preset identity a restore recorded. One with the file identifier 0 names no file, and is
// written back as no preset ("Untitled", 0, 0), so all of those count as one.
Identity identityOf (CRVHissGardenAudioProcessor& processor)
{
    const auto id = CRVPresetIdentity::getFileID (processor.presetValueTree);

    if (id == 0)
        return { "Untitled", 0, 0 };

    return { CRVPresetIdentity::getName (processor.presetValueTree), id, CRVPresetIdentity::getPathHash (processor.presetValueTree) };
}

std::vector<float> valuesOf (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// A state the restore took: the state written next is taken too, and restores the same values
// and identity, and is then written again as it was.
void checkRoundTrip (CRVHissGardenAudioProcessor& processor)
{
    const auto values = valuesOf (processor);
    const auto identity = identityOf (processor);

    juce::MemoryBlock written;
    processor.getStateInformation (written);

    if (CRVPresetManager::readPresetDocument (written.getData(), written.getSize()) == nullptr)
    {
        std::fprintf (stderr, "the state written after a restore is refused (%zu bytes)\n", written.getSize());
        std::abort();
    }

    processor.setStateInformation (written.getData(), (int) written.getSize());

    juce::MemoryBlock writtenAgain;
    processor.getStateInformation (writtenAgain);

    if (valuesOf (processor) != values || ! (identityOf (processor) == identity) || writtenAgain != written)
    {
        std::fprintf (stderr, "the state written after a restore restores to another state (identity \"%s\" %d %d, then \"%s\" %d %d)\n",
                      identity.name.toRawUTF8(), identity.fileID, identity.pathHash,
                      identityOf (processor).name.toRawUTF8(), identityOf (processor).fileID, identityOf (processor).pathHash);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never the real home folder: the preset folder and settings file live below HOME.
    std::string pattern = (std::filesystem::temp_directory_path() / "hissgarden-fuzz-home-XXXXXX").string();

    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();

    temporaryHome = pattern;
    ::setenv ("HOME", temporaryHome.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    std::atexit (removeTemporaryHome);

    harness = new Harness(); // reachable until exit, so not a leak
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = *harness->processor;

    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    checkParameters (processor, "setStateInformation");

    if (size <= (size_t) std::numeric_limits<int>::max() && CRVPresetManager::readPresetDocument (data, size) != nullptr)
        checkRoundTrip (processor);

    Harness::writeFile (harness->presetFile, data, size);
    processor.presetManager->loadPreset (0);
    checkParameters (processor, "loadPreset");

    processor.presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (harness->presetFile), nullptr);
    processor.updatePresetDisplay();
    checkParameters (processor, "updatePresetDisplay");

    // As the backup that an interrupted SAVE left beside a preset cut short, once as it is and
    // once behind the mark of the system's backups (so that what follows the mark is read as a
    // backup's header): building the list reads both and may put the backup back.
    for (const auto marked : { false, true })
    {
        Harness::writeFile (harness->presetFile, data, size / 2);
        juce::MemoryBlock backup;

        if (marked)
            backup.append (CRVSaveBackup::make ({}, {}).getData(), CRVSaveBackup::markBytes);

        backup.append (data, size);
        Harness::writeFile (harness->backupFile, static_cast<const uint8_t*> (backup.getData()), backup.getSize());
        processor.presetManager->storeLocalPreset();
        checkParameters (processor, "storeLocalPreset");
        harness->backupFile.deleteFile();
    }

    Harness::writeFile (harness->settingsFile, data, size);
    const CRVPropManager settings (&processor);
    harness->settingsFile.deleteFile();

    return 0;
}
