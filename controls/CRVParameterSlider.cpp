#include "controls/CRVParameterSlider.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"

#include <cmath>
#include <utility>

namespace
{
int indexOf (const juce::Component& c)
{
    return juce::jlimit (0, CRVNumParameterRows - 1, (int) c.getProperties()[INDEX_PROPERTY]);
}

void copyIdentity (const juce::Component& from, juce::Component& to, const juce::String& tag)
{
    to.setComponentID (from.getComponentID() + tag);
    to.setName (from.getName() + tag);
    to.setTitle (from.getTitle() + tag);
    to.setDescription (from.getDescription() + tag);
    to.setHelpText (from.getHelpText() + tag);
    to.getProperties() = from.getProperties();
}
} // namespace

//==============================================================================
CRVLabel::~CRVLabel()
{
    dismissMenuOf (getCurrentTextEditor());
}

void CRVLabel::dismissMenuOf (const juce::TextEditor* field)
{
    // The field's Cut/Copy/Paste menu would stay on the screen after the field has gone.
    if (field != nullptr && field->isPopupMenuCurrentlyActive())
        juce::PopupMenu::dismissAllActiveMenus();
}

void CRVLabel::editorAboutToBeHidden (juce::TextEditor* field)
{
    dismissMenuOf (field);
    juce::Label::editorAboutToBeHidden (field);
}

void CRVLabel::textEditorEscapeKeyPressed (juce::TextEditor& field)
{
    if (! isBeingEdited())
        return;

    juce::Label::textEditorEscapeKeyPressed (field);

    if (onEditorClosedWithoutValue != nullptr)
        onEditorClosedWithoutValue();
}

void CRVLabel::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    if (! isBeingEdited())
        return;

    const auto unchanged = field.getText() == getText();
    juce::Label::textEditorReturnKeyPressed (field);

    if (unchanged && onEditorClosedWithoutValue != nullptr)
        onEditorClosedWithoutValue();
}

void CRVLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // This label hears the double-clicks of the whole knob control; only those on the label
    // itself open the editor.
    if (isEditableOnDoubleClick() && isEnabled()
        && getScreenBounds().contains (e.getScreenPosition())
        && ! e.mods.isPopupMenu())
    {
        showEditor();

        if (auto* textEditor = getCurrentTextEditor())
            textEditor->setPaintingIsUnclipped (true);
    }
}

void CRVLabel::setLabelToValue (double value)
{
    const auto& props = getProperties();
    setText (CRVParameterSlider::labelValueText (value, indexOf (*this), (bool) props[SIGNED_PROPERTY],
                                                 props[SUFFIX_PROPERTY].toString()),
             juce::dontSendNotification);
}

//==============================================================================
CRVSlider::CRVSlider (const juce::String& sliderName)
    : juce::Slider (sliderName)
{
}

CRVSlider::~CRVSlider()
{
    attachment.reset();
}

void CRVSlider::mouseDown (const juce::MouseEvent& e)
{
    pressEnded = false;

    // In the plain rotary style the press itself already moves the knob to the pointer.
    snappingDrag = CRVParameterSlider::isOnlyRightButton (e.mods);
    juce::Slider::mouseDown (e);

    if (label != nullptr)
        label->setLabelToValue (getValue());
}

void CRVSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressEnded)
        return;

    snappingDrag = CRVParameterSlider::isOnlyRightButton (e.mods);
    juce::Slider::mouseDrag (e);
}

void CRVSlider::mouseUp (const juce::MouseEvent& e)
{
    // A drag that was ended already has nothing left to release.
    if (! std::exchange (pressEnded, false))
        juce::Slider::mouseUp (e);

    snappingDrag = false;
}

void CRVSlider::endHeldDrag()
{
    if (CRVParameterBase::endHeldDrag (*this))
        pressEnded = true;
}

void CRVSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        juce::Slider::mouseDoubleClick (e);

        if (label != nullptr)
            label->setLabelToValue (getDoubleClickReturnValue());
    }
}

double CRVSlider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    // Only a value that would change is snapped: a press that moves nothing leaves the value alone.
    const auto row = indexOf (*this);
    if (snappingDrag && CRVParameterSlider::differsByAStep (attemptedValue, getValue(), row))
        return CRVParameterSlider::snapToPoints ((float) attemptedValue, row);

    return attemptedValue;
}

//==============================================================================
CRVParameterSlider::CRVParameterSlider (CRVHissGardenAudioProcessor* p, int parameterIndex,
                                        bool isSymmetric, bool isSigned)
    : CRVParameterBase (p, parameterIndex)
{
    getProperties().set (SIGNED_PROPERTY, isSigned);
    setSliderWithLabel (processor->parameterState, isSymmetric);
    startValueText = undoValueText (slider->getValue(), getIndex());

    // The label hears every mouse event of the control, so a double-click anywhere reaches it.
    addMouseListener (label.get(), true);

    label->onEditorShow = [this] { editorShown(); };
    label->onTextChange = [this] { labelTextChanged(); };
    label->onEditorClosedWithoutValue = [this] { editorClosedWithoutValue(); };
    slider->onDragStart = [this] { startCallback(); };
    slider->onDragEnd = [this] { endCallback(); };
    slider->addListener (this);
}

