#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Every test program runs with HOME in a fresh temporary folder, so nothing a test does can
// reach the real user's presets or settings, and each run starts from an empty preset folder.
int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hissgarden-home-XXXXXX").string();
    const char* home = ::mkdtemp (pattern.data());

    if (home == nullptr)
        return 2;

    ::setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
