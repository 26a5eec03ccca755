#pragma once

#include "controls/CRVButtonBase.h"

#include <memory>

/** A text button of the button family: INIT, SAVE and SAVE AS in the header, and the base of the
    footer's PANIC button. Its text is the table label of its row. */
class CRVFooterButtons : public CRVButtonBase
{
public:
    CRVFooterButtons (CRVHissGardenAudioProcessor* processor, int buttonId);
    ~CRVFooterButtons() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void resized() override;

    /** The framework button that owners listen to; it always covers the whole wrapper. */
    std::unique_ptr<juce::TextButton> innerButton;

protected:
    /** Whether the pointer is over the inner button itself; tests without a pointer override it. */
    virtual bool isPointerOverButton() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVFooterButtons)
};
