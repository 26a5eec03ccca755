/*
 * Shows an icon button by wrapping a framework DrawableButton: the constructor builds a
 * white-filled, dark-stroked path from the row's SVG data, gives it to the inner button, and
 * resized keeps that button over the whole wrapper. The base class's hover handling runs only
 * while the inner button is enabled.
 */
#include "controls/CRVDrawButton.h"

#include "controls/CRVEditorTables.h"

CRVDrawButton::CRVDrawButton (CRVHissGardenAudioProcessor* p, int buttonId)
    : CRVButtonBase (p, buttonId)
{
    iconDrawable = std::make_unique<juce::DrawablePath>();

    // An id that fails this check, like any row holding the null path, leaves the path empty, so
    // no icon is drawn.
    if (isValidButtonId (buttonId))
        iconDrawable->setPath (juce::Drawable::parseSVGPath (RURDrawSVGPath[buttonId]));

    iconDrawable->setFill (SILKSCREEN_COLOUR);
    iconDrawable->setStrokeFill (SHADE_COLOUR);
    // One twentieth of the icon's width in its own units, whatever range its coordinates use.
    iconDrawable->setStrokeThickness ((float) iconDrawable->getWidth() / 20.0f);

    innerButton = std::make_unique<juce::DrawableButton> (getName(), juce::DrawableButton::ImageOnButtonBackground);
    innerButton->setImages (iconDrawable.get());
    addAndMakeVisible (*innerButton);
}

CRVDrawButton::~CRVDrawButton() = default;

void CRVDrawButton::mouseEnter (const juce::MouseEvent& event)
{
    if (innerButton->isEnabled())
        CRVButtonBase::mouseEnter (event);
}

void CRVDrawButton::resized()
{
    innerButton->setBounds (0, 0, getWidth(), getHeight());
}
