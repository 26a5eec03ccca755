/*
 * Writes PNGs into a snapshots folder beside the test executable, paints components onto
 * transparent ARGB images, and compares or blends colours channel by channel.
 */
#include "SnapshotSupport.h"

#include <cstdlib>

namespace snapshot
{
juce::File getSnapshotFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("snapshots");
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    // An invalid image returns an empty File before the folder is created.
    if (! image.isValid())
        return {};

    auto folder = getSnapshotFolder();
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    // Deleted first because FileOutputStream would append to an older file.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    // Failing to open or to encode returns an empty File; a partly written file is not removed.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};

    return file;
}

juce::Image render (juce::Component& component)
{
    // Paint into an image of our own: createComponentSnapshot refuses empty components, and a
    // test may want the transparent background untouched.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    // A zero width or height becomes 1, so an empty component yields a cleared 1 by 1 image that
    // stays transparent where nothing is painted.
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // With the default tolerance of 2, a red of 100 against 102 passes and against 103 fails, and
    // the same holds for each channel.
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

juce::Colour over (juce::Colour c, juce::Colour background)
{
    // overlaidWith draws c on top of background, so c's alpha sets how much of the background
    // shows through.
    return background.overlaidWith (c);
}
} // namespace snapshot
