#include "panels/CRVStandaloneApp.h"

#include "panels/CRVX11Atoms.h"
#include "state/CRVDocumentReader.h"
#include "state/CRVFileAccess.h"
#include "state/CRVPropManager.h"

// Only the Standalone's build has the plug-in client; the shared code is also built without it
// (sanitizer and fuzzing builds).
#if JucePlugin_Build_Standalone

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// A signal handler only writes a byte (the signal's number) into a pipe. The first asks the
// message thread to quit as closing the window does; a later one is for a message thread that did
// not answer, and ends the app from a thread of its own.
int quitSignalPipe[2] = { -1, -1 };
int lastResortPipe[2] = { -1, -1 };
std::atomic<int> quitSignalsSeen { 0 };

void onQuitSignal (int signalNumber)
{
    const auto savedErrno = errno;
    const auto byte = (char) signalNumber;
    const auto fd = quitSignalsSeen.fetch_add (1) == 0 ? quitSignalPipe[1] : lastResortPipe[1];
    [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    errno = savedErrno;
}

/** How long the last resort gives its attempt to save before the app ends. */
constexpr int lastResortSaveMilliseconds = 1000;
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
    // Only a regular file is opened: the framework's open of a pipe waits for a writer.
    const auto kind = CRVFileAccess::kindOf (settingsFile);

    if (kind == CRVFileAccess::Kind::other)
        return false;

    // An empty file is what a write cut short at its start leaves: no settings, as if missing.
    if (kind == CRVFileAccess::Kind::none || settingsFile.getSize() == 0)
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

    // Before anything that may hang (a preset folder on a hung mount): a signal can end the app
    // from here on.
    catchQuitSignals();

    const auto file = getSettingsFile();
    auto readable = mayRead (file);

    if (CRVFileAccess::kindOf (file) == CRVFileAccess::Kind::other)
    {
        // Never opened, moved or replaced: what is there is not the app's own.
        std::fprintf (stderr, "%s: %s is not a regular file (a folder, a pipe, a device, or a link to one of those or to "
                              "nothing). It is left as it is and not read: this run starts with the default settings, and "
                              "neither its settings nor the plug-in's state will be saved. To keep them again, remove or "
                              "move it yourself.\n",
                      getApplicationName().toRawUTF8(), file.getFullPathName().toRawUTF8());
    }
    else if (! readable)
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
    const std::lock_guard<std::mutex> lock (windowLifetime);

    settings = readable ? std::make_unique<juce::PropertiesFile> (file, getSettingsOptions())
                        : std::make_unique<juce::PropertiesFile> (juce::File(), getSettingsOptions());

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(),
                                                                 juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                                 settings.get(), false);
    mainWindow->setVisible (true);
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
    // A handler never waits on a full pipe; the last resort's thread waits for its byte.
    if (quitSignalPipe[0] >= 0 || ::pipe2 (quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0
        || ::pipe2 (lastResortPipe, O_CLOEXEC) != 0 || ::fcntl (lastResortPipe[1], F_SETFL, O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitSignalPipe[0], [this] (int fd)
    {
        char drain[64];

        while (::read (fd, drain, sizeof (drain)) > 0) {}

        systemRequestedQuit();
    });

    std::thread ([this]
    {
        char signalNumber = 0;

        while (::read (lastResortPipe[0], &signalNumber, 1) != 1)
            if (errno != EINTR)
                return;

        saveWithoutWaiting();
        ::_exit (128 + signalNumber);
    }).detach();

    // Replaces the framework's own SIGINT handler, which quits without saving the plug-in's state.
    // A signal the app was started to ignore (nohup) stays ignored.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction previous {};

        if (::sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction (signalNumber, &action, nullptr);
    }
}

void CRVStandaloneApp::saveWithoutWaiting()
{
    // On a thread of its own: the message thread may hold what the save needs, or the settings may
    // lie on a mount that hangs. Whatever it cannot have at once it leaves, and the app ends after
    // lastResortSaveMilliseconds whether it finished or not.
    auto finished = std::make_shared<juce::WaitableEvent>();

    std::thread ([this, finished]
    {
        std::unique_lock<std::mutex> lock (windowLifetime, std::try_to_lock);

        if (lock.owns_lock() && mainWindow != nullptr && settings != nullptr)
        {
            const juce::ScopedTryLock settingsLock (settings->getLock());

            if (settingsLock.isLocked())
            {
                mainWindow->pluginHolder->savePluginState();
                settings->saveIfNeeded();
            }
        }

        finished->signal();
    }).detach();

    finished->wait (lastResortSaveMilliseconds);
}

void CRVStandaloneApp::shutdown()
{
    if (quitSignalPipe[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (quitSignalPipe[0]);

    const std::lock_guard<std::mutex> lock (windowLifetime);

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
