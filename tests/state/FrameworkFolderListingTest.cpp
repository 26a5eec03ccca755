#include "tests/state/StateTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace statetest;

// The framework's own folder listing (its file browser, which import and export open where no
// native dialog is available) meets whatever names a user's folders hold. A name that is not
// UTF-8 used to be sized by decoding it and then copied byte by byte, writing past the string.
namespace
{
void createRawFile (const juce::File& folder, const std::string& name)
{
    const auto path = std::string (folder.getFullPathName().toRawUTF8()) + "/" + name;
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, "x", 1), 1);
    ::close (fd);
}

TEST_F (StateTest, TheFrameworkListingPassesOverNamesThatAreNotUTF8)
{
    const auto folder = productFolder().getSiblingFile ("browsed");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const std::string notUTF8[] = {
        "voil\xe0" + std::string (230, 'A') + ".crvhgpreset", // a lead byte followed by a letter
        std::string (200, 'B') + "\xff\xfe",                  // bytes UTF-8 never holds
        "end\xe0\xa0",                                        // a sequence cut short by the end
        "\xc0\xaf" + std::string (100, 'C'),                  // an overlong form
    };

    for (const auto& name : notUTF8)
        createRawFile (folder, name);

    createRawFile (folder, "Alpha.crvhgpreset");
    createRawFile (folder, "D\xc3\xa9j\xc3\xa0 vu.crvhgpreset");

    // Listed many times over, so that a write past a string's end meets the allocator.
    for (int round = 0; round < 50; ++round)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        ASSERT_EQ (names, juce::StringArray ("Alpha.crvhgpreset", juce::String::fromUTF8 ("D\xc3\xa9j\xc3\xa0 vu.crvhgpreset")));
    }

    // The files passed over are still there, untouched.
    for (const auto& name : notUTF8)
        EXPECT_EQ (::access ((std::string (folder.getFullPathName().toRawUTF8()) + "/" + name).c_str(), F_OK), 0);

    // The framework's own removal would pass over them too.
    std::filesystem::remove_all (folder.getFullPathName().toRawUTF8());
}
} // namespace
