// A process of its own that does what a host's instance does with the preset folder, for the tests
// in which other processes, and their sudden end, are the point. HOME is inherited.
//
//   create                      builds an instance (which scans the folder) and prints the preset
//                               folder's path
//   save <name> <tone> [bytes]  loads the preset, sets Tone and saves it; with bytes, every file
//                               write beyond that many bytes ends the process (SIGXFSZ), as a host
//                               that dies in the middle of the write
//   export <name> <folder> [bytes]   loads the preset and exports it into the folder, likewise
//   save-loop <name> [pause]    loads the preset, prints "ready", then saves it with new values
//                               until it is killed, pausing that many milliseconds between saves
//   churn <prefix>              until it is killed: builds an instance, saves as one of three names
//                               that start with prefix (new, or over the file from before), ends it;
//                               prints "ready" after the first one
//   save-as <name> <tone>       builds an instance, sets Tone and saves as a new preset of that name
//   race <prefix> <tone> <rounds> <unnamed|no-unnamed>
//                               builds an instance and sets Tone; then, each round, prints "ready",
//                               waits for a byte on its standard input and saves as a new preset
//                               named prefix and the round's number, printing "won" or "lost";
//                               with no-unnamed, as on a file system without unnamed files

#include "processor/PluginProcessor.h"
#include "state/CRVPresetManager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
void say (const char* text)
{
    std::fputs (text, stdout);
    std::fputc ('\n', stdout);
    std::fflush (stdout);
}

void setTone (juce::AudioProcessor& processor, float value)
{
    auto* p = CRVPresetManager::findParameter (processor, "TONE");
    p->beginChangeGesture();
    p->setValueNotifyingHost (value);
    p->endChangeGesture();
}

void endWritesBeyond (const char* bytes)
{
    rlimit noCore {};
    setrlimit (RLIMIT_CORE, &noCore);
    std::signal (SIGXFSZ, SIG_DFL);
    rlimit limit {};
    getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = (rlim_t) std::strtoull (bytes, nullptr, 10);
    setrlimit (RLIMIT_FSIZE, &limit);
}

bool loadByName (CRVPresetManager& presets, const char* name)
{
    return presets.loadPreset (presets.getPresetIndex (juce::String::fromUTF8 (name)));
}

int run (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::String command (argv[1]);
    std::mt19937 random ((unsigned) ::getpid());

    if (command == "create")
    {
        auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
        say (processor->presetManager->presetFolderPath.toRawUTF8());
        return 0;
    }

    if ((command == "save" || command == "export") && argc >= 4)
    {
        auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
        auto& presets = *processor->presetManager;

        if (! loadByName (presets, argv[2]))
            return 3;

        if (command == "save")
            setTone (*processor, (float) std::atof (argv[3]));

        if (argc >= 5)
            endWritesBeyond (argv[4]);

        const auto ok = command == "save" ? presets.savePreset()
                                          : presets.exportPreset (juce::File (juce::String::fromUTF8 (argv[3])));
        return ok ? 0 : 1;
    }

    if (command == "save-loop" && argc >= 3)
    {
        auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
        auto& presets = *processor->presetManager;

        if (! loadByName (presets, argv[2]))
            return 3;

        say ("ready");
        const auto pause = argc >= 4 ? std::atoi (argv[3]) : 0;

        for (;;)
        {
            setTone (*processor, std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            presets.savePreset();

            if (pause > 0)
                juce::Thread::sleep (pause);
        }
    }

    if (command == "save-as" && argc >= 4)
    {
        auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
        setTone (*processor, (float) std::atof (argv[3]));
        return processor->presetManager->saveAsPreset (juce::String::fromUTF8 (argv[2]), false) ? 0 : 1;
    }

    if (command == "race" && argc >= 6)
    {
        auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
        setTone (*processor, (float) std::atof (argv[3]));
        CRVFileAccess::refuseUnnamedFiles (juce::String (argv[5]) == "no-unnamed");

        for (int round = 0; round < std::atoi (argv[4]); ++round)
        {
            say ("ready");
            char go = 0;

            if (::read (0, &go, 1) != 1)
                return 1;

            say (processor->presetManager->saveAsPreset (juce::String::fromUTF8 (argv[2]) + juce::String (round), false) ? "won" : "lost");
        }

        return 0;
    }

    if (command == "churn" && argc >= 3)
    {
        for (int round = 0;; ++round)
        {
            auto processor = std::make_unique<CRVHissGardenAudioProcessor>();
            setTone (*processor, std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            processor->presetManager->saveAsPreset (juce::String::fromUTF8 (argv[2]) + juce::String ((int) (random() % 3)));
            processor.reset();

            if (round == 0)
                say ("ready");
        }
    }

    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
