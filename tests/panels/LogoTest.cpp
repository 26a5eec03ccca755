/*
 * Checks the logo component's vector outline, how the outline is scaled into its bounds, its fill
 * colour, and the popup of links it offers. inkBounds measures what was actually painted in a
 * rendered snapshot. LauncherSpy installs a link launcher that records URLs instead of opening
 * them. clickOn builds a synthetic mouse event so that mouseDown can be called directly. The menu
 * test runs each item's action after the logo is destroyed, so the actions must hold their own
 * address rather than reach back into the component.
 */
#include "controls/CRVEditorTables.h"
#include "panels/CRVLogo.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** The smallest rectangle holding every pixel whose alpha exceeds the threshold. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::uint8 alphaThreshold)
{
    // Starts inverted, with left and top past the far edges and right and bottom at -1, so the
    // first inked pixel sets all four; if no pixel passes the threshold, right stays -1 and an
    // empty rectangle is returned.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // Right and bottom are inclusive pixel indices, hence the +1: ink only in column 3 gives a
    // width of 1.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

struct LauncherSpy
{
    // The lambda captures this, so the destructor installs an empty launcher to keep later
    // launches from writing into a destroyed spy; URLs are recorded in full string form, including
    // parameters.
    LauncherSpy()  { CRVLogo::setLinkLauncher ([this] (const juce::URL& url) { opened.push_back (url.toString (true)); }); }
    ~LauncherSpy() { CRVLogo::setLinkLauncher ({}); }

    std::vector<juce::String> opened;
};

juce::MouseEvent clickOn (juce::Component& target, juce::ModifierKeys mods)
{
    // Press at local (10, 10) with the down position equal to it and one click, so the logo sees a
    // plain press with no drag.
    const juce::Point<float> pos (10.0f, 10.0f);
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false };
}
} // namespace

TEST (Logo, OutlineHasTheLogoProportionsAndNonZeroWinding)
{
    CRVLogo logo;
    const auto& path = logo.getDrawable().getPath();

    EXPECT_TRUE (path.isUsingNonZeroWinding());
    const auto bounds = path.getBounds();
    ASSERT_GT (bounds.getHeight(), 0.0f);
    // The outline's width-to-height ratio must be within 0.03 of 2.56; the path bounds are the
    // source geometry, independent of component size.
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 2.56f, 0.03f);
}

TEST (Logo, DrawsScaledUniformlyAndCentredWithoutStretching)
{
    CRVLogo logo;
    logo.setBounds (0, 0, 160, 130);

    const auto image = snapshot::render (logo);
    snapshot::writePng (image, "logo-160x130");
    // A threshold of 127 counts only pixels more than half opaque, so antialiased edges do not
    // widen the measured box.
    const auto ink = inkBounds (image, 127);

    // Width-limited: the outline spans the whole width and keeps its aspect ratio.
    const auto pathBounds = logo.getDrawable().getPath().getBounds();
    // At a ratio near 2.56, a width of 160 needs only about 62 of height, well within 130, so
    // width is the limit; the expected height scales the path's own ratio to 160.
    const auto expectedHeight = 160.0f * pathBounds.getHeight() / pathBounds.getWidth();
    EXPECT_NEAR (ink.getWidth(), 160, 2);
    EXPECT_NEAR (ink.getHeight(), expectedHeight, 2.0f);
    EXPECT_NEAR (ink.getCentreY(), 65, 2);
    // In the centre column, row 2 lies above the ink, whose top is near 65 - 31 = 34, so any alpha
    // there would mean a painted background.
    EXPECT_EQ (image.getPixelAt (ink.getCentreX(), 2).getAlpha(), 0) << "the logo has no background";

    // A tall box: height-limited, centred horizontally.
    logo.setBounds (0, 0, 100, 300);
    // With a width of 100 the outline needs about 39 of height, so it fills the width and must
    // centre vertically at half of 300.
    const auto tall = inkBounds (snapshot::render (logo), 127);
    EXPECT_NEAR (tall.getWidth(), 100, 2);
    EXPECT_NEAR (tall.getCentreY(), 150, 2);
}

