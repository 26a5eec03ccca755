/*
 * Tests the plugin panel's background and the layout of its sections. Covered are the noise
 * texture that makeNoiseTexture builds from a seeded random sequence, the panel keeping a texture
 * that matches its size, and the radial gradient beneath it. It also checks how the master column
 * width and section layout follow the panel size. Helpers compare images byte for byte and check
 * colours against the range the texture can darken them to. Panels are built around a real
 * processor and painted either whole or through paint alone.
 */
#include "controls/CRVEditorTables.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVSectionHeader.h"
#include "panels/CRVSectionPanel.h"
#include "panels/MainSection.h"
#include "panels/MasterSection.h"
#include "processor/PluginProcessor.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    // Images of a different size or format never match. Rows are compared only over width times
    // pixel stride, so any padding at the end of a row is ignored.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;

    return true;
}

/** The panel's own painting (gradient and texture), without its children. */
juce::Image paintPanelOnly (CRVPluginPanel& panel)
{
    // At least 1 x 1, so a panel of zero width or height can still be painted.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, panel.getWidth()), juce::jmax (1, panel.getHeight()), true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

bool channelsWithin (juce::Colour c, juce::Colour low, juce::Colour high)
{
    return c.getRed() >= low.getRed() && c.getRed() <= high.getRed()
        && c.getGreen() >= low.getGreen() && c.getGreen() <= high.getGreen()
        && c.getBlue() >= low.getBlue() && c.getBlue() <= high.getBlue();
}

/** The range a colour can take under the texture (black at alpha 0.02 to 0.05), with rounding slack. */
void expectUnderTexture (juce::Colour actual, juce::Colour base)
{
    // Black at alpha 0.05 darkens the most and at 0.02 the least. A slack of two per channel,
    // clamped to 0 to 255, covers rounding.
    const auto darkest = base.overlaidWith (juce::Colours::black.withAlpha (0.05f));
    const auto lightest = base.overlaidWith (juce::Colours::black.withAlpha (0.02f));
    const auto slack = [] (juce::Colour c, int d)
    {
        return juce::Colour ((juce::uint8) juce::jlimit (0, 255, c.getRed() + d),
                             (juce::uint8) juce::jlimit (0, 255, c.getGreen() + d),
                             (juce::uint8) juce::jlimit (0, 255, c.getBlue() + d));
    };

    EXPECT_TRUE (channelsWithin (actual, slack (darkest, -2), slack (lightest, 2)))
        << actual.toDisplayString (false) << " not within texture range of " << base.toDisplayString (false);
}
} // namespace

TEST (NoiseTexture, IsFixedBySizeAndStaysFaint)
{
    // Two builds at one size must match byte for byte, while a different shape rescaled to the
    // same size must not, so the pattern depends on the size.
    const auto first = CRVPluginPanel::makeNoiseTexture (64, 40);
    const auto second = CRVPluginPanel::makeNoiseTexture (64, 40);

    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE (sameBytes (first, second));
    EXPECT_FALSE (sameBytes (first, CRVPluginPanel::makeNoiseTexture (40, 64).rescaled (64, 40)));

    int lowest = 255, highest = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            const auto pixel = first.getPixelAt (x, y);
            // Every texel is pure black, and only alpha carries the noise.
            EXPECT_EQ (pixel.getRed() + pixel.getGreen() + pixel.getBlue(), 0);
            lowest = juce::jmin (lowest, (int) pixel.getAlpha());
            highest = juce::jmax (highest, (int) pixel.getAlpha());
        }

    // 0.02 and 0.05 of 255 are 5.1 and 12.75, hence alpha between 5 and 13.
    EXPECT_GE (lowest, 5);
    EXPECT_LE (highest, 13);
    EXPECT_GT (highest - lowest, 5) << "the texture varies";

    // Seeded with 42 and drawn column by column: pixel (0, 1) takes the second draw.
    juce::Random random;
    random.setSeed (42);
    const auto firstDraw = random.nextFloat();
    const auto secondDraw = random.nextFloat();
    // Alpha comes from draw * 0.03 + 0.02, a value in the range 0.02 to 0.05.
    EXPECT_EQ (first.getPixelAt (0, 0).getAlpha(), juce::Colours::black.withAlpha (firstDraw * 0.03f + 0.02f).getAlpha());
    EXPECT_EQ (first.getPixelAt (0, 1).getAlpha(), juce::Colours::black.withAlpha (secondDraw * 0.03f + 0.02f).getAlpha());
}

TEST (NoiseTexture, EmptySizesMakeNoImage)
{
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (0, 100), juce::Point<int> (100, 0) })
        EXPECT_FALSE (CRVPluginPanel::makeNoiseTexture (size.x, size.y).isValid());
}

