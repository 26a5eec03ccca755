#include "controls/CRVParameterToggleButton.h"

#include "processor/PluginProcessor.h"

#include <utility>

CRVParameterSimpleButton::CRVParameterSimpleButton()
{
    setClickingTogglesState (true);
}

CRVParameterSimpleButton::~CRVParameterSimpleButton()
{
    attachment.reset();
}

void CRVParameterSimpleButton::attachTo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    parameter = state.getParameter (parameterID);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, *this);
}

void CRVParameterSimpleButton::clicked()
{
    // A click runs before the attachment hears of it. When the button merely follows the
    // parameter, the parameter already holds the new state; after the user's own click it
    // still holds the old one.
    userClick = parameter != nullptr && (parameter->getValue() >= 0.5f) != getToggleState();
}

void CRVParameterSimpleButton::endHeldPress()
{
    if (! isDown())
        return;

    pressEnded = true;
    setState (buttonNormal);
}

void CRVParameterSimpleButton::mouseDown (const juce::MouseEvent& e)
{
    pressEnded = false;
    juce::TextButton::mouseDown (e);
}

void CRVParameterSimpleButton::mouseDrag (const juce::MouseEvent& e)
{
    // The framework's drag would press the button again.
    if (! pressEnded)
        juce::TextButton::mouseDrag (e);
}

void CRVParameterSimpleButton::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (pressEnded, false))
    {
        juce::TextButton::mouseUp (e);
        return;
    }

    setState (contains (e.getPosition()) ? buttonOver : buttonNormal);
}

//==============================================================================
CRVParameterToggleButton::CRVParameterToggleButton (CRVHissGardenAudioProcessor* p, int parameterIndex)
    : CRVParameterBase (p, parameterIndex)
{
    button = std::make_unique<CRVParameterSimpleButton>();
    button->attachTo (processor->parameterState, CRVParameterID[parameterIndex]);

    // Hooked after the attachment, so its first setting of the state calls no clickCallback.
    button->onClick = [this] { clickCallback(); };
    addAndMakeVisible (*button);
}

CRVParameterToggleButton::~CRVParameterToggleButton()
{
    button.reset();
}

void CRVParameterToggleButton::clickCallback()
{
    // A change that came from elsewhere (undo, preset load, New, host) is that caller's step:
    // it neither marks the preset modified nor renames the caller's transaction.
    if (! button->isUserClick())
        return;

    updateSavedState();
    setUndoDescription (button->getToggleState() ? "on state" : "off state");
}

void CRVParameterToggleButton::endHeldEdit()
{
    button->endHeldPress();
}

void CRVParameterToggleButton::resized()
{
    button->setBounds (getLocalBounds());
}
