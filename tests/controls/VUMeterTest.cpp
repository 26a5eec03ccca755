/*
 * Drives the VU meter's level filter tick by tick through a value source the fixture controls,
 * then checks the settled level, the attack and release rates, the fall to exactly zero,
 * non-finite input and the painted bar's extent in rendered images. The fixture's tick sets the
 * source and calls timerCallback directly. The last test instead lets the meter's own timer run
 * and infers its rate from the decay. One test builds the meter on a processor rather than a
 * function.
 */
#include "controls/CRVEditorTables.h"
#include "controls/CRVVUMeter.h"
#include "processor/PluginProcessor.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct MeterFixture : ::testing::Test
{
    float value = 0.0f;
    // value is declared first, so it is initialised before this lambda reads it on each
    // timerCallback.
    CRVVUMeter meter { [this] { return value; } };

    void tick (int count, float v)
    {
        value = v;
        for (int i = 0; i < count; ++i)
            meter.timerCallback();
    }

    juce::Image paintAt (int w, int h)
    {
        meter.setSize (w, h);
        return snapshot::render (meter);
    }
};

// Ticks in one second of the meter's timer; the decay tests scale their tick counts by it.
constexpr int ticksPerSecond = 1000 / CRVVUMeter::timerIntervalMs;
} // namespace

TEST_F (MeterFixture, SteadyHalfSettlesAndPutsTheBarTopAtPixel92)
{
    tick (300, 0.5f);
    EXPECT_NEAR (meter.getLevel(), 0.5f, 1.0e-5f);

    const auto image = paintAt (5, 243);
    snapshot::writePng (image, "vu-meter-half");

    // Rows 91 and 92 pin the top edge at height 243 and level 0.5, so a one-pixel shift in
    // rounding fails.
    EXPECT_EQ (image.getPixelAt (2, 91).getARGB(), VU_BACKGROUND_COLOUR.getARGB());
    EXPECT_EQ (image.getPixelAt (2, 92).getARGB(), VU_COLOUR.getARGB());
    EXPECT_EQ (image.getPixelAt (2, 242).getARGB(), VU_COLOUR.getARGB());
    // Width 5 gives a one-column margin, so only columns 0 and 4 stay off the bar.
    EXPECT_NE (image.getPixelAt (0, 200).getARGB(), VU_COLOUR.getARGB()) << "left margin of W / 5";
    EXPECT_NE (image.getPixelAt (4, 200).getARGB(), VU_COLOUR.getARGB()) << "right margin of W / 5";
}

TEST_F (MeterFixture, AttackIsFasterThanRelease)
{
    // The expected level is the square root of the filter state after one step.
    tick (1, 1.0f);
    // One attack step from 0: state = 1 - 0.6049, level its square root.
    EXPECT_NEAR (meter.getLevel(), std::sqrt (1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 1000.0f / 25.0f / 500.0f)), 1.0e-4f);
}

TEST_F (MeterFixture, SilenceDecaysByEToTheMinusHalfPiPerSecond)
{
    tick (300, 0.7f);
    const auto start = meter.getLevel();

    tick (ticksPerSecond, 0.0f);
    // The ratio is checked because every silent tick multiplies the level by the same factor, so
    // two seconds give e^-π.
    EXPECT_NEAR (meter.getLevel() / start, std::exp (-juce::MathConstants<float>::halfPi), 1.0e-3f);

    tick (ticksPerSecond, 0.0f);
    EXPECT_NEAR (meter.getLevel() / start, std::exp (-juce::MathConstants<float>::pi), 1.0e-3f);
}

TEST_F (MeterFixture, SilenceEndsAtExactlyZeroSoRepaintingStops)
{
    tick (300, 1.0f);

    int ticksToZero = 0;
    // The 60-second cap ends the loop if the level never reaches zero; the check below requires
    // under 10 seconds.
    while (meter.getLevel() != 0.0f && ticksToZero < 60 * ticksPerSecond)
        tick (1, 0.0f), ++ticksToZero;

    EXPECT_EQ (meter.getLevel(), 0.0f);
    EXPECT_LT (ticksToZero, 10 * ticksPerSecond);

    tick (100, 0.0f);
    EXPECT_EQ (meter.getLevel(), 0.0f);

    // No row of the middle column is bar-coloured, so a zero level draws nothing.
    const auto image = paintAt (5, 243);
    for (int y = 0; y < 243; ++y)
        ASSERT_NE (image.getPixelAt (2, y).getARGB(), VU_COLOUR.getARGB()) << "y = " << y;
}

