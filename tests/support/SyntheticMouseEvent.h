#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event at the centre of a component, for calling hover handlers directly in tests that
    run without a display or a real pointer. */
inline juce::MouseEvent syntheticMouseEventFor (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 0, false);
}
