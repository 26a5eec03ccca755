#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/CRVParameterBase.h"

/** The Gate toggle's button: toggles on every click and follows its parameter through the attachment. */
class CRVParameterSimpleButton : public juce::TextButton
{
public:
    CRVParameterSimpleButton();
    /** Deletes the attachment before the button goes. */
    ~CRVParameterSimpleButton() override;

    /** Attaches the button to the parameter with this ID in the parameter state. */
    void attachTo (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    /** True while the click being delivered is the user's own rather than the button following
        a change of the parameter made elsewhere (host, undo, preset load, randomisation). */
    bool isUserClick() const noexcept { return userClick; }

    /** Lets go of a press held on the button: its release no longer switches anything. */
    void endHeldPress();

    /** The attachment to the Gate parameter. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

protected:
    // The framework's clicked (modifiers) calls this one.
    using juce::Button::clicked;
    void clicked() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    bool userClick = false;
    bool pressEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVParameterSimpleButton)
};

/**
    The on/off control of the Gate parameter. A click toggles the Gate, marks the preset
    modified and names the undo transaction 'Gate: on state' or 'Gate: off state'.
*/
class CRVParameterToggleButton : public CRVParameterBase
{
public:
    /** Builds the toggle for row parameterIndex (the Gate, row 0). */
    CRVParameterToggleButton (CRVHissGardenAudioProcessor* processor, int parameterIndex);
    ~CRVParameterToggleButton() override;

    /** The click step, run after every change of the button's state. */
    void clickCallback();

    /** The Gate switches at the release: a press held now is let go without switching it. */
    void endHeldEdit() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The button, filling the control. */
    std::unique_ptr<CRVParameterSimpleButton> button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVParameterToggleButton)
};
