/*
 * Measures the noise kernel's tone control by its magnitude response. A settled impulse response
 * is rendered for a given tone and evaluated with a single-frequency Fourier sum at third-octave
 * points. A least-squares line through those levels, in decibels against log2 frequency, is then
 * fitted. The tests compare that line's slope in dB per octave, and its worst deviation, with the
 * tilt expected for each tone setting.
 */
#include "tests/kernel/KernelHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
    constexpr int rate = 48000;

    // The chain is linear and time-invariant once the smoothers and the envelope have settled,
    // so its impulse response, taken after a long silent run, gives its magnitude response.
    std::vector<float> settledImpulseResponse (float tone)
    {
        KernelHarness h (rate);
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.tone = tone;
        applyControls (h, c);

        // 200000 samples at 48 kHz are about 4.2 s, rendered in blocks of 512 like the impulse
        // below.
        h.render (std::vector<float> (200000, 0.0f), 512);

        // The response is cut at 65536 samples (about 1.37 s), so any tail longer than that is
        // left out of the levels.
        std::vector<float> impulse (65536, 0.0f);
        impulse[0] = 1.0f;
        return h.render (impulse, 512);
    }

    double levelDb (const std::vector<float>& response, double frequency)
    {
        // The phasor turns by -2πf/rate radians per sample, e.g. a quarter turn at 12 kHz, so the
        // sum is the response's transform at exactly that frequency. A sum of zero would give
        // minus infinity.
        const std::complex<double> step = std::polar (1.0, -2.0 * M_PI * frequency / rate);
        std::complex<double> phasor = 1.0, sum = 0.0;

        for (float h : response)
        {
            sum += (double) h * phasor;
            phasor *= step;
        }

        return 20.0 * std::log10 (std::abs (sum));
    }

    struct Fit
    {
        double slopePerOctave;
        double worstResidual;
    };

    // Least-squares line through the levels at third-octave points from 100 Hz to 10 kHz.
    Fit fitSlope (const std::vector<float>& response)
    {
        std::vector<double> x, y;

        // Each step multiplies by 2^(1/3). The points run 100, 126, 159 … 8063 Hz, which is 20
        // points. The next one, about 10159 Hz, is past the limit.
        for (double f = 100.0; f <= 10000.0; f *= std::cbrt (2.0))
        {
            // Using log2 of the frequency makes the fitted slope come out directly in dB per
            // octave.
            x.push_back (std::log2 (f));
            y.push_back (levelDb (response, f));
        }

        const double n = (double) x.size();
        double sx = 0, sy = 0, sxx = 0, sxy = 0;

        for (size_t i = 0; i < x.size(); ++i)
        {
            sx += x[i];
            sy += y[i];
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
        }

        // Closed-form least squares. The denominator is non-zero because the frequencies are
        // distinct.
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double offset = (sy - slope * sx) / n;
        double worst = 0;

        // The largest absolute gap in dB between a measured level and the fitted line shows how
        // far the response is from a straight tilt.
        for (size_t i = 0; i < x.size(); ++i)
            worst = std::max (worst, std::abs (y[i] - (offset + slope * x[i])));

        return { slope, worst };
    }
}

TEST (NoiseKernelSpectrum, ToneTiltsBySixDecibelsPerOctaveAtTheExtremes)
{
    struct Case { float tone; double slope; };

    // At the extreme tone settings ±2 the tilt should be ±6 dB per octave, and a tone of 0 should
    // be flat.
    for (const auto& [tone, slope] : { Case { 2.0f, 6.0 }, Case { -2.0f, -6.0 }, Case { 0.0f, 0.0 } })
    {
        const auto fit = fitSlope (settledImpulseResponse (tone));
        EXPECT_NEAR (fit.slopePerOctave, slope, 1.0) << "Tone " << tone;
        EXPECT_LT (fit.worstResidual, 1.5) << "Tone " << tone << ": not a straight tilt";
    }
}

TEST (NoiseKernelSpectrum, HalfwayToneGivesHalfTheTilt)
{
    // Tone ±1 should give half the extreme tilt, checked with a tighter tolerance than the
    // extremes.
    const auto up = fitSlope (settledImpulseResponse (1.0f));
    const auto down = fitSlope (settledImpulseResponse (-1.0f));
    EXPECT_NEAR (up.slopePerOctave, 3.0, 0.6);
    EXPECT_NEAR (down.slopePerOctave, -3.0, 0.6);
}