CRVParameterSlider::~CRVParameterSlider()
{
    // A drag still held ends here, while the label and the slider exist: the framework would end
    // it from the slider's destructor, after the attachment and this control's members are gone.
    endHeldDragAndDetach (*slider);
    slider->removeListener (this);

    processor->controllerManager->rotarySliders.removeAllInstancesOf (slider.get());
    removeMouseListener (label.get());
    label.reset();
    slider.reset();
}

void CRVParameterSlider::setSliderWithLabel (juce::AudioProcessorValueTreeState& state, bool isSymmetric)
{
    if (label != nullptr)
        removeMouseListener (label.get());

    auto newLabel = std::make_unique<CRVLabel> (getTitle(), juce::String());
    newLabel->setEditable (false, true, false);
    newLabel->setText (getRestText(), juce::dontSendNotification);
    newLabel->setPaintingIsUnclipped (true);
    copyIdentity (*this, *newLabel, "_LABEL");
    label = std::move (newLabel);
    addAndMakeVisible (*label);

    auto newSlider = std::make_unique<CRVSlider> (getName());
    newSlider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    newSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    newSlider->setPopupMenuEnabled (false);
    copyIdentity (*this, *newSlider, "_SLIDER");
    newSlider->label = label.get();
    newSlider->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, CRVParameterID[indexOf (*newSlider)], *newSlider);

    if (slider != nullptr)
        processor->controllerManager->rotarySliders.removeAllInstancesOf (slider.get());

    slider = std::move (newSlider);
    addAndMakeVisible (*slider);

    auto& registry = *processor->controllerManager;
    registry.rotarySliders.add (slider.get());
    slider->getProperties().set (IS_SYMMETRIC_PROPERTY, isSymmetric);
    slider->setSliderStyle (CRVControllerManager::rotaryStyleFor (registry.sliderStyle));
}

int CRVParameterSlider::getIndex() const
{
    return indexOf (*this);
}

juce::String CRVParameterSlider::getRestText() const
{
    return getTitle().toUpperCase();
}

//==============================================================================
void CRVParameterSlider::startCallback()
{
    startValueText = undoValueText (slider->getValue(), getIndex());
    label->setFont (italicFont.withHeight ((float) fontSize));
}

void CRVParameterSlider::endCallback()
{
    updateSavedState();
    setUndoDescription (startValueText + " --> " + undoValueText (slider->getValue(), getIndex()));
    label->setFont (regularFont.withHeight ((float) fontSize));
}

void CRVParameterSlider::editorShown()
{
    auto* editor = label->getCurrentTextEditor();

    if (editor == nullptr)
        return;

    editor->setText (displayedValueText (slider->getValue(), getIndex()), true);
    editor->selectAll();

    const auto highlight = editor->findColour (juce::TextEditor::highlightColourId);
    editor->setColour (juce::TextEditor::backgroundColourId, highlight.withMultipliedAlpha (0.0f));
    editor->setColour (juce::TextEditor::textColourId, highlight.withMultipliedAlpha (1.5f));
    editor->setJustification (juce::Justification::centred);
    editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (16, "-0123456789."), true);
}

void CRVParameterSlider::labelTextChanged()
{
    const auto text = label->getText();

    {
        // A typed value is an edit of its own: the drag notification makes the attachment begin
        // a new undo transaction and host gesture, and runs startCallback and endCallback.
        const juce::Slider::ScopedDragNotification edit (*slider);

        if (isAcceptableValueText (text))
            slider->setValue (text.getDoubleValue(), juce::sendNotificationSync);
    }

    if (isPointerOverSlider())
        label->setLabelToValue (slider->getValue());
    else
        label->setText (getRestText(), juce::dontSendNotification);
}

void CRVParameterSlider::sliderValueChanged (juce::Slider*)
{
    // Only the value state follows: at rest the label shows the title, and an open editor keeps
    // what is being typed.
    if (isPointerOver() && ! label->isBeingEdited())
        label->setLabelToValue (slider->getValue());
}

void CRVParameterSlider::editorClosedWithoutValue()
{
    // The value may have moved while the editor was open (host, undo, preset load).
    if (isPointerOver())
        label->setLabelToValue (slider->getValue());
    else
        label->setText (getRestText(), juce::dontSendNotification);
}

//==============================================================================
void CRVParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    CRVParameterBase::mouseEnter (e);

    if (! label->isBeingEdited())
        label->setLabelToValue (slider->getValue());
}

void CRVParameterSlider::mouseExit (const juce::MouseEvent& e)
{
    CRVParameterBase::mouseExit (e);

    if (! isPointerOver() && ! label->isBeingEdited())
        label->setText (getRestText(), juce::dontSendNotification);
}