TEST (PluginPanel, TextureFollowsThePanelSizeAndReturnsWithIt)
{
    CRVHissGardenAudioProcessor processor;
    CRVPluginPanel panel (&processor);

    panel.setSize (120, 80);
    // A copy keeps the first texture after the panel resizes and replaces it.
    const auto original = panel.getNoiseImage().createCopy();
    EXPECT_EQ (original.getBounds(), panel.getLocalBounds());

    panel.setSize (60, 45);
    EXPECT_EQ (panel.getNoiseImage().getBounds(), panel.getLocalBounds());

    panel.setSize (120, 80);
    // Back at 120 x 80 the texture matches the first one byte for byte, so it depends only on the
    // size.
    EXPECT_TRUE (sameBytes (panel.getNoiseImage(), original));

    // A zero-size body keeps no texture and paints without one.
    panel.setSize (0, 80);
    EXPECT_FALSE (panel.getNoiseImage().isValid());
    panel.setSize (120, 0);
    EXPECT_FALSE (panel.getNoiseImage().isValid());
    // Only checks that painting completes.
    paintPanelOnly (panel);
}

TEST (PluginPanel, RadialGradientFromTheCentreUnderTheTexture)
{
    CRVHissGardenAudioProcessor processor;
    CRVPluginPanel panel (&processor);
    panel.setSize (500, 273);

    const auto image = paintPanelOnly (panel);

    // The centre of a 500 x 273 panel shows PRIMARY_COLOUR under the texture.
    expectUnderTexture (image.getPixelAt (250, 136), PRIMARY_COLOUR);

    // Corners lie about 76 % of the way to BACKGROUND_GRAD: the gradient never reaches it.
    const auto centre = juce::Point<float> (250.0f, 136.5f);
    // The gradient's radius is the distance to (-100, 0), about 375.7. Corner (0, 0) is about
    // 284.8 away, which gives 0.758.
    const auto radius = centre.getDistanceFrom ({ -100.0f, 0.0f });
    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (499, 272), juce::Point<int> (0, 272) })
    {
        const auto proportion = centre.getDistanceFrom (corner.toFloat()) / radius;
        EXPECT_NEAR (proportion, 0.76f, 0.02f);
        expectUnderTexture (image.getPixelAt (corner.x, corner.y), PRIMARY_COLOUR.interpolatedWith (BACKGROUND_GRAD, proportion));
    }
}

TEST (PluginPanel, MasterColumnWidth)
{
    struct Case { int w, h, master; };
    // The values track the height: 141/273, 200/387 and 110/213 are each about 0.52. At 100 wide
    // the result is capped at the width.
    const Case cases[] = {
        { 500, 273, 141 },   // default editor
        { 734, 387, 200 },   // largest editor
        { 421, 213, 110 },   // smallest editor
        { 100, 273, 100 },   // narrower than its own formula: MAIN gets nothing
        { 0, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVPluginPanel::masterColumnWidth (c.w, c.h), c.master) << c.w << "x" << c.h;

    CRVHissGardenAudioProcessor processor;
    CRVPluginPanel panel (&processor);
    // At 100 x 273 the master column takes all 100 pixels, so the main section gets width 0 and
    // the section panel fills the panel.
    panel.setSize (100, 273);
    EXPECT_EQ (panel.getMainSection().getWidth(), 0);
    EXPECT_EQ (panel.getSectionPanel().getBounds(), juce::Rectangle<int> (0, 0, 100, 273));
}

TEST (PluginPanel, BuildsWithoutAParentAndLaysOutOnceParented)
{
    CRVHissGardenAudioProcessor processor;
    CRVPluginPanel panel (&processor);

    // Sized in its constructor with no parent (and no display here): the sections wait.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 250));
    // The tone knob has empty bounds until the panel has a parent.
    EXPECT_TRUE (panel.getMainSection().getToneKnob().getBounds().isEmpty());
    EXPECT_EQ (panel.getMasterSection().getParentComponent(), &panel.getSectionPanel());
    snapshot::render (panel);   // paints with children of zero size

    // Parented at the very size it already had: the sections still lay out.
    juce::Component mainPanel;
    mainPanel.setSize (500, 250);
    // Adding the panel to a parent of the same size must still trigger layout, although the
    // panel's size does not change.
    mainPanel.addAndMakeVisible (panel);

    EXPECT_FALSE (panel.getMainSection().getToneKnob().getBounds().isEmpty());
    // The header height is a ninth of 250 by integer division, which is 27.
    EXPECT_EQ (panel.getSectionPanel().getHeader().getHeight(), 250 / 9);
    EXPECT_FALSE (panel.getMasterSection().getEnvelopeBox().isEmpty());

    // Removes the panel before the local parent is destroyed.
    mainPanel.removeChildComponent (&panel);
}
