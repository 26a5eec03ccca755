#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/CRVParameterSlider.h"

class CRVHissGardenAudioProcessor;

/**
    The band's two-thumb slider. A press grabs the nearer thumb where it stands and a drag moves
    it by the pointer's travel, so a click alone moves no thumb (the framework's own two-value
    slider jumps the thumb to the pointer whatever setSliderSnapsToMousePosition says).
*/
class CRVBandSlider : public juce::Slider
{
public:
    CRVBandSlider() = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    /** Ends a held drag of either thumb as a release would; the rest of that press moves nothing. */
    void endHeldDrag();

private:
    float pointerAtDown = 0.0f, pointer = 0.0f;
    double valueAtDown = 0.0, thumbAtDown = 0.0;
    bool grabbed = false;
    bool pressEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVBandSlider)
};

/**
    The filter band: one two-thumb slider for the low-cut and high-cut frequencies under two
    labels that show the slopes at rest and the frequencies while hovered. A popup-menu click on
    a label opens that side's slope menu; a double-click on a label types a frequency, elsewhere
    it returns both frequencies to their defaults.

    The four parameters are reached through four hidden knob controls, which own the attachments
    and the labels; this control copies values between its band slider and those knobs and names
    the undo transactions of its own edits.
*/
class CRVParameterDoubleSlider : public juce::Component
{
public:
    /** Builds the band from the rows of the low and high frequency and the low and high slope. */
    CRVParameterDoubleSlider (CRVHissGardenAudioProcessor* processor, int lowFrequencyIndex,
                              int highFrequencyIndex, int lowSlopeIndex, int highSlopeIndex);
    ~CRVParameterDoubleSlider() override;

    /** Begin of a band edit: remembers both values, italic labels, a new undo transaction. */
    void startCallback();
    /** End of a band edit: marks the preset modified and names the transaction by what changed. */
    void endCallback();

    /** Builds the slope menu for the side of this slope knob. */
    juce::PopupMenu createSlopeMenu (CRVParameterSlider* slopeKnob) const;
    /** Opens the slope menu for the side of this slope knob. */
    void launchPopup (CRVParameterSlider* slopeKnob);
    /** Shows a built slope menu at the pointer; virtual so that headless tests can take it instead. */
    virtual void showSlopeMenu (juce::PopupMenu menu, CRVParameterSlider* slopeKnob);
    /** Receives a slope menu's result; 0 (dismissed) or a band that is gone changes nothing. */
    static void popupCallback (int result, CRVParameterDoubleSlider* band, CRVParameterSlider* slopeKnob);
    /** The order-change step, run after every change of a slope knob's value. */
    void endIntCallback (CRVParameterSlider* slopeKnob);

    /** Puts the rest text, "LOW-CUT (<slope>)", on the low label. */
    void setIntMinLabelText();
    /** Puts the rest text, "(<slope>) HIGH-CUT", on the high label. */
    void setIntMaxLabelText();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    /** The look-and-feel an open slope menu draws with is going: the menu closes. */
    void lookAndFeelChanged() override;

    /** True while the pointer is over this control or any child; virtual for headless tests. */
    virtual bool isPointerOver() const;

    /** The text of a slope value: the row's choice at that index (separators skipped), or empty. */
    static juce::String slopeText (int slopeIndex, double value);

    //==============================================================================
    /** Not owned. */
    CRVHissGardenAudioProcessor* processor = nullptr;
    /** The visible two-thumb slider: minimum = low-cut frequency, maximum = high-cut frequency. */
    std::unique_ptr<CRVBandSlider> bandSlider;
    /** Hidden knob attached to the low-cut frequency. */
    std::unique_ptr<CRVParameterSlider> lowFrequencyKnob;
    /** The low frequency knob's label, shown by this control. */
    CRVLabel* lowLabel = nullptr;
    /** The low-cut frequency at the start and at the end of the last band edit. */
    float lowStartValue = 0.0f, lowEndValue = 0.0f;
    /** Hidden knob attached to the high-cut frequency. */
    std::unique_ptr<CRVParameterSlider> highFrequencyKnob;
    /** The high frequency knob's label, shown by this control. */
    CRVLabel* highLabel = nullptr;
    /** The high-cut frequency at the start and at the end of the last band edit. */
    float highStartValue = 0.0f, highEndValue = 0.0f;
    /** Knob attached to the low-cut slope; not a child. */
    std::unique_ptr<CRVParameterSlider> lowSlopeKnob;
    /** Knob attached to the high-cut slope; not a child. */
    std::unique_ptr<CRVParameterSlider> highSlopeKnob;
    /** The slope, as an index, that was current when the last slope menu opened; one value
        serves both sides. */
    int menuOrder = 0;
    /** The slope read by the last order-change step. */
    int newOrder = 0;
    /** Label font height: 16 until the first layout. */
    int labelFontSize = 16;

private:
    /** One side's parameter as a band edit writes it: an open host gesture and whether the edit
        wrote it. */
    struct SideEdit
    {
        bool gestureOpen = false, written = false;
    };

    void syncBandToKnobs();
    void copyThumbsToKnobs();
    void writeKnob (CRVParameterSlider& knob, SideEdit& side, double value);
    void endGestures();
    juce::RangedAudioParameter& parameterOf (const CRVParameterSlider& knob) const;
    bool isOnBandSlider (const juce::MouseEvent& e) const;
    bool isStillHoveredAfterExit (const juce::MouseEvent& e) const;
    bool isHovered() const;
    bool isInsideLabelEditor (const juce::MouseEvent& e) const;
    void labelEditorClosedWithoutValue (CRVLabel& label);
    void showValueOnLabels();
    void showRestTextsOnLabels();
    void setLabelFonts (bool italic);
    void dismissSlopeMenu();

    SideEdit lowEdit, highEdit;
    /** Where the knobs last put the thumbs: a thumb elsewhere was moved by a drag. */
    double syncedLowThumb = 0.0, syncedHighThumb = 0.0;
    bool applyingMenuChoice = false;
    bool slopeMenuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVParameterDoubleSlider)
};
