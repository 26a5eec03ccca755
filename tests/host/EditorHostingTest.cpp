#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// The editor as a host opens it: through JUCE's VST3 hosting of the built bundle.
namespace
{
juce::File getEditorTestBundle()
{
    return juce::File (HISSGARDEN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}
} // namespace

TEST (VST3Editor, OpensAndClosesThroughTheHostInterface)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, getEditorTestBundle().getFullPathName());
    ASSERT_EQ (descriptions.size(), 1);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The host window takes the size the plug-in's view reports: the editor's initial size.
        EXPECT_EQ (editor->getWidth(), 500);
        EXPECT_EQ (editor->getHeight(), 346);

        instance->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    instance.reset();
}
