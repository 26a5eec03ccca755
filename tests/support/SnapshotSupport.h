#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace snapshot
{
/** The folder for test pictures: "snapshots" beside the test program (inside the build folder). */
juce::File getSnapshotFolder();

/** Writes the image as <name>.png into the snapshot folder and returns the file (empty on failure). */
juce::File writePng (const juce::Image& image, const juce::String& name);

/** Paints the component (and its children) into a new ARGB image of its size, on a transparent background. */
juce::Image render (juce::Component& component);

/** True when every channel of a and b (alpha included) differs by at most tolerance. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2);

/** c drawn with its own alpha over an opaque background colour. */
juce::Colour over (juce::Colour c, juce::Colour background);
} // namespace snapshot
