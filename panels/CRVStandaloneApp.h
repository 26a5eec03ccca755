#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace juce
{
class StandaloneFilterWindow;
}

/**
    The Standalone app: the framework's stock standalone app with two guards. Without a display it
    says so and ends with a non-zero status instead of making a window. Its own settings file
    (audio device setup and the plug-in's state) is outside input like the plug-in's settings: it
    is read through the same checks first, and one that fails them is set aside and counts as
    missing, so that the app starts with its defaults.
*/
class CRVStandaloneApp : public juce::JUCEApplication
{
public:
    CRVStandaloneApp();
    ~CRVStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** The app's settings file: ~/.config/HissGarden.settings on Linux. */
    static juce::File getSettingsFile();

    /** Whether the framework may read this settings file: it is missing, or it passes the checks of
        the plug-in's settings file and so does every value in it that the framework parses as XML. */
    static bool mayRead (const juce::File& settingsFile);

    /** Where a settings file that fails the checks is moved: beside it, ".rejected" appended. */
    static juce::File getRejectedFile (const juce::File& settingsFile);

private:
    static juce::PropertiesFile::Options getSettingsOptions();

    /** Moves a settings file that failed the checks to rejected: why it could not, or nothing. */
    static juce::String setAside (const juce::File& file, const juce::File& rejected);

    /** From here on SIGINT, SIGTERM and SIGHUP ask the app to quit on the message thread; a second
        one ends it at once, after saveWithoutWaiting. */
    void catchQuitSignals();

    /** Saves the plug-in's state and the settings from a thread other than the message thread,
        if what that needs can be had at once; gives up after a second. */
    void saveWithoutWaiting();

    /** Held while the window and the settings are made or destroyed: saveWithoutWaiting uses them
        only while it can have it at once. */
    std::mutex windowLifetime;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (CRVStandaloneApp)
};
