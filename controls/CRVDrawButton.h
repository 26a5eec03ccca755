#pragma once

#include "controls/CRVButtonBase.h"

#include <memory>

/** An icon button of the button family: RANDOMIZE and PROPERTIES in the header, UNDO and REDO in
    the footer. The icon comes from the row's SVG path. */
class CRVDrawButton : public CRVButtonBase
{
public:
    CRVDrawButton (CRVHissGardenAudioProcessor* processor, int buttonId);
    ~CRVDrawButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void resized() override;

    /** The framework button that owners listen to; it always covers the whole wrapper. */
    std::unique_ptr<juce::DrawableButton> innerButton;

private:
    std::unique_ptr<juce::DrawablePath> iconDrawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVDrawButton)
};
