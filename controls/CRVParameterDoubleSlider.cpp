#include "controls/CRVParameterDoubleSlider.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"

#include <utility>

namespace
{
int indexOf (const juce::Component& c)
{
    return juce::jlimit (0, CRVNumParameterRows - 1, (int) c.getProperties()[INDEX_PROPERTY]);
}

/** Whether a value differs from its start value by at least the parameter's interval;
    a thumb that only moved by float noise has not moved. */
bool hasMoved (double now, float start, const CRVParameterSlider& knob)
{
    return CRVParameterSlider::differsByAStep (now, (double) start, indexOf (knob));
}

juce::String sideName (const CRVParameterSlider& knob, float from, float to)
{
    const auto index = indexOf (knob);
    return juce::String ("'<TITLE>: <VALUE><SUFFIX>'")
        .replaceFirstOccurrenceOf ("<TITLE>", knob.getTitle())
        .replaceFirstOccurrenceOf ("<VALUE>", CRVParameterSlider::undoValueText (from, index) + " --> "
                                                  + CRVParameterSlider::undoValueText (to, index))
        .replaceFirstOccurrenceOf ("<SUFFIX>", knob.getProperties()[SUFFIX_PROPERTY].toString());
}
} // namespace

//==============================================================================
void CRVBandSlider::mouseDown (const juce::MouseEvent& e)
{
    pointerAtDown = pointer = isHorizontal() ? e.position.x : e.position.y;
    grabbed = false;
    pressEnded = false;
    juce::Slider::mouseDown (e);
}

void CRVBandSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressEnded)
        return;

    pointer = isHorizontal() ? e.position.x : e.position.y;
    juce::Slider::mouseDrag (e);
}

void CRVBandSlider::mouseUp (const juce::MouseEvent& e)
{
    // A drag that was ended already has nothing left to release.
    if (! std::exchange (pressEnded, false))
        juce::Slider::mouseUp (e);
}

void CRVBandSlider::endHeldDrag()
{
    if (CRVParameterBase::endHeldDrag (*this))
        pressEnded = true;
}

double CRVBandSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    const auto thumb = getThumbBeingDragged();

    if (dragMode != juce::Slider::absoluteDrag || (thumb != 1 && thumb != 2))
        return attemptedValue;

    if (! grabbed)
    {
        grabbed = true;
        valueAtDown = thumb == 1 ? getMinValue() : getMaxValue();
        thumbAtDown = valueToProportionOfLength (valueAtDown);
    }

    if (pointer == pointerAtDown)
        return valueAtDown;

    const auto start = getPositionOfValue (getMinimum());
    const auto length = getPositionOfValue (getMaximum()) - start;

    if (length == 0.0f)
        return attemptedValue;

    return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, thumbAtDown + (double) ((pointer - pointerAtDown) / length)));
}

