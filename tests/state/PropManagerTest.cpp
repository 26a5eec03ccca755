#include "tests/state/StateTestSupport.h"

using namespace statetest;

namespace
{
class Settings : public StateTest
{
protected:
    static juce::File settingsFile() { return productFolder().getChildFile ("CRVHissGarden.settings"); }

    static void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");

        for (auto& [key, value] : values)
            text << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";

        productFolder().createDirectory();
        settingsFile().replaceWithText (text + "</PROPERTIES>\n");
    }
};
} // namespace

TEST_F (Settings, FileLiesBesideThePresetFolder)
{
    EXPECT_EQ (CRVPropManager::getSettingsFile(), productFolder().getChildFile ("CRVHissGarden.settings"));
    EXPECT_EQ (CRVPropManager::getSettingsFile().getSiblingFile ("presets"), presetFolder());
}

TEST_F (Settings, DefaultsWithoutAFile)
{
    CRVHissGardenAudioProcessor processor;
    auto& settings = *processor.propManager;

    EXPECT_EQ (settings.sliderStyle, 3);
    EXPECT_EQ (processor.controllerManager->sliderStyle, 3);
    EXPECT_EQ (settings.randomLocks, (juce::Array<bool> { true, true, false, false, false, false, false, false, false }));
}

TEST_F (Settings, SliderStyleTable)
{
    const std::vector<std::tuple<const char*, int, juce::Slider::SliderStyle>> cases {
        { "1", 1, juce::Slider::RotaryHorizontalDrag },
        { "2", 2, juce::Slider::RotaryVerticalDrag },
        { "3", 3, juce::Slider::RotaryHorizontalVerticalDrag },
        { "0", 0, juce::Slider::Rotary },
        { "4", 4, juce::Slider::Rotary },
        { "-1", -1, juce::Slider::Rotary },
        { "abc", 0, juce::Slider::Rotary },
        { "", 0, juce::Slider::Rotary },
        { "2.9", 2, juce::Slider::RotaryVerticalDrag },
        { " 1", 1, juce::Slider::RotaryHorizontalDrag },
    };

    for (auto& [text, number, style] : cases)
    {
        writeSettings ({ { "SLIDER_STYLE", text } });
        CRVHissGardenAudioProcessor processor;

        EXPECT_EQ (processor.propManager->sliderStyle, number) << text;
        EXPECT_EQ (processor.controllerManager->sliderStyle, number) << text;
        EXPECT_EQ (CRVControllerManager::rotaryStyleFor (processor.controllerManager->sliderStyle), style) << text;
    }
}

TEST_F (Settings, KeysAreCaseSensitive)
{
    writeSettings ({ { "slider_style", "1" }, { "gate_random_lock", "0" }, { "Tone_RANDOM_LOCK", "1" } });
    CRVHissGardenAudioProcessor processor;

    EXPECT_EQ (processor.propManager->sliderStyle, 3);
    EXPECT_TRUE (processor.propManager->randomLocks[0]);
    EXPECT_FALSE (processor.propManager->randomLocks[4]);
}

TEST_F (Settings, RandomLocks)
{
    writeSettings ({ { "GATE_RANDOM_LOCK", "0" }, { "GAIN_RANDOM_LOCK", "true" }, { "TONE_RANDOM_LOCK", "1" },
                     { "HIGH_CUT_ORDER_RANDOM_LOCK", "7" }, { "ATTACK_RANDOM_LOCK", "" } });
    CRVHissGardenAudioProcessor processor;

    // "true" does not start with a number, so it reads as 0.
    EXPECT_EQ (processor.propManager->randomLocks,
               (juce::Array<bool> { false, false, false, false, true, false, false, false, true }));
}

TEST_F (Settings, UnreadableFileGivesDefaults)
{
    productFolder().createDirectory();
    settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"SLIDER_STYLE\" val=\"1\"");
    CRVHissGardenAudioProcessor processor;
    EXPECT_EQ (processor.propManager->sliderStyle, 3);
}

TEST_F (Settings, NothingIsEverWritten)
{
    {
        CRVHissGardenAudioProcessor processor;
    }
    EXPECT_FALSE (productFolder().exists());

    writeSettings ({ { "SLIDER_STYLE", "2" }, { "GATE_RANDOM_LOCK", "0" } });
    const auto before = settingsFile().loadFileAsString();
    const auto modified = settingsFile().getLastModificationTime();
    {
        CRVHissGardenAudioProcessor processor;
        runMessageLoop (100);
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (settingsFile().getLastModificationTime(), modified);
    EXPECT_EQ (productFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
}
