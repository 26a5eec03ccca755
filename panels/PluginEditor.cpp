#include "panels/PluginEditor.h"

#include "panels/CRVMainPanel.h"
#include "processor/PluginProcessor.h"

CRVHissGardenAudioProcessorEditor::CRVHissGardenAudioProcessorEditor (CRVHissGardenAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p)
{
    mainPanel = std::make_unique<CRVMainPanel> (&audioProcessor);
    addAndMakeVisible (*mainPanel);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    setSize (defaultWidth, defaultHeight);
}

CRVHissGardenAudioProcessorEditor::~CRVHissGardenAudioProcessorEditor()
{
    mainPanel.reset();
}

void CRVHissGardenAudioProcessorEditor::paint (juce::Graphics&)
{
}

void CRVHissGardenAudioProcessorEditor::resized()
{
    if (mainPanel != nullptr)
        mainPanel->setBounds (0, 0, getWidth(), getHeight());
}