//==============================================================================
CRVParameterDoubleSlider::CRVParameterDoubleSlider (CRVHissGardenAudioProcessor* p, int lowFrequencyIndex,
                                                    int highFrequencyIndex, int lowSlopeIndex, int highSlopeIndex)
    : processor (p)
{
    lowFrequencyKnob = std::make_unique<CRVParameterSlider> (processor, lowFrequencyIndex, false, false);
    addChildComponent (*lowFrequencyKnob);
    highFrequencyKnob = std::make_unique<CRVParameterSlider> (processor, highFrequencyIndex, false, false);
    addChildComponent (*highFrequencyKnob);

    lowLabel = lowFrequencyKnob->label.get();
    lowLabel->onEditorShow = [this]
    {
        lowFrequencyKnob->editorShown();

        if (auto* editor = lowLabel->getCurrentTextEditor())
            editor->setJustification (juce::Justification::centredLeft);
    };
    lowLabel->onTextChange = [this]
    {
        lowFrequencyKnob->labelTextChanged();
        setIntMinLabelText();
    };
    lowLabel->onEditorClosedWithoutValue = [this] { labelEditorClosedWithoutValue (*lowLabel); };
    addAndMakeVisible (*lowLabel);

    highLabel = highFrequencyKnob->label.get();
    highLabel->onEditorShow = [this]
    {
        highFrequencyKnob->editorShown();

        if (auto* editor = highLabel->getCurrentTextEditor())
            editor->setJustification (juce::Justification::centredRight);
    };
    highLabel->onTextChange = [this]
    {
        highFrequencyKnob->labelTextChanged();
        setIntMaxLabelText();
    };
    highLabel->onEditorClosedWithoutValue = [this] { labelEditorClosedWithoutValue (*highLabel); };
    addAndMakeVisible (*highLabel);

    bandSlider = std::make_unique<CRVBandSlider>();
    bandSlider->setSliderStyle (juce::Slider::TwoValueHorizontal);
    bandSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    bandSlider->setSliderSnapsToMousePosition (false);
    bandSlider->setRange (lowFrequencyKnob->slider->getRange(), 0.0);
    syncBandToKnobs();
    addAndMakeVisible (*bandSlider);

    lowSlopeKnob = std::make_unique<CRVParameterSlider> (processor, lowSlopeIndex, false, false);
    lowSlopeKnob->slider->onValueChange = [this]
    {
        setIntMinLabelText();
        endIntCallback (lowSlopeKnob.get());
    };
    setIntMinLabelText();

    highSlopeKnob = std::make_unique<CRVParameterSlider> (processor, highSlopeIndex, false, false);
    highSlopeKnob->slider->onValueChange = [this]
    {
        setIntMaxLabelText();
        endIntCallback (highSlopeKnob.get());
    };
    setIntMaxLabelText();

    menuOrder = newOrder = (int) lowSlopeKnob->slider->getValue();

    lowFrequencyKnob->slider->onValueChange = [this]
    {
        syncBandToKnobs();

        if (isHovered() && ! lowLabel->isBeingEdited())
            lowLabel->setLabelToValue (lowFrequencyKnob->slider->getValue());
    };
    highFrequencyKnob->slider->onValueChange = [this]
    {
        syncBandToKnobs();

        if (isHovered() && ! highLabel->isBeingEdited())
            highLabel->setLabelToValue (highFrequencyKnob->slider->getValue());
    };

    bandSlider->onDragStart = [this] { startCallback(); };
    bandSlider->onDragEnd = [this] { endCallback(); };

    // The low frequency knob stands in the registry for the whole band; it closes the labels'
    // editors itself.
    lowFrequencyKnob->onEndHeldEdit = [this] { bandSlider->endHeldDrag(); };

    addMouseListener (this, true);
}

CRVParameterDoubleSlider::~CRVParameterDoubleSlider()
{
    // A drag still held ends here, while the knobs exist, not in the band slider's destructor.
    lowFrequencyKnob->onEndHeldEdit = nullptr;
    CRVParameterBase::endHeldDragAndDetach (*bandSlider);
    endGestures();

    dismissSlopeMenu();
}

//==============================================================================
void CRVParameterDoubleSlider::syncBandToKnobs()
{
    // Both thumbs are set together from both knobs: setting one thumb alone clamps it against
    // the other's old value, so a change that crosses the old values (preset load, host,
    // randomisation) would leave the band showing the wrong thumbs. A low-cut above the high-cut
    // is the host's to set and stays as it is; only its thumb, which cannot pass the right one,
    // stops there.
    const auto low = lowFrequencyKnob->slider->getValue();
    const auto high = highFrequencyKnob->slider->getValue();
    bandSlider->setMinAndMaxValues (juce::jmin (low, high), high, juce::sendNotificationAsync);
    syncedLowThumb = bandSlider->getMinValue();
    syncedHighThumb = bandSlider->getMaxValue();
}

void CRVParameterDoubleSlider::copyThumbsToKnobs()
{
    if (bandSlider->getThumbBeingDragged() < 1)
        return;

    // Only a thumb that the drag itself moved is written: one still where the knobs put it may
    // stand for a low-cut above the high-cut, which it cannot show. Both are read before either
    // knob is written, which sets the band from both knobs again.
    const auto low = bandSlider->getMinValue();
    const auto high = bandSlider->getMaxValue();
    const auto lowMoved = low != syncedLowThumb, highMoved = high != syncedHighThumb;

    if (lowMoved)
        writeKnob (*lowFrequencyKnob, lowEdit, low);

    if (highMoved)
        writeKnob (*highFrequencyKnob, highEdit, high);
}

void CRVParameterDoubleSlider::writeKnob (CRVParameterSlider& knob, SideEdit& side, double value)
{
    // The parameter follows its thumb wherever it differs, so it always ends where the thumb is.
    if (! CRVParameterSlider::differsByAStep (value, knob.slider->getValue(), indexOf (knob)))
        return;

    // One host gesture per parameter and band edit, from its first change to the end of the edit.
    if (! std::exchange (side.gestureOpen, true))
        parameterOf (knob).beginChangeGesture();

    side.written = true;
    knob.slider->setValue (value, juce::sendNotificationSync);
}

