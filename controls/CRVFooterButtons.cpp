/*
 * Wraps a framework TextButton named after the wrapper and keeps it over the whole wrapper. The
 * base class's hover handling runs only while it is enabled.
 */
#include "controls/CRVFooterButtons.h"

#include "controls/CRVEditorTables.h"

CRVFooterButtons::CRVFooterButtons (CRVHissGardenAudioProcessor* p, int buttonId)
    : CRVButtonBase (p, buttonId)
{
    innerButton = std::make_unique<juce::TextButton> (getName());
    addAndMakeVisible (*innerButton);
}

CRVFooterButtons::~CRVFooterButtons() = default;

void CRVFooterButtons::mouseEnter (const juce::MouseEvent& event)
{
    if (innerButton->isEnabled())
        CRVButtonBase::mouseEnter (event);
}

void CRVFooterButtons::resized()
{
    innerButton->setBounds (0, 0, getWidth(), getHeight());
}

bool CRVFooterButtons::isPointerOverButton() const
{
    // Passing false counts only the inner button itself, not its children.
    return innerButton->isMouseOver (false);
}