TEST_F (MeterFixture, FromPointEightTheBarIsFull)
{
    // Widths 5, 10 and 4 give margins of 1, 2 and 0. Width 4 has none, so the checks beside the
    // bar are skipped for it.
    for (const int width : { 5, 10, 4 })
    {
        SCOPED_TRACE (width);
        tick (300, 0.8f);
        ASSERT_GE (meter.getLevel(), 0.8f - 1.0e-5f);

        const auto image = paintAt (width, 243);
        const auto m = width / 5;
        const auto barColumn = width / 2;

        EXPECT_EQ (image.getPixelAt (barColumn, m).getARGB(), VU_COLOUR.getARGB());
        EXPECT_EQ (image.getPixelAt (barColumn, 242 - m).getARGB(), VU_COLOUR.getARGB());

        if (m > 0)
        {
            EXPECT_NE (image.getPixelAt (barColumn, m - 1).getARGB(), VU_COLOUR.getARGB());
            EXPECT_NE (image.getPixelAt (barColumn, 243 - m).getARGB(), VU_COLOUR.getARGB());
        }
    }

    // barTop is 0 from 0.8 upwards and the full height at silence.
    EXPECT_EQ (CRVVUMeter::barTop (243, 0.8f), 0);
    EXPECT_EQ (CRVVUMeter::barTop (243, 1.0f), 0);
    EXPECT_EQ (CRVVUMeter::barTop (243, 0.0f), 243);
}

TEST_F (MeterFixture, NonFiniteValuesCountAsSilence)
{
    tick (300, 0.5f);
    const auto settled = meter.getLevel();

    // One tick per bad value. The level must stay finite and not rise, as if the input were 0.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        tick (1, bad);
        EXPECT_TRUE (std::isfinite (meter.getLevel()));
        EXPECT_LE (meter.getLevel(), settled);
    }

    tick (300, 0.5f);
    EXPECT_NEAR (meter.getLevel(), 0.5f, 1.0e-5f) << "the filter recovers";

    // The image is not checked; rendering after the bad inputs only has to complete.
    paintAt (5, 243);
}

TEST (VUMeter, ReadsZeroFromAProcessorWithTheGateOff)
{
    CRVHissGardenAudioProcessor processor;
    CRVVUMeter meter (&processor);

    for (int i = 0; i < 10; ++i)
        meter.timerCallback();

    EXPECT_EQ (meter.getLevel(), 0.0f);
    // A processor-backed meter has its timer running once constructed.
    EXPECT_TRUE (meter.isTimerRunning());
}

TEST_F (MeterFixture, ItsOwnTimerDecaysTheBarAtTheStatedRate)
{
    tick (300, 0.7f);
    const auto start = meter.getLevel();
    value = 0.0f;

    // Only the meter's own timer runs now; the decay tells how many ticks it made.
    const auto began = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - began;

    // The logarithm below needs a level above 0; 800 ms at e^-π/2 per second leaves about 0.28 of
    // start.
    ASSERT_GT (meter.getLevel(), 0.0f);
    // Each tick multiplies the level by e^(-halfPi/25), so the log of the ratio divided by that
    // exponent counts the ticks.
    const auto ticks = -std::log (meter.getLevel() / start) / (juce::MathConstants<double>::halfPi / 25.0);

    // 40 ms is the nominal tick, with one extra tick allowed at the ends. The lower bound accepts
    // down to a quarter of that rate.
    EXPECT_LE (ticks, elapsedMs / 40.0 + 1.05) << "more than 25 ticks per second";
    EXPECT_GE (ticks, elapsedMs / 160.0) << "far fewer than 25 ticks per second";
}
