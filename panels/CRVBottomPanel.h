#pragma once

#include "panels/CRVPanelBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class CRVControllerManager;
class CRVDrawButton;
class CRVPanicButton;

/** The footer's look-and-feel: translucent boxes behind its buttons and a 12-point bold font for
    the button texts and the help label. */
class CRVFooterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CRVFooterLookAndFeel();
    ~CRVFooterLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;

private:
    juce::Font buttonFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVFooterLookAndFeel)
};

/** The editor's footer: the help label, the PANIC button with its CPU-load meter, and UNDO and
    REDO, which step through the undo history. Registers the help label and the UNDO and REDO
    buttons with the widget registry; the main panel empties those entries when it goes. */
class CRVBottomPanel : public CRVPanelBase,
                       public juce::Button::Listener
{
public:
    explicit CRVBottomPanel (CRVHissGardenAudioProcessor* processor);
    ~CRVBottomPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** One step back in the undo history, then the preset display and the help texts follow. */
    void undoCallback();
    /** One step forward in the undo history, then the preset display and the help texts follow. */
    void redoCallback();

    /** The text shown for an undo transaction name: a preset load's file identifier becomes the
        preset's name, every other name passes unchanged. */
    juce::String getDescription (juce::String description) const;

private:
    std::unique_ptr<juce::Label> helpLabel;
    std::unique_ptr<CRVDrawButton> undoButton;
    std::unique_ptr<CRVDrawButton> redoButton;
    std::unique_ptr<CRVPanicButton> panicButton;
    std::unique_ptr<CRVFooterLookAndFeel> footerLookAndFeel;
    CRVControllerManager* controllerManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVBottomPanel)
};
