#include "controls/CRVArrowButton.h"
#include "controls/CRVEditorTables.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace
{
constexpr int prevPresetId = 4;
constexpr int nextPresetId = 5;

/** Lets a test put the pointer over the inner button without a display. */
class HoverableArrow : public CRVArrowButton
{
public:
    using CRVArrowButton::CRVArrowButton;
    bool pointerOver = false;

protected:
    bool isPointerOverButton() const override { return pointerOver; }
};

/** The wrapper's own drawing (not the inner button's) at its current size. */
juce::Image paintOutline (CRVArrowButton& button)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
    juce::Graphics g (image);
    button.paint (g);
    return image;
}

/** Horizontal centre of mass of everything painted, as a fraction of the width. */
float paintedCentreX (const juce::Image& image)
{
    double sum = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getFloatAlpha();
            sum += a * (x + 0.5);
            weight += a;
        }

    return weight > 0.0 ? (float) (sum / weight / image.getWidth()) : -1.0f;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

int countDarkPixels (const juce::Image& image)
{
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += (c.getFloatAlpha() > 0.5f && c.getBrightness() < 0.5f) ? 1 : 0;
        }

    return n;
}
} // namespace

TEST (ArrowButton, PreviousPointsLeftAndNextPointsRight)
{
    CRVArrowButton prev (nullptr, prevPresetId), next (nullptr, nextPresetId);
    prev.setSize (43, 43);
    next.setSize (43, 43);

    // A triangle's centre of mass sits a third of the way from its base towards its tip.
    EXPECT_NEAR (paintedCentreX (paintOutline (prev)), 0.6f, 0.1f);
    EXPECT_NEAR (paintedCentreX (paintOutline (next)), 0.4f, 0.1f);
}

TEST (ArrowButton, RepeatedPaintsAtAnySizeLeaveTheShapeIntact)
{
    for (int id : { prevPresetId, nextPresetId })
    {
        CRVArrowButton fresh (nullptr, id);
        fresh.setSize (43, 43);
        const auto expected = paintOutline (fresh);

        CRVArrowButton button (nullptr, id);

        // Sizes at which fitting the path in place used to mirror it (2) or collapse it to NaN (3).
        const std::initializer_list<std::pair<int, int>> sizes { { 2, 2 }, { 3, 3 }, { 3, 40 }, { 40, 2 }, { 1, 1 },
                                                                 { 0, 0 }, { 200, 10 }, { 43, 43 } };

        for (auto [w, h] : sizes)
        {
            button.setSize (w, h);
            paintOutline (button);
            paintOutline (button);
        }

        button.setSize (43, 43);
        EXPECT_TRUE (samePixels (paintOutline (button), expected)) << id;
    }
}

TEST (ArrowButton, OutlineIsDarkAtRestWhiteUnderThePointerAndShiftsWhileHeldDown)
{
    HoverableArrow button (nullptr, nextPresetId);
    button.setSize (43, 43);

    const auto atRest = paintOutline (button);
    EXPECT_GT (countDarkPixels (atRest), 20);

    button.pointerOver = true;
    EXPECT_EQ (countDarkPixels (paintOutline (button)), 0);
    button.pointerOver = false;

    button.innerButton->setState (juce::Button::buttonDown);
    const auto down = paintOutline (button);

    for (int y = 0; y + 1 < down.getHeight(); ++y)
        for (int x = 0; x + 1 < down.getWidth(); ++x)
            ASSERT_EQ (down.getPixelAt (x + 1, y + 1), atRest.getPixelAt (x, y)) << x << "," << y;
}