TEST (Logo, FillIsTheDarkenedShadeColour)
{
    CRVLogo logo;
    // The fill must be derived from the shared shade colour darkened by 0.4, so the two stay tied
    // together.
    EXPECT_EQ (logo.getDrawable().getFill().colour, SHADE_COLOUR.darker (0.4f));
}

TEST (Logo, MenuOffersSixLinksWithASeparatorAfterTheFirst)
{
    LauncherSpy spy;
    std::vector<std::function<void()>> actions;
    juce::StringArray entries;

    {
        // The logo lives only in this block, so the collected actions outlive it.
        CRVLogo logo;

        for (juce::PopupMenu::MenuItemIterator it (logo.getLinkMenu()); it.next();)
        {
            const auto& item = it.getItem();
            // Separators are recorded as -- so that the joined string fixes their position as well
            // as the labels.
            entries.add (item.isSeparator ? "--" : item.text);

            if (! item.isSeparator)
            {
                EXPECT_TRUE (item.isEnabled);
                EXPECT_FALSE (item.isTicked);
                ASSERT_TRUE (item.action != nullptr);
                // Only non-separator items contribute actions, so six actions must match the six
                // link labels.
                actions.push_back (item.action);
            }
        }
    }

    EXPECT_EQ (entries.joinIntoString ("|"),
               "Visit Website|--|Visit Facebook|Visit Twitter|Visit Instagram|Visit Youtube|Visit SoundCloud");
    ASSERT_EQ (actions.size(), 6u);

    // The actions run after the menu closed, here after the logo is gone: they hold the addresses.
    for (auto& action : actions)
        action();

    // Each recorded URL must equal the address at the same position, which ties menu order to
    // address order.
    const auto& addresses = CRVLogo::getLinkAddresses();
    ASSERT_EQ (spy.opened.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (spy.opened[(size_t) i], addresses[i]);

    // Every address except the third must contain the same expected word; the third is checked on
    // its own below.
    for (int i : { 0, 1, 3, 4, 5 })
        EXPECT_TRUE (addresses[i].containsIgnoreCase ("corvane")) << addresses[i];

    EXPECT_EQ (addresses[2], "https://twitter.com/") << "Twitter's own home page, not the maker's";
    EXPECT_TRUE (addresses[4].endsWith ("/about"));

    // isWellFormed checks only the URL's form; nothing is fetched.
    for (const auto& address : addresses)
        EXPECT_TRUE (juce::URL (address).isWellFormed()) << address;
}

TEST (Logo, OnlyAPopupClickOpensTheMenu)
{
    CRVLogo logo;
    logo.setBounds (0, 0, 160, 130);

    // A menu that opens would run its modal loop until dismissed: this closes it and tells.
    struct MenuWatchdog : juce::Timer
    {
        // Fires after 300 ms. If a mouseDown had opened a modal menu, the timer closes it so the
        // test cannot hang, and records that it had to.
        MenuWatchdog() { startTimer (300); }
        ~MenuWatchdog() override { stopTimer(); }
        // Stays true once set, so a later tick that finds no menu cannot erase an earlier
        // dismissal.
        void timerCallback() override { dismissed = juce::PopupMenu::dismissAllActiveMenus() || dismissed; }
        bool dismissed = false;
    };

    const MenuWatchdog watchdog;

    // On Linux a control-click is an ordinary click; the menu answers the right button only.
    logo.mouseDown (clickOn (logo, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    logo.mouseDown (clickOn (logo, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                        | juce::ModifierKeys::ctrlModifier)));
    // No menu may be open now, and the watchdog must not have closed one during the two clicks.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FALSE (watchdog.dismissed);
}
