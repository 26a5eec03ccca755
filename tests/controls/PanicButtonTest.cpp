/*
 * Tests the panic button, which shows the processor's CPU load as whole-percent text over a grey
 * bar under a black cover that shrinks as the load rises. Each test builds a processor, points its
 * controller manager's help label at a local label, and builds a 37 by 20 button. A tick stores a
 * load in cpuLoadPercent and calls timerCallback directly, so no timer has to run. Hovering swaps
 * the text for "!" and writes help text. The HoverablePanic subclass lets a test decide whether
 * the pointer counts as over the button.
 */
#include "controls/CRVPanicButton.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SyntheticMouseEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
/** Lets a test put the pointer over the inner button without a display. */
class HoverablePanic : public CRVPanicButton
{
public:
    using CRVPanicButton::CRVPanicButton;
    // Read by the isPointerOverButton override; tests set it around mouseEnter and mouseExit.
    bool pointerOver = false;

protected:
    bool isPointerOverButton() const override { return pointerOver; }
};

class PanicButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        // Points the help label into the registry before the button is built.
        processor->controllerManager->helpLabel = &helpLabel;
        button = std::make_unique<HoverablePanic> (processor.get());
        button->setSize (37, 20);
    }

    void TearDown() override
    {
        // The button is destroyed first, while the registry still points at a live label.
        button.reset();
        processor->controllerManager->helpLabel = nullptr;
    }

    // Stores the load, then runs one timer tick by hand so the button reads it.
    void tickWithLoad (float percent)
    {
        processor->cpuLoadPercent.store (percent);
        button->timerCallback();
    }

    juce::String text() const { return button->innerButton->getButtonText(); }

    /** Rows of the middle column where the grey bar shows through the black cover. */
    int visibleBarRows()
    {
        // A transparent image, so any pixel the button does not paint keeps zero alpha.
        juce::Image image (juce::Image::ARGB, button->getWidth(), button->getHeight(), true);
        {
            juce::Graphics g (image);
            button->paint (g);
        }

        int rows = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            // Samples the middle column only, x = 18 for the width of 37.
            const auto c = image.getPixelAt (image.getWidth() / 2, y);
            // The black cover has zero brightness, so only opaque pixels brighter than 0.2 count
            // as visible bar.
            rows += (c.getAlpha() > 0 && c.getBrightness() > 0.2f) ? 1 : 0;
        }

        return rows;
    }

    juce::Label helpLabel;
    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
    std::unique_ptr<HoverablePanic> button;
};
} // namespace

TEST_F (PanicButton, ShowsZeroPercentAndNoBarBeforeTheFirstTick)
{
    EXPECT_EQ (text(), juce::String ("0%"));
    // Before any tick, the cover spans the full 20-pixel height.
    EXPECT_EQ (button->getCoverHeight(), 20);
    EXPECT_EQ (visibleBarRows(), 0);
    EXPECT_TRUE (button->innerButton->findColour (juce::TextButton::textColourOffId) == juce::Colours::white);
}

TEST_F (PanicButton, TextIsTheLoadInWholePercent)
{
    // Loads round to the nearest whole percent: 0.49 shows 0%, 17.5 shows 18% and 99.6 shows 100%.
    const struct { float load; const char* expected; } cases[] = {
        { 0.0f, "0%" }, { 0.49f, "0%" }, { 7.0f, "7%" }, { 17.5f, "18%" }, { 18.2f, "18%" }, { 99.6f, "100%" }, { 100.0f, "100%" },
    };

    for (const auto& c : cases)
    {
        tickWithLoad (c.load);
        EXPECT_EQ (text(), juce::String (c.expected)) << c.load;
    }

    // Identity stays that of its row whatever the text shows.
    EXPECT_EQ (button->getName(), juce::String ("Panic"));
    EXPECT_EQ (button->innerButton->getName(), juce::String ("Panic"));
    EXPECT_EQ (button->getTitle(), juce::String ("Panic Button"));
    EXPECT_EQ (button->getDescription(), juce::String ("Panic Description"));
}

