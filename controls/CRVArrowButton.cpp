/*
 * Wraps a framework ArrowButton that takes the clicks and paints a turned unit triangle beneath
 * it, fitted anew on each paint, shifted while held and stroked in SILKSCREEN_COLOUR only under
 * the pointer.
 */
#include "controls/CRVArrowButton.h"

#include "controls/CRVEditorTables.h"

CRVArrowButton::CRVArrowButton (CRVHissGardenAudioProcessor* p, int buttonId)
    : CRVButtonBase (p, buttonId)
{
    // Fractions of a full turn, clockwise from pointing right, as ArrowButton takes them.
    const float direction = getComponentID() == "PREV_PRESET" ? 0.5f : 0.0f;

    // Points right with its tip at (1, 0.5); the half turn about the centre makes PREV_PRESET
    // point left.
    arrowPath.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrowPath.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * direction,
                                                               0.5f, 0.5f));

    innerButton = std::make_unique<juce::ArrowButton> (getName(), direction, SILKSCREEN_COLOUR);
    addAndMakeVisible (*innerButton);
}

CRVArrowButton::~CRVArrowButton() = default;

void CRVArrowButton::mouseEnter (const juce::MouseEvent& event)
{
    if (innerButton->isEnabled())
        CRVButtonBase::mouseEnter (event);
}

void CRVArrowButton::paint (juce::Graphics& g)
{
    const bool hovered = isPointerOverButton();
    // Example: a 23 by 23 button fits the arrow into 20 by 20 at (0, 0), or at (1, 1) while held,
    // so the shift stays inside the button.
    const float offset = innerButton->getState() == juce::Button::buttonDown ? 1.0f : 0.0f;
    const float w = (float) getWidth() - 3.0f;
    const float h = (float) getHeight() - 3.0f;

    // Buttons of 3 pixels or less in either direction leave no area to fit the arrow into.
    if (w <= 0.0f || h <= 0.0f)
        return;

    auto arrow = arrowPath;
    arrow.applyTransform (arrow.getTransformToScaleToFit (offset, offset, w, h, false));

    g.setColour (SILKSCREEN_COLOUR);
    g.fillPath (arrow);

    g.setColour (hovered ? SILKSCREEN_COLOUR : SHADE_COLOUR);
    // The stroke scales with the width: a 40-pixel-wide button gets a 2-pixel stroke.
    g.strokePath (arrow, juce::PathStrokeType ((float) getWidth() / 20.0f,
                                               juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));
}

void CRVArrowButton::resized()
{
    innerButton->setBounds (0, 0, getWidth(), getHeight());
}

bool CRVArrowButton::isPointerOverButton() const
{
    return innerButton->isMouseOver (false);
}
