/*
 * Checks the about page and the properties window that shows it. The page's layout is compared at
 * several sizes against a table of expected rectangles, and its texts, names, fonts and colours
 * are read back. The window tests create it off the desktop. They check its initial hidden state,
 * the size of the page under its title bar, and that closing only hides it. A component safe
 * pointer then shows that deleting the window deletes the page.
 */
#include "controls/CRVEditorTables.h"
#include "panels/CRVAboutPage.h"
#include "panels/CRVLogo.h"
#include "panels/CRVPropertiesWindow.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

TEST (AboutPage, LayoutFollowsThePageSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> logo, version, copyright;
    };

    const Case cases[] = {
        { 600, 400, { 220, 125, 160, 130 }, { 100, 240, 400, 40 }, { 0, 350, 600, 50 } },
        { 598, 372, { 220, 111, 158, 130 }, { 100, 226, 398, 40 }, { 0, 322, 598, 50 } },
        { 441, 400, { 220, 125, 1, 130 },   { 100, 240, 241, 40 }, { 0, 350, 441, 50 } },
        { 440, 400, { 220, 125, 0, 130 },   { 100, 240, 240, 40 }, { 0, 350, 440, 50 } },
        { 300, 400, { 220, 125, 0, 130 },   { 100, 240, 100, 40 }, { 0, 350, 300, 50 } },
    };

    for (const auto& c : cases)
    {
        CRVAboutPage page;
        page.setSize (c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));

        EXPECT_EQ (page.getLogo().getBounds(), c.logo);
        EXPECT_EQ (page.getVersionLabel().getBounds(), c.version);
        EXPECT_EQ (page.getCopyrightLabel().getBounds(), c.copyright);
        // The title label gets empty bounds at every size, though the next test finds it visible.
        EXPECT_TRUE (page.getTitleLabel().getBounds().isEmpty());
        // Checks the logo width rule directly, independent of the table.
        EXPECT_EQ (page.getLogo().getWidth(), juce::jmax (0, c.w - 440));
    }
}

TEST (AboutPage, TextsAndColours)
{
    CRVAboutPage page;

    EXPECT_EQ (page.getTitleLabel().getText(), "Corvane HissGarden");
    EXPECT_EQ (page.getVersionLabel().getText(), "v1.0.0");
    EXPECT_TRUE (page.getCopyrightLabel().getText().endsWith ("Corvane"));
    EXPECT_EQ (page.getTitleLabel().getName(), "title");
    EXPECT_EQ (page.getVersionLabel().getName(), "version");
    EXPECT_EQ (page.getCopyrightLabel().getName(), "copyright");
    EXPECT_FLOAT_EQ (page.getTitleLabel().getFont().getHeight(), 25.0f);
    EXPECT_TRUE (page.getTitleLabel().getFont().isBold());

    for (auto* label : { &page.getTitleLabel(), &page.getVersionLabel(), &page.getCopyrightLabel() })
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), SILKSCREEN_COLOUR);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (label->isVisible());
    }

    // The logo is drawn in the same colour as the labels.
    EXPECT_EQ (page.getLogo().getDrawable().getFill().colour, SILKSCREEN_COLOUR);
}

TEST (PropertiesWindow, StartsHiddenAt600x400AroundItsPage)
{
    // The last argument keeps the window off the desktop, so no real window opens during the test.
    CRVPropertiesWindow window ("About", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, false);

    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getName(), "About");
    EXPECT_EQ (window.getWidth(), 600);
    EXPECT_EQ (window.getHeight(), 400);
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getContentComponent(), &window.getAboutPage());

    // The page fills the area under the title bar.
    EXPECT_EQ (window.getAboutPage().getWidth(), 598);
    // The page is 2 pixels narrower and 28 pixels lower than the 600x400 window.
    EXPECT_EQ (window.getAboutPage().getHeight(), 372);
    // This matches the 598x372 row of the layout table above.
    EXPECT_EQ (window.getAboutPage().getLogo().getBounds(), juce::Rectangle<int> (220, 111, 158, 130));

    // Only writes an image for inspection; nothing is asserted on it.
    auto page = window.getAboutPage().createComponentSnapshot (window.getAboutPage().getLocalBounds());
    snapshot::writePng (page, "about-page");
}

TEST (PropertiesWindow, CloseButtonOnlyHidesAndTheWindowCanBeShownAgain)
{
    auto window = std::make_unique<CRVPropertiesWindow> ("About", juce::Colours::darkgrey,
                                                          juce::DocumentWindow::closeButton, false);
    // A SafePointer turns null when its component is deleted, which lets the test see whether the
    // page still exists.
    juce::Component::SafePointer<CRVAboutPage> page (&window->getAboutPage());

    window->setVisible (true);
    // The close handler is called directly; the page must survive it, since the window is only
    // hidden.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_NE (page.getComponent(), nullptr);

    window->setVisible (true);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContentComponent(), page.getComponent());

    // Deleting the window deletes its page exactly once.
    window.reset();
    EXPECT_EQ (page.getComponent(), nullptr);
}
