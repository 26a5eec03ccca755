#include "tests/kernel/KernelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// The sound at every sample rate a host may run, driven as the audio callback drives the kernel:
// Tone in dB per octave written as v / 3 and smoothed with the pole exp (-4 pi / R).
namespace
{
    constexpr int tableRates[] = { 8000, 11025, 22050, 41000, 44100, 48000, 50000,
                                   96000, 192000, 352800, 384000, 768000 };

    constexpr float positions[] = { -6.0f, -3.0f, 0.0f, 3.0f, 6.0f }; // Red, Pink, White, Blue, Violet

    float tonePole (int rate) { return std::exp (-12.566371f / (float) rate); }

    float peakOf (const std::vector<float>& x, size_t from = 0)
    {
        float peak = 0.0f;
        for (size_t i = from; i < x.size(); ++i)
            peak = std::isfinite (x[i]) ? std::max (peak, std::abs (x[i])) : INFINITY;
        return peak;
    }

    //==============================================================================================
    // Peaks of Tone changes. The output after a change is compared with the same noise played
    // through kernels held at every Tone the change passes (in steps of 1 dB per octave): a
    // change may be as loud as the loudest setting on its way, never louder.
    struct ChangeRun
    {
        explicit ChangeRun (int r)
            : rate (r),
              settle ((size_t) std::max (r / 4, 2 * 4096)),
              length ((size_t) std::max (r / 2, 3 * 4096)),
              noise (whiteNoise (settle + length, (std::uint32_t) r))
        {
            for (int tone = -6; tone <= 6; ++tone)
            {
                KernelHarness h (rate);
                applyControls (h, start ((float) tone));
                heldPeaks.push_back (peakOf (h.render (noise, 512), settle));
            }
        }

        // Level 8 of the callback's Level curve, Gate on; Tone in place from the first sample.
        ReferenceControls start (float tone) const
        {
            ReferenceControls c;
            c.gate = 1.0f;
            c.gain = 0.0125f * (std::exp (0.8f * 4.39444923f) - 1.0f);
            c.tone = tone / 3.0f;
            c.alphaSmooth = 0.0f;
            return c;
        }

        float heldPeak (float fromTone, float toTone) const
        {
            float peak = 0.0f;
            for (int tone = -6; tone <= 6; ++tone)
                if (tone >= std::min (fromTone, toTone) && tone <= std::max (fromTone, toTone))
                    peak = std::max (peak, heldPeaks[(size_t) (tone + 6)]);
            return peak;
        }

        // Settles at fromTone, then plays the rest with the Tone that toneForBlock gives each block.
        template <typename ToneForBlock>
        float changePeak (float fromTone, int blockSize, ToneForBlock toneForBlock) const
        {
            KernelHarness h (rate);
            auto c = start (fromTone);
            applyControls (h, c);
            h.render (std::vector<float> (noise.begin(), noise.begin() + (long) settle), blockSize);

            c.alphaSmooth = tonePole (rate);
            float peak = 0.0f;

            for (size_t begin = settle, block = 0; begin < noise.size(); begin += (size_t) blockSize, ++block)
            {
                c.tone = toneForBlock (block) / 3.0f;
                applyControls (h, c);
                const auto end = std::min (noise.size(), begin + (size_t) blockSize);
                peak = std::max (peak, peakOf (h.render ({ noise.begin() + (long) begin, noise.begin() + (long) end }, blockSize)));
            }

            return peak;
        }

        int rate;
        size_t settle, length;
        std::vector<float> noise;
        std::vector<float> heldPeaks; // Tone -6...+6
    };

    constexpr float oneDecibel = 1.12201845f;

    //==============================================================================================
    // Settled spectra. Once the smoothers have settled the chain is linear and time-invariant, so
    // its impulse response gives its magnitude response.
    std::vector<float> settledImpulseResponse (int rate, float tone)
    {
        KernelHarness h (rate);
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.attack = 0.0f;
        c.tone = tone / 3.0f;
        c.alphaSmooth = 0.0f;
        applyControls (h, c);
        h.render (std::vector<float> ((size_t) std::max (200000, rate / 2), 0.0f), 4096);

        std::vector<float> impulse ((size_t) std::max (65536, (int) (0.4 * rate)), 0.0f);
        impulse[0] = 1.0f;
        return h.render (impulse, 4096);
    }

