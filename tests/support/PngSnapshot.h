#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Paints the component (and its children) into an image, without a window or a display. */
juce::Image renderComponent (juce::Component& component);

/** Writes the image as "<name>.png" into the "snapshots" folder beside the running test
    (inside the build folder) and returns the file, for looking at by hand. */
juce::File writePngSnapshot (const juce::Image& image, const juce::String& name);

/** The smallest rectangle holding every pixel whose alpha exceeds the threshold. */
juce::Rectangle<int> opaqueBounds (const juce::Image& image, juce::uint8 alphaThreshold = 0);
} // namespace testsupport
