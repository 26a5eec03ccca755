#include "controls/CRVParameterBase.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"
#include "resources/CRVFonts.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"

CRVParameterBase::CRVParameterBase (CRVHissGardenAudioProcessor* p, int parameterIndex)
    : regularFont (CRVFonts::createRegularFont()),
      italicFont (CRVFonts::createItalicFont()),
      processor (p)
{
    jassert (processor != nullptr && juce::isPositiveAndBelow (parameterIndex, CRVNumParameterRows));

    setComponentID (CRVParameterID[parameterIndex]);
    setName (CRVParameterLabel[parameterIndex]);
    setTitle (CRVParameterTitle[parameterIndex]);
    setDescription (CRVParameterDescription[parameterIndex]);
    setHelpText (CRVParameterTooltip[parameterIndex]);

    const auto& unit = CRVParameterSuffix[parameterIndex];
    getProperties().set (INDEX_PROPERTY, parameterIndex);
    getProperties().set (SIGNED_PROPERTY, false);
    getProperties().set (SUFFIX_PROPERTY, unit.isEmpty() ? juce::String() : " " + unit);

    // The control hears the mouse events of all its children too, so hovering the knob's slider
    // or label shows the help text.
    addMouseListener (this, true);

    processor->controllerManager->parameterControls.add (this);
}

CRVParameterBase::~CRVParameterBase()
{
    processor->controllerManager->parameterControls.removeAllInstancesOf (this);
}

void CRVParameterBase::mouseEnter (const juce::MouseEvent&)
{
    if (auto* helpLabel = processor->controllerManager->helpLabel)
        helpLabel->setText (getHelpText(), juce::dontSendNotification);

    repaint();
}

void CRVParameterBase::mouseExit (const juce::MouseEvent&)
{
    if (auto* helpLabel = processor->controllerManager->helpLabel)
        helpLabel->setText ({}, juce::dontSendNotification);

    repaint();
}

bool CRVParameterBase::isPointerOver() const
{
    return isMouseOver (true);
}

void CRVParameterBase::updateSavedState()
{
    processor->markPresetModified();
}

void CRVParameterBase::setUndoDescription (juce::String valueText)
{
    const auto name = juce::String ("'<TITLE>: <VALUE><SUFFIX>'")
                          .replaceFirstOccurrenceOf ("<TITLE>", getTitle())
                          .replaceFirstOccurrenceOf ("<VALUE>", valueText)
                          .replaceFirstOccurrenceOf ("<SUFFIX>", getProperties()[SUFFIX_PROPERTY].toString());

    nameUndoTransaction (processor, name);
}

void CRVParameterBase::nameUndoTransaction (CRVHissGardenAudioProcessor* p, const juce::String& name)
{
    // The edit's last changes may still wait in the parameter state: they go into this step now,
    // so that neither the next command nor the next control's gesture takes them.
    p->flushParameterChanges();

    // An edit that recorded nothing made no step: a name would give UNDO the text of a step that
    // does not exist and take REDO away while it still works.
    if (p->undoManager.getNumActionsInCurrentTransaction() == 0)
        return;

    p->nameUndoTransaction (name);
}

bool CRVParameterBase::endHeldDrag (juce::Slider& slider)
{
    if (slider.getThumbBeingDragged() < 0)
        return false;

    // The framework's release ends the drag whatever the event says; it also shows a pointer
    // that a velocity drag had hidden.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto position = slider.getLocalPoint (nullptr, source.getScreenPosition());
    const auto now = juce::Time::getCurrentTime();

    slider.mouseUp (juce::MouseEvent (source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                      juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                      &slider, &slider, now, position, now, 1, true));
    return true;
}

void CRVParameterBase::endHeldDragAndDetach (juce::Slider& slider)
{
    endHeldDrag (slider);
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
}