void CRVParameterSlider::mouseDown (const juce::MouseEvent&)
{
    pressHeld = true;
    pressEnded = false;
}

void CRVParameterSlider::mouseUp (const juce::MouseEvent&)
{
    pressHeld = pressEnded = false;
}

void CRVParameterSlider::endHeldEdit()
{
    // A right-button snap that began on the label runs no framework drag, so the press itself
    // is what ends here.
    pressEnded = pressHeld;
    slider->endHeldDrag();

    // The value the editor was opened for may be replaced next: what was typed is not applied.
    if (label->isBeingEdited())
    {
        label->hideEditor (true);

        if (label->onEditorClosedWithoutValue != nullptr)
            label->onEditorClosedWithoutValue();
    }

    if (onEndHeldEdit != nullptr)
        onEndHeldEdit();
}

void CRVParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressEnded)
        return;

    // A drag inside the open editor selects typed text; it must not throw that text away.
    if (auto* editor = label->getCurrentTextEditor())
        if (e.eventComponent == editor || editor->isParentOf (e.eventComponent))
            return;

    label->hideEditor (true);

    // Drags on the slider are snapped by CRVSlider::snapValue before they reach the parameter.
    // A right-button drag that started elsewhere on the control runs no framework drag, so its
    // snap is made an edit of its own.
    if (isOnlyRightButton (e.mods) && e.eventComponent != slider.get())
    {
        const auto index = getIndex();
        const auto current = slider->getValue();
        const auto snapped = (double) snapToPoints ((float) current, index);

        if (differsByAStep (snapped, current, index))
        {
            const juce::Slider::ScopedDragNotification edit (*slider);
            slider->setValue (snapped, juce::sendNotificationSync);
        }
    }

    label->setLabelToValue (slider->getValue());
}

void CRVParameterSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    fontSize = w / 6;

    label->setFont (regularFont.withHeight ((float) fontSize));
    label->setJustificationType (juce::Justification::centred);

    const auto labelHeight = juce::jmin (fontSize, h);
    label->setBounds (0, h - labelHeight - fontSize / 3, w, labelHeight);
    slider->setBounds (0, 0, w, h - labelHeight);
}

bool CRVParameterSlider::isPointerOverSlider() const
{
    return slider->isMouseOver (true);
}

//==============================================================================
double CRVParameterSlider::roundToInterval (double value, int parameterIndex)
{
    const auto interval = (double) CRVParameterRanges[juce::jlimit (0, CRVNumParameterRows - 1, parameterIndex)].interval;

    if (! (interval > 0.0) || ! std::isfinite (value))
        return value;

    // The intervals are powers of ten stored as floats: find their decimals, then round there.
    int decimals = 0;
    for (auto step = interval; decimals < 9 && std::abs (step - std::round (step)) > 1.0e-6 * step; step *= 10.0)
        ++decimals;

    const auto scale = std::pow (10.0, decimals);
    return std::round (value * scale) / scale + 0.0; // + 0.0 turns -0 into 0
}

bool CRVParameterSlider::differsByAStep (double a, double b, int parameterIndex)
{
    return roundToInterval (a, parameterIndex) != roundToInterval (b, parameterIndex);
}

juce::String CRVParameterSlider::undoValueText (double value, int parameterIndex)
{
    return juce::String (roundToInterval (value, parameterIndex));
}

juce::String CRVParameterSlider::displayedValueText (double value, int parameterIndex)
{
    const auto decimals = CRVParameterDisplayDecimals[juce::jlimit (0, CRVNumParameterRows - 1, parameterIndex)];
    const auto rounded = roundToInterval (value, parameterIndex);
    return decimals > 0 ? juce::String (rounded, decimals) : juce::String (rounded);
}

juce::String CRVParameterSlider::labelValueText (double value, int parameterIndex, bool isSigned,
                                                 const juce::String& suffix)
{
    const auto text = displayedValueText (value, parameterIndex) + suffix;
    return isSigned && roundToInterval (value, parameterIndex) > 0.0 ? "+" + text : text;
}

bool CRVParameterSlider::isAcceptableValueText (const juce::String& text)
{
    return text.isNotEmpty()
        && text.containsOnly ("-0123456789.")
        && text.indexOfChar ('.') == text.lastIndexOfChar ('.')
        && text.lastIndexOfChar ('-') <= 0;
}

float CRVParameterSlider::snapToPoints (float value, int parameterIndex)
{
    const auto index = juce::jlimit (0, CRVNumParameterRows - 1, parameterIndex);
    const auto& points = CRVParameterSnapValues[index];
    const auto n = points.size();

    if (n == 0)
        return value;

    const auto& range = CRVParameterRanges[index];
    const auto k = juce::roundToInt (juce::jmap (value, range.start, range.end, 0.0f, (float) (n - 1)));
    return points[juce::jlimit (0, n - 1, k)];
}

bool CRVParameterSlider::isOnlyRightButton (juce::ModifierKeys mods) noexcept
{
    return mods.getRawFlags() == juce::ModifierKeys::rightButtonModifier;
}
