/*
 * Checks the gate the Standalone app puts in front of its settings file: where that file lives,
 * and which contents mayRead lets through to the framework. It also checks that anything other
 * than a regular file, or a link to one, is refused. Contents are written both as XML and in the
 * binary form. Plain values and a device setup pass, while deep nesting, a DTD, non-XML text and
 * an oversized file are refused.
 */
#include "panels/CRVStandaloneApp.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// The Standalone's own settings file goes through the checks of the plug-in's settings before the
// framework reads it; the framework also parses the audio setup's value as XML, in every form.
namespace
{
// Writes the binary properties layout: a four-byte PROP marker, the number of entries, then each
// key and each value as strings.
juce::MemoryBlock binaryForm (std::initializer_list<std::pair<const char*, juce::String>> values)
{
    juce::MemoryOutputStream out;
    out.write ("PROP", 4);
    out.writeInt ((int) values.size());

    for (const auto& [key, value] : values)
    {
        out.writeString (key);
        out.writeString (value);
    }

    return out.getMemoryBlock();
}

// The UTF-8 bytes of the string, without its terminating zero.
juce::MemoryBlock text (const juce::String& s)
{
    return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

juce::String repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

struct SettingsCase
{
    const char* name;
    juce::MemoryBlock bytes;
    bool mayRead;
};
} // namespace

TEST (StandaloneSettings, FileIsTheStockAppsOne)
{
    const auto file = CRVStandaloneApp::getSettingsFile();
    EXPECT_EQ (file.getFileName(), "HissGarden.settings");
    EXPECT_EQ (file.getParentDirectory(), juce::File ("~/.config"));
    EXPECT_EQ (CRVStandaloneApp::getRejectedFile (file), file.getSiblingFile ("HissGarden.settings.rejected"));
}

TEST (StandaloneSettings, OnlyFilesThatPassTheChecksAreHandedToTheFramework)
{
    // An ampersand escaped as an entity must still pass.
    const auto deviceSetup = juce::String ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Speakers &amp; Phones\"/>");

    // Nesting is refused whether the elements are closed or not, in either file form and even
    // after leading blanks. 2 << 20 puts 2,097,152 blanks inside the one element.
    const SettingsCase cases[] = {
        { "what the app writes",
          text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n    " + deviceSetup
                + "\n  </VALUE>\n  <VALUE name=\"filterState\" val=\"VkMyIU0AAAA8P3htbA==\"/>\n</PROPERTIES>\n"),
          true },
        { "binary form with plain values", binaryForm ({ { "lastStateFile", "/home/me/Rock & Roll" }, { "shouldMuteInput", "1" } }), true },
        { "binary form with a device setup", binaryForm ({ { "audioSetup", deviceSetup } }), true },
        { "nested elements", text ("<PROPERTIES><VALUE name=\"audioSetup\">" + repeated ("<a>", 100000)), false },
        { "nested elements, closed", text ("<PROPERTIES><VALUE name=\"audioSetup\">" + repeated ("<a>", 5000) + repeated ("</a>", 5000) + "</VALUE></PROPERTIES>"), false },
        { "binary form with nested elements", binaryForm ({ { "audioSetup", "<DEVICESETUP>" + repeated ("<a>", 100000) } }), false },
        { "binary form with nested elements after blanks", binaryForm ({ { "x", "1" }, { "audioSetup", " \n<a>" + repeated ("<a>", 1000) } }), false },
        { "binary form with a DTD", binaryForm ({ { "audioSetup", "<!DOCTYPE a [<!ENTITY b \"c\">]><a>&b;</a>" } }), false },
        { "not a properties file", text ("not XML at all"), false },
        { "larger than a document may be", text ("<PROPERTIES>" + repeated (" ", 2 << 20) + "</PROPERTIES>"), false },
    };

    // Each case overwrites the same scratch file in the home folder, which is deleted after the
    // loop.
    const auto file = juce::File ("~/standalone-settings-test.settings");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (CRVStandaloneApp::mayRead (file), c.mayRead);
    }

    file.deleteFile();
    EXPECT_TRUE (CRVStandaloneApp::mayRead (file)) << "a missing file is what the app starts from";
}

// The framework opens the settings file with a blocking open, which waits for a pipe's writer:
// nothing but a regular file, or a link to one, is handed to it (and mayRead opens none of these).
TEST (StandaloneSettings, AnythingButARegularFileIsNeverHandedToTheFramework)
{
    const auto file = juce::File ("~/standalone-settings-kinds.settings");
    const auto path = file.getFullPathName().toStdString();
    const auto pipe = juce::File ("~/standalone-settings-kinds.pipe");

    // This pipe is only the target of one of the links below and stays until the end.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    const std::pair<const char*, std::function<bool()>> kinds[] = {
        { "named pipe", [&] { return ::mkfifo (path.c_str(), 0644) == 0; } },
        { "folder", [&] { return file.createDirectory().wasOk(); } },
        { "link to a pipe", [&] { return ::symlink (pipe.getFullPathName().toRawUTF8(), path.c_str()) == 0; } },
        { "link to a device", [&] { return ::symlink ("/dev/zero", path.c_str()) == 0; } },
        { "link to nothing", [&] { return ::symlink ("/nonexistent/settings", path.c_str()) == 0; } },
    };

    for (const auto& [what, make] : kinds)
    {
        SCOPED_TRACE (what);
        // Each kind is created at the settings path itself and then removed; only one of unlink
        // and rmdir applies, and the other just fails.
        ASSERT_TRUE (make());
        EXPECT_FALSE (CRVStandaloneApp::mayRead (file));
        ::unlink (path.c_str());
        ::rmdir (path.c_str());
    }

    ::unlink (pipe.getFullPathName().toRawUTF8());
}