    double levelDb (const std::vector<float>& response, int rate, double frequency)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * M_PI * frequency / rate);
        std::complex<double> phasor = 1.0, sum = 0.0;

        for (size_t n = 0; n < response.size(); ++n)
        {
            sum += (double) response[n] * phasor;
            phasor = (n & 1023) == 1023 ? std::polar (1.0, -2.0 * M_PI * frequency * (double) (n + 1) / rate) : phasor * step;
        }

        return 20.0 * std::log10 (std::abs (sum));
    }

    // Least-squares line through the levels at third-octave points from 100 Hz to 10 kHz.
    struct Fit
    {
        double slope = 0, offset = 0, worstResidual = 0;
        double deviation (const std::vector<float>& response, int rate, double frequency) const
        {
            return levelDb (response, rate, frequency) - (offset + slope * std::log2 (frequency));
        }
    };

    Fit fitSlope (const std::vector<float>& response, int rate)
    {
        std::vector<double> x, y;

        for (double f = 100.0; f <= 10001.0; f *= std::cbrt (2.0))
        {
            x.push_back (std::log2 (f));
            y.push_back (levelDb (response, rate, f));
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

        Fit fit;
        fit.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        fit.offset = (sy - fit.slope * sx) / n;

        for (size_t i = 0; i < x.size(); ++i)
            fit.worstResidual = std::max (fit.worstResidual, std::abs (y[i] - (fit.offset + fit.slope * x[i])));

        return fit;
    }

    double whiteBassDb (int rate)
    {
        const auto response = settledImpulseResponse (rate, 0.0f);
        return levelDb (response, rate, 100.0) - levelDb (response, rate, 1000.0);
    }
}

class KernelRateTable : public ::testing::TestWithParam<int> {};

TEST_P (KernelRateTable, ToneChangesPeakNoHigherThanTheSettledTonesTheyPass)
{
    const ChangeRun run (GetParam());

    for (int blockSize : { 64, 512, 4096 })
    {
        for (float from : positions)
        {
            for (float to : positions)
            {
                if (from == to)
                    continue;

                const float peak = run.changePeak (from, blockSize, [to] (size_t) { return to; });
                const float bound = run.heldPeak (from, to);
                EXPECT_LE (peak, oneDecibel * bound) << "Tone " << from << " to " << to << ", blocks of " << blockSize
                                                     << ": " << 20.0 * std::log10 (peak / bound) << " dB above";
            }
        }

        // An automation sweep from -6 to +6 and back, a new value every block, about 0.3 s each way.
        const auto stepsPerWay = std::max<size_t> (2, (size_t) (0.3 * run.rate) / (size_t) blockSize);
        const auto sweep = [stepsPerWay] (size_t block)
        {
            const auto phase = block % (2 * stepsPerWay);
            const auto up = phase < stepsPerWay ? phase : 2 * stepsPerWay - phase;
            return -6.0f + 12.0f * (float) up / (float) stepsPerWay;
        };

        const float peak = run.changePeak (-6.0f, blockSize, sweep);
        const float bound = run.heldPeak (-6.0f, 6.0f);
        EXPECT_LE (peak, oneDecibel * bound) << "sweep, blocks of " << blockSize << ": "
                                             << 20.0 * std::log10 (peak / bound) << " dB above";
    }
}