void CRVParameterDoubleSlider::endGestures()
{
    if (std::exchange (lowEdit.gestureOpen, false))
        parameterOf (*lowFrequencyKnob).endChangeGesture();

    if (std::exchange (highEdit.gestureOpen, false))
        parameterOf (*highFrequencyKnob).endChangeGesture();
}

juce::RangedAudioParameter& CRVParameterDoubleSlider::parameterOf (const CRVParameterSlider& knob) const
{
    auto* parameter = processor->parameterState.getParameter (CRVParameterID[indexOf (knob)]);
    jassert (parameter != nullptr);
    return *parameter;
}

bool CRVParameterDoubleSlider::isOnBandSlider (const juce::MouseEvent& e) const
{
    // Where the pointer really is: the labels, and a label's open editor, lie beside the band slider.
    return bandSlider->getBounds().toFloat().contains (getLocalPoint (e.eventComponent, e.position));
}

bool CRVParameterDoubleSlider::isInsideLabelEditor (const juce::MouseEvent& e) const
{
    for (auto* label : { lowLabel, highLabel })
        if (auto* editor = label->getCurrentTextEditor())
            if (e.eventComponent == editor || editor->isParentOf (e.eventComponent))
                return true;

    return false;
}

void CRVParameterDoubleSlider::labelEditorClosedWithoutValue (CRVLabel& label)
{
    // The cut-off may have moved while the editor was open, and the value updates skipped the label.
    const auto isLow = &label == lowLabel;

    if (! isHovered())
        isLow ? setIntMinLabelText() : setIntMaxLabelText();
    else
        label.setLabelToValue ((isLow ? lowFrequencyKnob : highFrequencyKnob)->slider->getValue());
}

void CRVParameterDoubleSlider::showValueOnLabels()
{
    // What the parameters hold, which a thumb cannot always show. A label whose editor is open
    // keeps what is being typed.
    if (! lowLabel->isBeingEdited())
        lowLabel->setLabelToValue (lowFrequencyKnob->slider->getValue());

    if (! highLabel->isBeingEdited())
        highLabel->setLabelToValue (highFrequencyKnob->slider->getValue());
}

void CRVParameterDoubleSlider::showRestTextsOnLabels()
{
    if (! lowLabel->isBeingEdited())
        setIntMinLabelText();

    if (! highLabel->isBeingEdited())
        setIntMaxLabelText();
}

void CRVParameterDoubleSlider::setLabelFonts (bool italic)
{
    const auto height = (float) labelFontSize;
    lowLabel->setFont ((italic ? lowFrequencyKnob->italicFont : lowFrequencyKnob->regularFont).withHeight (height));
    highLabel->setFont ((italic ? highFrequencyKnob->italicFont : highFrequencyKnob->regularFont).withHeight (height));
}

//==============================================================================
juce::String CRVParameterDoubleSlider::slopeText (int slopeIndex, double value)
{
    auto entries = CRVParameterChoices[juce::jlimit (0, CRVNumParameterRows - 1, slopeIndex)];
    entries.removeEmptyStrings (true);

    const auto position = (int) value;
    return juce::isPositiveAndBelow (position, entries.size()) ? entries[position] : juce::String();
}

void CRVParameterDoubleSlider::setIntMinLabelText()
{
    lowLabel->hideEditor (true);

    const auto row = indexOf (*lowSlopeKnob);
    lowLabel->setText (CRVParameterTitle[row].toUpperCase() + " (" + slopeText (row, lowSlopeKnob->slider->getValue()) + ")",
                       juce::dontSendNotification);
    lowLabel->setFont (lowFrequencyKnob->regularFont.withHeight ((float) labelFontSize));
}

void CRVParameterDoubleSlider::setIntMaxLabelText()
{
    highLabel->hideEditor (true);

    const auto row = indexOf (*highSlopeKnob);
    highLabel->setText ("(" + slopeText (row, highSlopeKnob->slider->getValue()) + ") " + CRVParameterTitle[row].toUpperCase(),
                        juce::dontSendNotification);
    highLabel->setFont (highFrequencyKnob->regularFont.withHeight ((float) labelFontSize));
}

//==============================================================================
void CRVParameterDoubleSlider::startCallback()
{
    // The parameters' values, which differ from the thumbs where a low-cut above the high-cut
    // holds the left thumb at the right one.
    lowStartValue = (float) lowFrequencyKnob->slider->getValue();
    highStartValue = (float) highFrequencyKnob->slider->getValue();
    lowEdit.written = highEdit.written = false;
    setLabelFonts (true);
    processor->beginUndoTransaction();
}

