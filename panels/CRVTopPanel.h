#pragma once

#include "panels/CRVPanelBase.h"

#include <memory>

class CRVPresetDisplay;
class CRVFooterButtons;
class CRVDrawButton;
class CRVPropertiesWindow;
class CRVHeaderLookAndFeel;
class CRVControllerManager;
class CRVPropManager;

/**
    The editor's header: INIT, SAVE and SAVE AS, the preset display, RANDOMIZE and PROPERTIES.
    It owns the separate "About" window that PROPERTIES shows and hides.
*/
class CRVTopPanel : public CRVPanelBase,
                    public juce::Button::Listener
{
public:
    explicit CRVTopPanel (CRVHissGardenAudioProcessor* processor);
    ~CRVTopPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Gives every unlocked parameter a random value and the two cut-offs a random ordered pair,
        all as one undoable step "Randomize Parameters.". */
    void randomizeParameters (juce::Random& random);

    /** The normalised value that puts a cut-off at position x (0 to 1) of a scale whose
        midpoint is 1000 Hz, for a parameter with this range. */
    static float cutOffValueForPosition (const juce::NormalisableRange<float>& range, float x);

    std::unique_ptr<CRVPresetDisplay> presetDisplay;
    std::unique_ptr<CRVFooterButtons> initButton;
    std::unique_ptr<CRVFooterButtons> saveButton;
    std::unique_ptr<CRVFooterButtons> saveAsButton;
    std::unique_ptr<CRVDrawButton> randomizeButton;
    std::unique_ptr<CRVDrawButton> propertiesButton;
    /** The "About" window; off the desktop until PROPERTIES first shows it (and wherever no
        display exists). */
    std::unique_ptr<CRVPropertiesWindow> aboutWindow;

    /** The draws of RANDOMIZE; seeded from the system at construction. */
    juce::Random random;

private:
    std::unique_ptr<CRVHeaderLookAndFeel> lookAndFeel;
    CRVControllerManager* controllerManager = nullptr;
    CRVPropManager* propManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVTopPanel)
};