TEST_P (KernelRateTable, SettledTonesKeepTheirSlopeBassAndTopOctave)
{
    const int rate = GetParam();

    // Both DC blockers keep their 48 kHz corner: White's bass stays where it is at 48 kHz.
    static const double bassAt48k = whiteBassDb (48000);
    EXPECT_NEAR (whiteBassDb (rate), bassAt48k, 1.0) << "White at 100 Hz against 1 kHz";

    // Below 44.1 kHz the tilt cannot reach 10 kHz.
    if (rate < 44100)
        return;

    for (float tone : positions)
    {
        const auto response = settledImpulseResponse (rate, tone);
        const auto fit = fitSlope (response, rate);
        const double nominal = tone * 6.0206 / 6.0;

        EXPECT_NEAR (fit.slope, nominal, 0.5) << "Tone " << tone;
        EXPECT_LT (fit.worstResidual, 1.5) << "Tone " << tone << ": not a straight tilt";

        // The top octave: a falling or flat tilt follows its line, neither lifted nor cut short; a
        // rising one may keep the lift its prewarped zeros give it near Nyquist, never more than
        // at 44.1 kHz (Blue +8.1, Violet +10.0 dB at 20 kHz).
        const double ceiling = tone <= 0.0f ? 3.5 : tone < 6.0f ? 8.1 : 10.0;

        for (double f : { 16000.0, 20000.0 })
        {
            const double deviation = fit.deviation (response, rate, f);
            EXPECT_GE (deviation, -3.5) << "Tone " << tone << " at " << f << " Hz";
            EXPECT_LE (deviation, ceiling) << "Tone " << tone << " at " << f << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, KernelRateTable, ::testing::ValuesIn (tableRates));

//==================================================================================================
// Cut-offs and envelope times in seconds and hertz: what holds at 192 kHz holds at the rates
// above it.
class KernelHighRates : public ::testing::TestWithParam<int> {};

TEST_P (KernelHighRates, CutCornersFollowTheirFrequency)
{
    const int rate = GetParam();

    auto levelAt1k = [rate] (float lowOrder, float highOrder)
    {
        KernelHarness h (rate);
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.attack = 0.0f;
        c.lowCutOrder = lowOrder;
        c.lowCutFreq = 1000.0f;
        c.highCutOrder = highOrder;
        c.highCutFreq = 1000.0f;
        applyControls (h, c);
        h.render (std::vector<float> ((size_t) std::max (200000, rate / 2), 0.0f), 4096);

        std::vector<float> impulse ((size_t) rate / 5, 0.0f);
        impulse[0] = 1.0f;
        return levelDb (h.render (impulse, 4096), rate, 1000.0);
    };

    const double open = levelAt1k (0, 0);
    EXPECT_NEAR (levelAt1k (1, 0) - open, -3.01, 0.15) << "Low-Cut 1000 Hz";
    EXPECT_NEAR (levelAt1k (0, 1) - open, -3.01, 0.15) << "High-Cut 1000 Hz";
}

TEST_P (KernelHighRates, EnvelopeTimesFollowTheirSeconds)
{
    const int rate = GetParam();
    constexpr float time = 0.2f;
    const double halfway = time * 0.14471779 * std::log (2.0); // 20.06 ms for 0.2 s

    KernelHarness h (rate);
    ReferenceControls c;
    c.gain = 1.0f;
    c.attack = time;
    c.release = time;
    applyControls (h, c);

    // A 1 kHz sine; the time of the first 1 ms window whose peak reaches half the level.
    auto sine = [rate] (size_t length)
    {
        std::vector<float> x (length);
        for (size_t n = 0; n < length; ++n)
            x[n] = (float) std::sin (2.0 * M_PI * 1000.0 * (double) n / rate);
        return x;
    };

    auto halfwayTime = [rate] (const std::vector<float>& out, float level, bool rising)
    {
        const auto window = (size_t) rate / 1000;
        for (size_t start = 0; start + window <= out.size(); start += window)
        {
            const float peak = peakOf ({ out.begin() + (long) start, out.begin() + (long) (start + window) });
            if (rising ? peak >= 0.5f * level : peak <= 0.5f * level)
                return (double) (start + window / 2) / (double) rate;
        }
        return (double) INFINITY;
    };

    h.render (sine ((size_t) rate / 5), 512); // gain smoother settles while the gate is closed

    c.gate = 1.0f;
    applyControls (h, c);
    const auto rise = h.render (sine ((size_t) rate), 512);
    const float level = peakOf (rise, rise.size() - (size_t) rate / 10);
    EXPECT_NEAR (halfwayTime (rise, level, true), halfway, 0.002) << "attack";

    c.gate = 0.0f;
    applyControls (h, c);
    EXPECT_NEAR (halfwayTime (h.render (sine ((size_t) rate / 5), 512), level, false), halfway, 0.002) << "release";
}

INSTANTIATE_TEST_SUITE_P (Rates, KernelHighRates, ::testing::Values (192000, 352800, 384000, 705600, 768000));