void CRVParameterDoubleSlider::endCallback()
{
    lowFrequencyKnob->updateSavedState();
    endGestures();

    lowEndValue = (float) lowFrequencyKnob->slider->getValue();
    highEndValue = (float) highFrequencyKnob->slider->getValue();

    // A side that the edit wrote is named even where it came back to its start value.
    const auto lowChanged = std::exchange (lowEdit.written, false) || hasMoved (lowEndValue, lowStartValue, *lowFrequencyKnob);
    const auto highChanged = std::exchange (highEdit.written, false) || hasMoved (highEndValue, highStartValue, *highFrequencyKnob);

    juce::String name;

    if (lowChanged && highChanged)
        name = sideName (*lowFrequencyKnob, lowStartValue, lowEndValue) + " and "
             + sideName (*highFrequencyKnob, highStartValue, highEndValue);
    else if (lowChanged)
        name = sideName (*lowFrequencyKnob, lowStartValue, lowEndValue);
    else if (highChanged)
        name = sideName (*highFrequencyKnob, highStartValue, highEndValue);

    // An edit that moved nothing recorded nothing: there is no step to name or to offer for undo.
    if (name.isNotEmpty())
        CRVParameterBase::nameUndoTransaction (processor, name);

    setLabelFonts (false);
}

//==============================================================================
juce::PopupMenu CRVParameterDoubleSlider::createSlopeMenu (CRVParameterSlider* slopeKnob) const
{
    juce::PopupMenu menu;

    // The control's own look-and-feel: its parent's while it has one, the default otherwise.
    menu.setLookAndFeel (&getLookAndFeel());

    const auto current = (int) slopeKnob->slider->getValue();
    int k = 0;

    for (const auto& entry : CRVParameterChoices[indexOf (*slopeKnob)])
    {
        if (entry.trim().isEmpty())
        {
            menu.addSeparator();
            continue;
        }

        menu.addItem (k + 1, entry, k != current, k == current);
        ++k;
    }

    return menu;
}

void CRVParameterDoubleSlider::launchPopup (CRVParameterSlider* slopeKnob)
{
    auto menu = createSlopeMenu (slopeKnob);
    menuOrder = (int) slopeKnob->slider->getValue();
    showSlopeMenu (menu, slopeKnob);
}

void CRVParameterDoubleSlider::showSlopeMenu (juce::PopupMenu menu, CRVParameterSlider* slopeKnob)
{
    slopeMenuShowing = true;
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (popupCallback, this, slopeKnob));
}

void CRVParameterDoubleSlider::popupCallback (int result, CRVParameterDoubleSlider* band, CRVParameterSlider* slopeKnob)
{
    if (band == nullptr)
        return;

    band->slopeMenuShowing = false;

    if (slopeKnob == nullptr || result <= 0 || (int) slopeKnob->slider->getValue() == result - 1)
        return;

    // The pick is one host gesture. It is set synchronously, so that the order-change step knows
    // this change is the user's pick.
    auto& parameter = band->parameterOf (*slopeKnob);
    parameter.beginChangeGesture();
    {
        const juce::ScopedValueSetter<bool> pick (band->applyingMenuChoice, true);
        slopeKnob->slider->setValue (result - 1, juce::sendNotificationSync);
    }
    parameter.endChangeGesture();
}

void CRVParameterDoubleSlider::dismissSlopeMenu()
{
    // An open menu would outlive the band and the look-and-feel it draws with.
    if (std::exchange (slopeMenuShowing, false))
        juce::PopupMenu::dismissAllActiveMenus();
}

void CRVParameterDoubleSlider::lookAndFeelChanged()
{
    dismissSlopeMenu();
}

