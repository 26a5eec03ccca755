#include "panels/CRVStandaloneApp.h"

#include "panels/CRVX11Atoms.h"
#include "state/CRVDocumentReader.h"
#include "state/CRVPropManager.h"

// Only the Standalone's build has the plug-in client; the shared code is also built without it
// (sanitizer and fuzzing builds).
#if JucePlugin_Build_Standalone

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// SIGINT and SIGTERM only write a byte here; the message thread reads it and quits as closing the
// window does.
int quitSignalPipe[2] = { -1, -1 };

void onQuitSignal (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (quitSignalPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

CRVStandaloneApp::CRVStandaloneApp() = default;
CRVStandaloneApp::~CRVStandaloneApp() = default;

const juce::String CRVStandaloneApp::getApplicationName()    { return juce::CharPointer_UTF8 (JucePlugin_Name); }
const juce::String CRVStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

juce::PropertiesFile::Options CRVStandaloneApp::getSettingsOptions()
{
    // As the stock app names and keeps it.
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #else
    options.folderName = "";
   #endif
    return options;
}

juce::File CRVStandaloneApp::getSettingsFile()
{
    return getSettingsOptions().getDefaultFile();
}

juce::File CRVStandaloneApp::getRejectedFile (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".rejected");
}

bool CRVStandaloneApp::mayRead (const juce::File& settingsFile)
{
    // An empty file is what a write cut short at its start leaves: no settings, as if missing.
    if (! settingsFile.exists() || (settingsFile.existsAsFile() && settingsFile.getSize() == 0))
        return true;

    // The framework parses one value as XML (the audio setup), in the binary forms too, where the
    // file's checks saw it only as text. Text that does not begin with '<' is no XML to its parser.
    const auto values = CRVPropManager::readPropertiesFile (settingsFile, { "audioSetup" });

    if (! values)
        return false;

    const auto audioSetup = (*values)["audioSetup"];

    return ! audioSetup.trimStart().startsWithChar ('<')
        || CRVDocumentReader::mayParse (audioSetup.toRawUTF8(), audioSetup.getNumBytesAsUTF8());
}

void CRVStandaloneApp::initialise (const juce::String&)
{
    // The framework falls back to display ":0" without DISPLAY; an X client without one has none.
    const auto* displayName = std::getenv ("DISPLAY");

    if (displayName == nullptr || *displayName == 0 || ! CRVX11Atoms::ensureCreated())
    {
        std::fprintf (stderr, "%s: no display available (DISPLAY is %s); the app needs a graphical session.\n",
                      getApplicationName().toRawUTF8(),
                      displayName == nullptr || *displayName == 0 ? "not set" : ("\"" + juce::String (displayName) + "\", which cannot be opened").toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return;
    }

    const auto file = getSettingsFile();
    auto readable = mayRead (file);

    if (! readable)
    {
        const auto rejected = getRejectedFile (file);
        const auto reason = setAside (file, rejected);
        readable = reason.isEmpty();

        if (readable)
            std::fprintf (stderr, "%s: the settings file %s failed the checks and was moved to %s; starting with the default settings.\n",
                          getApplicationName().toRawUTF8(), file.getFullPathName().toRawUTF8(), rejected.getFullPathName().toRawUTF8());
        else
            std::fprintf (stderr, "%s: the settings file %s failed the checks and could not be moved to %s (%s). "
                                  "It is left as it is and not read: this run starts with the default settings, and neither "
                                  "its settings nor the plug-in's state will be saved. To keep them again, remove or move "
                                  "that file yourself, or make room for %s (a folder of that name in the way, or a folder "
                                  "that cannot be written).\n",
                          getApplicationName().toRawUTF8(), file.getFullPathName().toRawUTF8(), rejected.getFullPathName().toRawUTF8(),
                          reason.toRawUTF8(), rejected.getFileName().toRawUTF8());
    }

    // A file that failed the checks and could not be moved is not read: the settings are then kept
    // for this run only.
    settings = readable ? std::make_unique<juce::PropertiesFile> (file, getSettingsOptions())
                        : std::make_unique<juce::PropertiesFile> (juce::File(), getSettingsOptions());

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(),
                                                                 juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                                 settings.get(), false);
    mainWindow->setVisible (true);
    catchQuitSignals();
}

juce::String CRVStandaloneApp::setAside (const juce::File& file, const juce::File& rejected)
{
    // An older rejected file is replaced; a folder in the way is not.
    if (rejected.isDirectory())
        return "a folder of that name is in the way";

    if (std::rename (file.getFullPathName().toRawUTF8(), rejected.getFullPathName().toRawUTF8()) != 0)
        return juce::String (std::strerror (errno));

    return {};
}

void CRVStandaloneApp::catchQuitSignals()
{
    if (quitSignalPipe[0] >= 0 || ::pipe2 (quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitSignalPipe[0], [this] (int fd)
    {
        char drain[64];

        while (::read (fd, drain, sizeof (drain)) > 0) {}

        systemRequestedQuit();
    });

    // Replaces the framework's own SIGINT handler, which quits without saving the plug-in's state.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, nullptr);
    ::sigaction (SIGTERM, &action, nullptr);
}

void CRVStandaloneApp::shutdown()
{
    if (quitSignalPipe[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (quitSignalPipe[0]);

    mainWindow = nullptr;

    if (settings != nullptr)
        settings->saveIfNeeded();

    settings = nullptr;
}

void CRVStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new CRVStandaloneApp(); }

#endif
