// Feeds arbitrary bytes to the host state restore, as a preset file to the preset loader and the
// preset display refresh, as the backup of a preset cut short to the preset list scan, and as the
// settings file to the settings reader. Any crash or sanitizer
// report fails; so does a parameter that ends up non-finite or outside its range.

#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

    Harness::writeFile (harness->presetFile, data, size);
    processor.presetManager->loadPreset (0);
    checkParameters (processor, "loadPreset");

    processor.presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (harness->presetFile), nullptr);
    processor.updatePresetDisplay();
    checkParameters (processor, "updatePresetDisplay");

    // As the backup that an interrupted SAVE left beside a preset cut short: building the list
    // reads both and may put the backup back.
    Harness::writeFile (harness->presetFile, data, size / 2);
    Harness::writeFile (harness->backupFile, data, size);
    processor.presetManager->storeLocalPreset();
    checkParameters (processor, "storeLocalPreset");
    harness->backupFile.deleteFile();

    Harness::writeFile (harness->settingsFile, data, size);
    const CRVPropManager settings (&processor);
    harness->settingsFile.deleteFile();

    return 0;
}
