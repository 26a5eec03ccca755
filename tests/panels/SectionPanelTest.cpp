/*
 * Checks the section panel that puts a title header above a section component inside a plug-in
 * panel. The header's height follows the parent's height, and the section fills what is left below
 * it. Layout waits until the panel has a parent, and the section outlives the panel. The header's
 * title label is also checked for its text, font, colours and rendered pixels.
 */
#include "controls/CRVEditorTables.h"
#include "panels/CRVSectionHeader.h"
#include "panels/CRVSectionPanel.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

namespace
{
// A bare component whose only trait is the title that the panel's header is expected to show.
struct TitledSection : juce::Component
{
    TitledSection() { setTitle ("MASTER"); }
};
} // namespace

TEST (SectionPanel, HeaderHeightIsANinthOfThePluginPanel)
{
    struct Case
    {
        int parentHeight, w, h, headerHeight;
    };

    // Header heights are the parent's height over nine, in whole pixels: 273 / 9 = 30.3 gives 30
    // and 387 / 9 gives 43. A panel only 20 high gives all 20 to the header, and a 5-high parent
    // gives a header of 0.
    const Case cases[] = {
        { 273, 141, 273, 30 },   // the default editor
        { 387, 200, 387, 43 },   // 734 x 480
        { 273, 141, 20, 20 },    // a panel lower than the header would be
        { 5, 141, 5, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parentHeight);
        juce::Component pluginPanel;
        pluginPanel.setSize (500, c.parentHeight);

        TitledSection section;
        CRVSectionPanel panel (nullptr, &section);
        pluginPanel.addAndMakeVisible (panel);
        panel.setBounds (500 - c.w, 0, c.w, c.h);

        EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getHeader()), 0);
        EXPECT_EQ (panel.getHeader().getBounds(), juce::Rectangle<int> (0, 0, c.w, c.headerHeight));
        // The section keeps the panel's full width and starts right under the header, so a 20-high
        // panel leaves it 0 high.
        EXPECT_EQ (section.getBounds(), juce::Rectangle<int> (0, c.headerHeight, c.w, c.h - c.headerHeight));
        EXPECT_TRUE (section.isVisible());

        pluginPanel.removeChildComponent (&panel);
    }
}

TEST (SectionPanel, WaitsForAParentAndDoesNotOwnTheSection)
{
    auto section = std::make_unique<TitledSection>();
    juce::Component::SafePointer<juce::Component> watch (section.get());

    {
        // Without a parent there is no plug-in panel height to lay out from (and no display to ask).
        CRVSectionPanel panel (nullptr, section.get());
        panel.setSize (141, 273);
        EXPECT_TRUE (panel.getHeader().getBounds().isEmpty());

        juce::Component pluginPanel;
        pluginPanel.setSize (500, 273);
        pluginPanel.addAndMakeVisible (panel);
        EXPECT_EQ (panel.getHeader().getHeight(), 30) << "laid out once it is parented";

        pluginPanel.removeChildComponent (&panel);
        panel.removeChildComponent (section.get());
    }

    // Destroying the panel left the section alive.
    EXPECT_NE (watch.getComponent(), nullptr);
}

TEST (SectionHeader, ShowsTheTitleInBoldAtHalfItsHeight)
{
    CRVSectionHeader header (nullptr, "MASTER");
    header.setSize (141, 30);

    auto& label = header.getTitleLabel();
    EXPECT_EQ (label.getName(), "MASTERHeader");
    EXPECT_EQ (label.getText(), "MASTER");
    EXPECT_EQ (label.getBounds(), header.getLocalBounds());
    // The font height is half the header's: 30 gives 15, and 43 gives 21 rather than 21.5, so the
    // half is taken in whole pixels.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 15.0f);
    EXPECT_TRUE (label.getFont().isBold() || label.getFont().getTypefaceStyle().containsIgnoreCase ("bold"));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), SHADE_COLOUR);
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentWhite);
    EXPECT_EQ (label.findColour (juce::Label::outlineColourId), juce::Colours::transparentWhite);

    header.setSize (200, 43);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 21.0f);

    header.setSize (141, 30);
    const auto image = snapshot::render (header);
    snapshot::writePng (image, "section-header");
    // Column 3 shows the bar's fill in the secondary colour, while column 0 is in the shade
    // colour.
    EXPECT_EQ (image.getPixelAt (3, 15).getARGB(), SECONDARY_COLOUR.getARGB());
    EXPECT_EQ (image.getPixelAt (0, 15).getARGB(), SHADE_COLOUR.getARGB());

    // The text is drawn: dark pixels in the middle.
    bool hasDarkPixel = false;
    for (int y = 3; y < 27 && ! hasDarkPixel; ++y)
        for (int x = 30; x < 110 && ! hasDarkPixel; ++x)
            hasDarkPixel = image.getPixelAt (x, y).getBrightness() < 0.3f;
    EXPECT_TRUE (hasDarkPixel);
}
