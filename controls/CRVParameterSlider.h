#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/CRVParameterBase.h"

/** The value label of a knob: the title at rest, the formatted value while in use. */
class CRVLabel : public juce::Label
{
public:
    using juce::Label::Label;
    /** Closes the open editor's menu, which would outlive the editor. */
    ~CRVLabel() override;

    /** Opens the text editor when the double-click lies on this label and is not a popup-menu click. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Shows the value with the row's decimals, the sign rule and the suffix of this label's properties. */
    void setLabelToValue (double value);

    /** Called after the editor closed without a new text (Escape, or confirmed unchanged), so that
        the label can show what is current rather than what it showed when the editor opened. */
    std::function<void()> onEditorClosedWithoutValue;

protected:
    /** Closes the editor without applying it, then runs onEditorClosedWithoutValue. */
    void textEditorEscapeKeyPressed (juce::TextEditor& field) override;
    /** Applies the editor's text (Return, or the loss of the focus); when the text is the label's
        own, nothing is applied and onEditorClosedWithoutValue runs. */
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;
    /** Closes the editor's menu along with the editor. */
    void editorAboutToBeHidden (juce::TextEditor* field) override;

private:
    static void dismissMenuOf (const juce::TextEditor* field);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVLabel)
};

/** The rotary slider of a knob, attached to its parameter. */
class CRVSlider : public juce::Slider
{
public:
    explicit CRVSlider (const juce::String& sliderName);
    /** Deletes the attachment before the slider goes. */
    ~CRVSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** While a drag with only the right button runs, moves every dragged value onto the row's
        snap points before it reaches the attachment. */
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    /** Ends a held drag as a release would; the rest of that press moves nothing. */
    void endHeldDrag();

    /** The knob control's label; not owned. */
    CRVLabel* label = nullptr;
    /** The attachment to the parameter of this knob's row. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    bool snappingDrag = false;
    bool pressEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVSlider)
};

/**
    The knob control of one host parameter: a rotary CRVSlider attached to the parameter and a
    CRVLabel under it that shows the title at rest and the value while hovered or in use, and
    takes a typed value after a double-click. Every completed edit marks the preset modified and
    names its undo transaction.
*/
class CRVParameterSlider : public CRVParameterBase,
                           private juce::Slider::Listener
{
public:
    /** Builds the knob for row parameterIndex; Tone is the one symmetric and signed knob. */
    CRVParameterSlider (CRVHissGardenAudioProcessor* processor, int parameterIndex, bool isSymmetric, bool isSigned);
    ~CRVParameterSlider() override;

    /** Builds the label and the slider with its attachment to the parameter state. */
    void setSliderWithLabel (juce::AudioProcessorValueTreeState& state, bool isSymmetric);

    /** Begin of an edit: remembers the start value and turns the label italic. */
    void startCallback();
    /** End of an edit: marks the preset modified and names the undo transaction. */
    void endCallback();

    /** Sets up the label's text editor: the bare value, selected, digits only. */
    void editorShown();
    /** Takes over a typed value as an edit of its own. */
    void labelTextChanged();

    /** Ends a held drag as a release would and closes an open label editor without applying
        it; the rest of a press held on the control changes nothing. */
    void endHeldEdit() override;
    /** Run by endHeldEdit after the knob's own steps; the band control ends its own drag there. */
    std::function<void()> onEndHeldEdit;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    /** A press on the control or any child begins. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Closes an open label editor; a drag with only the right button snaps the value. */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** The press on the control or a child ends. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    /** True while the pointer is over the slider or its children; virtual for headless tests. */
    virtual bool isPointerOverSlider() const;

    //==============================================================================
    /** The value rounded to the row's interval, which hides the float grid's residue
        (Tone's 0 is stored as 4.77e-7). */
    static double roundToInterval (double value, int parameterIndex);
    /** Whether two values lie on different steps of the row's interval: float noise is no change. */
    static bool differsByAStep (double a, double b, int parameterIndex);
    /** The value as an undo name shows it: at most six significant digits, no trailing zeros. */
    static juce::String undoValueText (double value, int parameterIndex);
    /** The value as the label shows it, with the row's decimals but without sign and suffix. */
    static juce::String displayedValueText (double value, int parameterIndex);
    /** The label text for a value: displayed value, "+" in front of a positive signed value, suffix. */
    static juce::String labelValueText (double value, int parameterIndex, bool isSigned, const juce::String& suffix);
    /** Whether a typed text is taken as a number: digits with at most one point and at most one
        leading minus; a lone point or minus counts as 0. */
    static bool isAcceptableValueText (const juce::String& text);
    /** The row's snap point nearest in travel to the value (halves go to the even index); the
        value itself when the row has no snap points. */
    static float snapToPoints (float value, int parameterIndex);
    /** True when the modifiers are exactly the right mouse button. */
    static bool isOnlyRightButton (juce::ModifierKeys mods) noexcept;

    //==============================================================================
    /** The knob. */
    std::unique_ptr<CRVSlider> slider;
    /** The title and value label. */
    std::unique_ptr<CRVLabel> label;
    /** The slider's value as undo text at the start of the current edit. */
    juce::String startValueText;
    /** Label font height: 16 until the first layout, then a sixth of the width. */
    int fontSize = 16;

private:
    int getIndex() const;
    juce::String getRestText() const;
    void editorClosedWithoutValue();
    /** A label that shows the value follows every change of it: wheel, keys, host, undo. */
    void sliderValueChanged (juce::Slider*) override;

    bool pressHeld = false, pressEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVParameterSlider)
};
