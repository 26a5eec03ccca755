/*
 * Paints a component into an image, saves an image as a PNG under snapshots in the working
 * directory, and finds the bounds of the pixels above an alpha threshold.
 */
#include "support/PngSnapshot.h"

namespace testsupport
{
juce::Image renderComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::File writePngSnapshot (const juce::Image& image, const juce::String& name)
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots");
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    // The old file is deleted first, because FileOutputStream appends to a file that already
    // exists.
    file.deleteFile();

    juce::FileOutputStream out (file);
    // If the file cannot be opened, the path is still returned, with no image written to it.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);

    return file;
}

juce::Rectangle<int> opaqueBounds (const juce::Image& image, juce::uint8 alphaThreshold)
{
    // The bounds start inverted so that the first pixel over the threshold sets all four; right
    // stays -1 if no pixel does.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};

    // Opaque pixels at x 2 to 4 on row 1 alone give left 2, top 1, width 3, height 1.
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace testsupport