void CRVParameterDoubleSlider::endIntCallback (CRVParameterSlider* slopeKnob)
{
    newOrder = (int) slopeKnob->slider->getValue();

    // A slope change that came from elsewhere (host, preset load, New, undo, redo) belongs to
    // its caller's step: it begins no transaction, marks nothing and renames nothing.
    if (applyingMenuChoice)
    {
        // The pick's own change already waits in the parameter state, so this begins the step
        // without flushing; the naming below records the change into it.
        if (auto* undo = processor->parameterState.undoManager)
            undo->beginNewTransaction();

        if (newOrder != menuOrder)
        {
            slopeKnob->updateSavedState();

            const auto row = indexOf (*slopeKnob);
            const auto name = juce::String ("'<TITLE>: <VALUE><SUFFIX>'")
                                  .replaceFirstOccurrenceOf ("<TITLE>", slopeKnob->getTitle())
                                  .replaceFirstOccurrenceOf ("<VALUE>", slopeText (row, menuOrder) + " --> " + slopeText (row, newOrder))
                                  .replaceFirstOccurrenceOf ("<SUFFIX>", juce::String());

            CRVParameterBase::nameUndoTransaction (processor, name);
        }
    }

    setLabelFonts (false);
}

//==============================================================================
void CRVParameterDoubleSlider::mouseEnter (const juce::MouseEvent& e)
{
    // The knobs' own hover handling would put their bare titles on the labels this control
    // shows: only their help text is taken.
    lowFrequencyKnob->CRVParameterBase::mouseEnter (e);
    highFrequencyKnob->CRVParameterBase::mouseEnter (e);
    showValueOnLabels();
}

void CRVParameterDoubleSlider::mouseExit (const juce::MouseEvent& e)
{
    lowFrequencyKnob->CRVParameterBase::mouseExit (e);
    highFrequencyKnob->CRVParameterBase::mouseExit (e);

    if (! isStillHoveredAfterExit (e))
        showRestTextsOnLabels();
}

bool CRVParameterDoubleSlider::isStillHoveredAfterExit (const juce::MouseEvent& e) const
{
    // A move from one part of the band to another hands the pointer to the next part before the
    // exit arrives. An exit while the part is still the one under the pointer is one the framework
    // sends as a menu or dialog takes the pointer, although the pointer may still lie over the
    // band (a menu opened to the left of it): the band has lost the pointer until an enter comes.
    return e.source.getComponentUnderMouse() != e.eventComponent && isPointerOver();
}

void CRVParameterDoubleSlider::mouseDown (const juce::MouseEvent& e)
{
    // Clicks inside an open label editor are the editor's own: a right click there opens its
    // Cut/Copy/Paste menu, not a slope menu that would throw away what is being typed.
    if (isInsideLabelEditor (e))
        return;

    if (e.mods.isPopupMenu())
    {
        const auto position = e.getScreenPosition();

        if (lowLabel->getScreenBounds().contains (position))
            launchPopup (lowSlopeKnob.get());
        else if (highLabel->getScreenBounds().contains (position))
            launchPopup (highSlopeKnob.get());

        return;
    }

    if (isOnBandSlider (e))
    {
        copyThumbsToKnobs();
        showValueOnLabels();
    }
}

void CRVParameterDoubleSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isInsideLabelEditor (e))
        return;

    copyThumbsToKnobs();
    lowFrequencyKnob->mouseDrag (e);
    highFrequencyKnob->mouseDrag (e);
}

void CRVParameterDoubleSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isInsideLabelEditor (e))
        return;

    startCallback();

    const auto position = e.getScreenPosition();

    if (lowLabel->getScreenBounds().contains (position))
    {
        lowLabel->mouseDoubleClick (e);
    }
    else if (highLabel->getScreenBounds().contains (position))
    {
        highLabel->mouseDoubleClick (e);
    }
    else
    {
        writeKnob (*lowFrequencyKnob, lowEdit, lowFrequencyKnob->slider->getDoubleClickReturnValue());
        writeKnob (*highFrequencyKnob, highEdit, highFrequencyKnob->slider->getDoubleClickReturnValue());
        showValueOnLabels();
    }

    endCallback();
}

void CRVParameterDoubleSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    labelFontSize = (int) ((float) (juce::jmin (w, h) / 6) * 1.5f);

    setLabelFonts (false);
    lowLabel->setJustificationType (juce::Justification::centredLeft);
    highLabel->setJustificationType (juce::Justification::centredRight);

    const auto labelHeight = juce::jmin (h, labelFontSize);
    lowLabel->setBounds (0, 0, w / 2, labelHeight);
    highLabel->setBounds (w / 2, 0, w - w / 2, labelHeight);
    bandSlider->setBounds (0, labelHeight, w, h - labelHeight);
}

bool CRVParameterDoubleSlider::isHovered() const
{
    // An open slope menu has the pointer, wherever the pointer lies.
    return ! slopeMenuShowing && isPointerOver();
}

bool CRVParameterDoubleSlider::isPointerOver() const
{
    return isMouseOver (true);
}