TEST_F (PanicButton, CoverShrinksAsTheLoadGrowsAndVanishesAt35Percent)
{
    // The expected cover follows 20 * (1 - load / 35): 7% gives 16, 17.5% gives 10, and 35% or
    // more gives 0. The bar has 16 rows inside its margin; a cover of 10 hides the top 10 of them
    // and leaves 6 visible.
    const struct { float load; int cover; int visibleRows; } cases[] = {
        { 0.0f, 20, 0 }, { 7.0f, 16, 0 }, { 17.5f, 10, 6 }, { 35.0f, 0, 16 }, { 60.0f, 0, 16 }, { 100.0f, 0, 16 },
    };

    for (const auto& c : cases)
    {
        tickWithLoad (c.load);
        EXPECT_EQ (button->getCoverHeight(), c.cover) << c.load;
        EXPECT_EQ (visibleBarRows(), c.visibleRows) << c.load;
    }
}

TEST_F (PanicButton, NonFiniteLoadReadsAsZero)
{
    // A NaN load must give the same text and cover as a zero load.
    tickWithLoad (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (text(), juce::String ("0%"));
    EXPECT_EQ (button->getCoverHeight(), 20);
}

TEST_F (PanicButton, HoverShowsExclamationThroughTicksAndLeavingShowsTheLatestLoad)
{
    tickWithLoad (12.0f);
    EXPECT_EQ (text(), juce::String ("12%"));

    button->mouseEnter (syntheticMouseEventFor (*button->innerButton));
    button->pointerOver = true;
    EXPECT_EQ (text(), juce::String ("!"));
    EXPECT_EQ (helpLabel.getText(), juce::String ("Turn all sounds off."));

    tickWithLoad (17.5f);
    tickWithLoad (30.0f);
    EXPECT_EQ (text(), juce::String ("!"));
    // At 30%, 20 * (1 - 30 / 35) is about 2.86, which shows the cover is rounded to 3.
    EXPECT_EQ (button->getCoverHeight(), 3) << "the bar follows the ticks during the hover";

    button->pointerOver = false;
    // pointerOver is cleared before the exit event, so the button sees the pointer as gone and
    // shows the latest load, 30%.
    button->mouseExit (syntheticMouseEventFor (*button->innerButton));
    EXPECT_EQ (text(), juce::String ("30%"));
    EXPECT_EQ (helpLabel.getText(), juce::String());
}

TEST_F (PanicButton, DisabledButtonStillShowsExclamationButNoHelpText)
{
    // Disabling the inner button must not stop the "!" text, but must block the help text, which
    // is why the label keeps "kept".
    button->innerButton->setEnabled (false);
    helpLabel.setText ("kept", juce::dontSendNotification);

    button->mouseEnter (syntheticMouseEventFor (*button->innerButton));
    EXPECT_EQ (text(), juce::String ("!"));
    EXPECT_EQ (helpLabel.getText(), juce::String ("kept"));

    button->mouseExit (syntheticMouseEventFor (*button->innerButton));
    EXPECT_EQ (text(), juce::String ("0%"));
    EXPECT_EQ (helpLabel.getText(), juce::String());
}

TEST_F (PanicButton, BarAndCoverSitInsideTheMarginBehindTheInnerButton)
{
    // There are exactly three children, with the inner button last so it paints on top of the bar
    // and the cover.
    ASSERT_EQ (button->getNumChildComponents(), 3);
    EXPECT_EQ (button->getChildComponent (2), button->innerButton.get());
    // The bar and the cover sit 2 pixels in from each edge: 37 - 4 = 33 wide and 20 - 4 = 16 high.
    EXPECT_EQ (button->getChildComponent (0)->getBounds(), juce::Rectangle<int> (2, 2, 33, 16));
    EXPECT_EQ (button->getChildComponent (1)->getBounds(), juce::Rectangle<int> (2, 2, 33, 16));

    // At 3 by 3 the margins leave no room, so the bar is clamped to an empty rectangle while the
    // inner button still fills the whole button.
    button->setSize (3, 3);
    EXPECT_EQ (button->getChildComponent (0)->getBounds(), juce::Rectangle<int> (2, 2, 0, 0));
    EXPECT_EQ (button->innerButton->getBounds(), juce::Rectangle<int> (0, 0, 3, 3));
}
