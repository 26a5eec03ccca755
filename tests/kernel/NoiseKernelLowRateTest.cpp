#include "tests/kernel/KernelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Below about 43.5 kHz the 20 kHz tilt pole would reach Nyquist; the kernel holds the tilt's poles
// short of it. Input is full-scale noise with the output gain at 1.
namespace
{
    constexpr float bound = 2.0f; // the chain peaks below 0.8 here; an unstable section runs off to infinity

    float peakOf (const std::vector<float>& out)
    {
        float peak = 0.0f;
        for (float x : out)
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : INFINITY;
        return peak;
    }

    ReferenceControls loud (float tone)
    {
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.attack = 0.0f;
        c.tone = tone;
        c.alphaSmooth = 0.0f; // Tone takes effect at once
        return c;
    }
}

TEST (NoiseKernelLowRate, EveryRateFrom8000To40000StaysBounded)
{
    const auto input = whiteNoise (1024);
    int failures = 0;

    for (int rate = 8000; rate <= 40000; ++rate)
    {
        for (float tone : { -2.0f, 2.0f })
        {
            KernelHarness h (rate);
            applyControls (h, loud (tone));
            const float peak = peakOf (h.render (input, 512));

            if (! (peak < bound) && ++failures <= 10)
                ADD_FAILURE() << "rate " << rate << ", Tone " << tone << ": peak " << peak;
        }
    }

    EXPECT_EQ (failures, 0);
}

TEST (NoiseKernelLowRate, ToneStillTiltsAtLowRates)
{
    // Red must carry more of its energy in the lowest octaves than violet, whatever the rate.
    for (int rate : { 8000, 22050, 32000 })
    {
        auto firstDifferenceEnergy = [rate] (float tone)
        {
            KernelHarness h (rate);
            applyControls (h, loud (tone));
            const auto out = h.render (whiteNoise (16384), 512);
            double level = 0, diff = 0;

            for (size_t i = 4096; i < out.size(); ++i)
            {
                level += (double) out[i] * out[i];
                diff += ((double) out[i] - out[i - 1]) * ((double) out[i] - out[i - 1]);
            }

            return diff / level; // rises with the share of high frequencies
        };

        EXPECT_LT (firstDifferenceEnergy (-2.0f), 0.5 * firstDifferenceEnergy (0.0f)) << rate;
        EXPECT_GT (firstDifferenceEnergy (2.0f), 1.5 * firstDifferenceEnergy (0.0f)) << rate;
    }
}

TEST (NoiseKernelLowRate, EveryRateFrom40001To44100IsTheLiteralChain)
{
    // Across the rates where the top pole's hold lets go, every rate is the per-sample chain.
    const auto input = whiteNoise (512);
    int failures = 0;

    for (int rate = 40001; rate <= 44100; ++rate)
    {
        for (float tone : { -2.0f, 2.0f })
        {
            KernelHarness h (rate);
            ReferenceChain<float> literal (rate);
            literal.controls = loud (tone);
            applyControls (h, literal.controls);

            const auto out = h.render (input, 512);
            std::vector<float> expected (input.size());
            literal.render ((int) input.size(), input.data(), expected.data());

            const bool finite = std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); });

            if ((! finite || std::memcmp (out.data(), expected.data(), sizeof (float) * out.size()) != 0)
                && ++failures <= 10)
                ADD_FAILURE() << "rate " << rate << ", Tone " << tone << (finite ? ": differs" : ": not finite");
        }
    }

    EXPECT_EQ (failures, 0);
}

TEST (NoiseKernelLowRate, OutputDiesAwayAbove40000)
{
    // A pole on or outside the unit circle would keep ringing (or grow) after the gate closes.
    for (int rate : { 40001, 40100, 41000, 42000, 43000 })
    {
        for (float tone : { -2.0f, 2.0f })
        {
            KernelHarness h (rate);
            auto c = loud (tone);
            c.release = 0.0f;
            applyControls (h, c);
            const float loudPeak = peakOf (h.render (whiteNoise (8192), 512));

            c.gate = 0.0f;
            applyControls (h, c);
            h.render (std::vector<float> ((size_t) rate * 5, 0.0f), 512);
            const float tailPeak = peakOf (h.render (std::vector<float> (4096, 0.0f), 512));

            ASSERT_TRUE (std::isfinite (loudPeak)) << rate;
            EXPECT_LT (tailPeak, 1.0e-5f * loudPeak) << "rate " << rate << ", Tone " << tone << ", peak " << loudPeak;
        }
    }
}
