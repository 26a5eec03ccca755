#include "controls/CRVButtonBase.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"


CRVButtonBase::CRVButtonBase (CRVHissGardenAudioProcessor* p, int buttonId)
    : processor (p)
{
    // Every button id comes from a constant in the code, so a bad one is a programming error;
    // in a release build it must still not read past the tables.
    jassert (isValidButtonId (buttonId));

    if (isValidButtonId (buttonId))
    {
        setComponentID (RURButtonID[buttonId]);
        setName (RURButtonLabel[buttonId]);
        setTitle (RURButtonTitle[buttonId]);
        setDescription (RURButtonDescription[buttonId]);
        setHelpText (RURButtonHelpText[buttonId]);
    }

    // The inner button covers the whole wrapper, so hover events arrive through its children.
    addMouseListener (this, true);
}

CRVButtonBase::~CRVButtonBase()
{
    removeMouseListener (this);
}

bool CRVButtonBase::isValidButtonId (int buttonId) noexcept
{
    return buttonId >= 0 && buttonId < RURNumButtons;
}

juce::Label* CRVButtonBase::getHelpLabel() const noexcept
{
    if (processor == nullptr || processor->controllerManager == nullptr)
        return nullptr;

    return processor->controllerManager->helpLabel;
}

void CRVButtonBase::mouseEnter (const juce::MouseEvent&)
{
    if (auto* label = getHelpLabel())
        label->setText (getHelpText(), juce::dontSendNotification);
}

void CRVButtonBase::mouseExit (const juce::MouseEvent&)
{
    if (auto* label = getHelpLabel())
        label->setText ({}, juce::dontSendNotification);
}

void CRVButtonBase::paint (juce::Graphics&) {}

void CRVButtonBase::resized() {}
