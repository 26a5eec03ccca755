#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CRVHissGardenAudioProcessor;
class CRVMainPanel;

/**
    The plug-in's editor: holds the main panel, which always fills it, and sets the size rules
    (host-resizable, size limits, fixed 26:17 aspect ratio).
*/
class CRVHissGardenAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    /** Builds the editor's panel tree for the given processor. */
    explicit CRVHissGardenAudioProcessorEditor (CRVHissGardenAudioProcessor&);
    ~CRVHissGardenAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int minWidth = 166, minHeight = 275, maxWidth = 1500, maxHeight = 480;
    static constexpr int defaultWidth = 500, defaultHeight = 346;

    /** Width over height; one unit in the last place above 26.0 / 17.0. */
    static constexpr double aspectRatio = 1.5294117647058825;

    /** The main panel (for tests and the host's snapshots). */
    CRVMainPanel* getMainPanel() const noexcept { return mainPanel.get(); }

private:
    bool isHoldingAMouseButton() const;

    CRVHissGardenAudioProcessor& audioProcessor;
    std::unique_ptr<CRVMainPanel> mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHissGardenAudioProcessorEditor)
};
