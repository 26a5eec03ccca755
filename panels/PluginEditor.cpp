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
    const auto buttonHeldHere = isHoldingAMouseButton();

    // Hidden before anything goes: no paint reaches a panel while it is being destroyed, and
    // nothing that goes asks the window system whether it is showing (a host may already have
    // destroyed the window that holds the editor).
    setVisible (false);
    mainPanel.reset();

    // The button that was held here comes up where the framework never hears of it; until it
    // learns otherwise, the next editor would take its first press for the rest of this drag.
    if (buttonHeldHere)
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
}

bool CRVHissGardenAudioProcessorEditor::isHoldingAMouseButton() const
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (auto* held = source.isDragging() ? source.getComponentUnderMouse() : nullptr)
            if (held == this || isParentOf (held))
                return true;

    return false;
}

void CRVHissGardenAudioProcessorEditor::paint (juce::Graphics&)
{
}

void CRVHissGardenAudioProcessorEditor::resized()
{
    if (mainPanel != nullptr)
        mainPanel->setBounds (0, 0, getWidth(), getHeight());
}
