#pragma once

#include "controls/CRVButtonBase.h"

#include <memory>

/** A triangular arrow button of the button family: the preset display's previous and next
    buttons. Under the framework's own arrow it draws an outline that is dark at rest, white under
    the pointer and shifted by one pixel while held down. */
class CRVArrowButton : public CRVButtonBase
{
public:
    CRVArrowButton (CRVHissGardenAudioProcessor* processor, int buttonId);
    ~CRVArrowButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The framework button that owners listen to; it always covers the whole wrapper. */
    std::unique_ptr<juce::ArrowButton> innerButton;

protected:
    /** Whether the pointer is over the inner button itself; tests without a pointer override it. */
    virtual bool isPointerOverButton() const;

private:
    // The unit triangle turned to the button's direction; each paint fits a copy of it, so the
    // shape never degrades however small the button was painted before.
    juce::Path arrowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVArrowButton)
};
