/*
 * Checks the layout maths and painting shared by the main panel and the panel base. computeLayout
 * splits a size into header, body and footer strips, getBevelBounds places the bevel rectangle,
 * and rendering a small test panel shows that the bevel is drawn faint and only along its outline.
 * The geometry tests call static functions without building a component. The paint tests build a
 * TestPanel, size it and read alpha values from the snapshot image.
 */
#include "panels/CRVMainPanel.h"
#include "panels/CRVPanelBase.h"

#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

TEST (MainPanelLayout, SizesToStrips)
{
    // Expected strips for each size. The footer keeps 20 pixels while the height allows it, and
    // the header and body share the rest: 346 = 53 + 273 + 20, and 326 = 50 + 256 + 20.
    struct Case { int w, h; juce::Rectangle<int> header, body, footer; };

    // Below 20 pixels of height the footer takes whatever the header leaves. At 10 high the header
    // keeps 1 and the footer 9, and at 6 high the footer takes all 6.
    const Case cases[] = {
        { 500, 346, { 0, 0, 500, 53 }, { 0, 53, 500, 273 }, { 0, 326, 500, 20 } },  // default size
        { 734, 480, { 0, 0, 734, 73 }, { 0, 73, 734, 387 }, { 0, 460, 734, 20 } },  // largest
        { 421, 275, { 0, 0, 421, 42 }, { 0, 42, 421, 213 }, { 0, 255, 421, 20 } },  // smallest
        { 500, 326, { 0, 0, 500, 50 }, { 0, 50, 500, 256 }, { 0, 306, 500, 20 } },  // nominal
        { 10, 10, { 0, 0, 10, 1 }, { 0, 1, 10, 0 }, { 0, 1, 10, 9 } },             // lower than 20: no body
        { 500, 26, { 0, 0, 500, 4 }, { 0, 4, 500, 2 }, { 0, 6, 500, 20 } },
        { 500, 6, { 0, 0, 500, 0 }, { 0, 0, 500, 0 }, { 0, 0, 500, 6 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = CRVMainPanel::computeLayout (c.w, c.h);
        // Labels every failure with the size under test, since one loop covers all cases.
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));

        EXPECT_EQ (layout.header, c.header) << layout.header.toString();
        EXPECT_EQ (layout.body, c.body) << layout.body.toString();
        EXPECT_EQ (layout.footer, c.footer) << layout.footer.toString();

        // The strips always tile the panel.
        EXPECT_EQ (layout.header.getHeight() + layout.body.getHeight() + layout.footer.getHeight(), c.h);
        EXPECT_EQ (layout.body.getY(), layout.header.getBottom());
        EXPECT_EQ (layout.footer.getY(), layout.body.getBottom());
    }
}

namespace
{
// Exposes the protected boldFont for the font test. The base is built with a null argument.
struct TestPanel : public CRVPanelBase
{
    TestPanel() : CRVPanelBase (nullptr) {}
    using CRVPanelBase::boldFont;
};
} // namespace

TEST (PanelBase, BevelRectangle)
{
    struct Case { int w, h; juce::Rectangle<int> bevel; };

    // The cases fit an inset of one pixel at the top and left and a size three pixels smaller. 500
    // x 346 gives 497 x 343, and 4 x 4 leaves a 1 x 1 rectangle.
    const Case cases[] = {
        { 500, 346, { 1, 1, 497, 343 } },
        { 20, 12, { 1, 1, 17, 9 } },
        { 4, 4, { 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CRVPanelBase::getBevelBounds (c.w, c.h), c.bevel) << c.w << "x" << c.h;

    // The bevel colour is white at alpha 0x26, which is the ceiling for the alpha of any bevel
    // pixel checked below.
    EXPECT_EQ (CRVPanelBase::getBevelColour().getARGB(), 0x26FFFFFFu);
}

TEST (PanelBase, PaintsAFaintBevelInsideTheEdge)
{
    TestPanel panel;
    panel.setSize (20, 12);
    const auto image = snapshot::render (panel);

    // Top-left and bottom-right edges of the rectangle (1, 1, 17, 9), nothing outside or inside.
    for (auto p : { juce::Point<int> (1, 5), juce::Point<int> (9, 1), juce::Point<int> (17, 5), juce::Point<int> (9, 9) })
    {
        EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
        EXPECT_LE (image.getPixelAt (p.x, p.y).getAlpha(), 0x26) << p.toString();
    }

    // One pixel beyond each edge and one in the middle must stay fully transparent, so the bevel
    // is an outline, not a fill.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (5, 5), juce::Point<int> (18, 5), juce::Point<int> (19, 11), juce::Point<int> (9, 10) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
}

TEST (PanelBase, PanelsOfThreePixelsOrLessDrawNoBevel)
{
    // Every size here has a side of 3 or less. With a rectangle three pixels smaller than the
    // panel, that side would be empty, so every pixel must stay clear.
    for (auto [w, h] : { std::pair { 3, 3 }, { 3, 50 }, { 50, 3 }, { 2, 2 }, { 1, 1 }, { 0, 0 }, { 0, 40 } })
    {
        TestPanel panel;
        panel.setSize (w, h);
        const auto image = snapshot::render (panel);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << w << "x" << h;
    }
}

TEST (PanelBase, BoldFontIsTheEmbeddedBoldFace)
{
    TestPanel panel;
    auto typeface = panel.boldFont.getTypefacePtr();

    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Linux Biolinum O");
    EXPECT_TRUE (panel.boldFont.isBold());
    // The bold face keeps the default font height. A word wider than 20 pixels shows that glyphs
    // are really drawn from the typeface.
    EXPECT_FLOAT_EQ (panel.boldFont.getHeight(), juce::Font().getHeight());
    EXPECT_GT (panel.boldFont.getStringWidthFloat ("MASTER"), 20.0f);
}
