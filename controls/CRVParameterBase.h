#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CRVHissGardenAudioProcessor;

/**
    Component base of the controls that stand for one row of the parameter tables (the knob and
    the Gate toggle): identity and component properties from the tables, the parameter-label
    fonts, an entry in the widget registry for as long as the control lives, the help text in the
    footer while hovered, and the two steps that end every edit made through a control.
*/
class CRVParameterBase : public juce::Component
{
public:
    /** Builds the control for row parameterIndex and registers it with the widget registry. */
    CRVParameterBase (CRVHissGardenAudioProcessor* processor, int parameterIndex);
    /** Removes every occurrence of this control from the widget registry. */
    ~CRVParameterBase() override;

    /** Shows the control's help text in the footer's help label. */
    void mouseEnter (const juce::MouseEvent& e) override;
    /** Clears the footer's help label. */
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Marks the current preset as modified. */
    void updateSavedState();

    /** Names the current undo transaction "'<TITLE>: <VALUE><SUFFIX>'" with this control's title
        and suffix, and gives UNDO and REDO their help texts. */
    void setUndoDescription (juce::String valueText);

    /** True while the pointer is over this control or any of its children. Virtual so that tests
        without a real pointer can stand in for it. */
    virtual bool isPointerOver() const;

    /** Gives the processor's current undo transaction this name and updates UNDO and REDO; an
        edit that recorded no change made no step, and then nothing is named or updated. */
    static void nameUndoTransaction (CRVHissGardenAudioProcessor* processor, const juce::String& name);

    /** Ends the edit this control holds (a drag, a press, an open label editor) as a release of
        the button would, before something else replaces the values: a host's program change or
        restore, a preset load, New, randomisation, UNDO or REDO. The rest of the press changes
        nothing. Reached through the registry's endHeldEdits. */
    virtual void endHeldEdit() {}

    /** Ends a drag of this slider that is still held as a release of the button would: its host
        gesture ends and its drag-end hook runs. True when a drag was held. */
    static bool endHeldDrag (juce::Slider& slider);

    /** endHeldDrag, then clears the slider's drag hooks. Controls call it first in their
        destructors, while everything those hooks reach still exists. */
    static void endHeldDragAndDetach (juce::Slider& slider);

    /** The embedded regular face of the parameter-label font; users set the height on a copy. */
    juce::Font regularFont;
    /** The embedded italic face of the parameter-label font. */
    juce::Font italicFont;

protected:
    /** Not owned; every path to the parameter state, undo history, presets and registry. */
    CRVHissGardenAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVParameterBase)
};
