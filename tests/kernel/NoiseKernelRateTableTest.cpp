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
                                   96000, 192000, 352800, 384000, 768000, 1536000 };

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
    ReferenceControls fullScale (float tone)
    {
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 1.0f;
        c.attack = 0.0f;
        c.tone = tone / 3.0f;
        c.alphaSmooth = 0.0f;
        return c;
    }

    std::vector<float> settledImpulseResponse (int rate, const ReferenceControls& c, int settle)
    {
        KernelHarness h (rate);
        applyControls (h, c);
        h.render (std::vector<float> ((size_t) settle, 0.0f), 4096);

        std::vector<float> impulse ((size_t) std::max (65536, (int) (0.4 * rate)), 0.0f);
        impulse[0] = 1.0f;
        return h.render (impulse, 4096);
    }

    std::vector<float> settledImpulseResponse (int rate, float tone)
    {
        return settledImpulseResponse (rate, fullScale (tone), std::max (200000, rate / 2));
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
// After a prepare (a new kernel) or a release or PANIC (a clear), the sound comes back at the chosen
// setting, faded in only by the envelope. Each run is compared with a twin that plays the same
// setting on the same noise without the interruption: no 25 ms window of the first half second may
// be more than 1 dB louder than the twin's, and once the shortest attack is over (from 100 ms on)
// none more than 1 dB quieter either.
TEST_P (KernelRateTable, EveryClearComesBackAtTheChosenSound)
{
    const int rate = GetParam();
    const auto settle = (size_t) std::max (rate / 5, 4096);
    const auto half = (size_t) rate / 2;
    const auto window = (size_t) rate / 40;
    constexpr int blockSize = 512;

    struct Cuts { const char* name; float lowOrder, lowFreq, highOrder, highFreq; };
    constexpr Cuts cutSettings[] = { { "no cuts", 0, 200, 0, 2000 },
                                     { "Low-Cut 2 kHz order 4", 4, 2000, 0, 2000 },
                                     { "High-Cut 2 kHz order 4", 0, 200, 4, 2000 },
                                     { "Low-Cut 200 Hz and High-Cut 5 kHz, order 2", 2, 200, 2, 5000 } };

    const auto noise = whiteNoise (settle + half, (std::uint32_t) rate + 3);
    const std::vector<float> before (noise.begin(), noise.begin() + (long) settle), after (noise.begin() + (long) settle, noise.end());

    auto windowRms = [window] (const std::vector<float>& x, size_t w)
    {
        double sum = 0;
        for (size_t i = w * window; i < (w + 1) * window; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) window);
    };

    for (const auto& cuts : cutSettings)
    {
        for (float tone : positions)
        {
            // What the audio callback writes: Level 8, default times, Tone / 3 smoothed at 2 Hz.
            ReferenceControls c;
            c.gate = 1.0f;
            c.gain = 0.0125f * (std::exp (0.8f * 4.39444923f) - 1.0f);
            c.tone = tone / 3.0f;
            c.alphaSmooth = tonePole (rate);
            c.lowCutOrder = cuts.lowOrder;
            c.lowCutFreq = cuts.lowFreq;
            c.highCutOrder = cuts.highOrder;
            c.highCutFreq = cuts.highFreq;

            KernelHarness twin (rate), cleared (rate), prepared (rate);

            for (auto* h : { &twin, &cleared, &prepared })
                applyControls (*h, c);

            twin.render (before, blockSize);
            const auto settled = twin.render (after, blockSize);

            cleared.render (before, blockSize);
            cleared.kernel->instanceClear();

            const struct { const char* name; std::vector<float> out; } runs[] = {
                { "after a clear", cleared.render (after, blockSize) },
                { "after a prepare", prepared.render (after, blockSize) },
            };

            for (const auto& run : runs)
            {
                double worstAbove = -INFINITY, worstBelow = INFINITY;

                for (size_t w = 0; w < half / window; ++w)
                {
                    const double db = 20.0 * std::log10 (windowRms (run.out, w) / windowRms (settled, w));
                    worstAbove = std::max (worstAbove, db);

                    if (w * window >= (size_t) rate / 10)
                        worstBelow = std::min (worstBelow, db);
                }

                EXPECT_LE (worstAbove, 1.0) << run.name << ", Tone " << tone << ", " << cuts.name;
                EXPECT_GE (worstBelow, -1.0) << run.name << ", Tone " << tone << ", " << cuts.name;
            }
        }
    }
}

//==================================================================================================
// Cut corners: every stage is at half power at its cut-off, for every corner up to 0.45 x rate;
// above that, at 0.45 x rate. Levels against the open chain, so only the cut stages count.
TEST_P (KernelRateTable, CutCornersSitAtTheirFrequency)
{
    const int rate = GetParam();
    const double limit = 0.45 * rate;
    constexpr int settle = 20000; // cut-off smoothers well settled, even when they start from 0
    constexpr double halfPower = -3.0103;

    auto response = [rate] (bool highCut, float frequency, float order)
    {
        auto c = fullScale (0.0f);
        (highCut ? c.highCutOrder : c.lowCutOrder) = order;
        c.highCutFreq = c.lowCutFreq = frequency;
        return settledImpulseResponse (rate, c, settle);
    };

    const auto open = response (true, 1000.0f, 0.0f);

    for (bool highCut : { false, true })
    {
        for (double corner : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 16000.0, 20000.0 })
        {
            const double at = std::min (corner, limit);
            const double octave = highCut ? 2.0 * corner : 0.5 * corner; // one octave into the stop band
            // Where the bilinear map leaves the octave an octave, and above the lowest frequencies,
            // which float resolves only to about 0.05 dB at the highest rates.
            const double lowest = std::max (10.0, rate / 20000.0);
            const bool slopeShows = corner <= 0.05 * rate && octave >= lowest;
            double oneStage = 0;

            for (int order = 1; order <= 4; ++order)
            {
                const auto cut = response (highCut, (float) corner, (float) order);
                const double level = levelDb (cut, rate, at) - levelDb (open, rate, at);
                EXPECT_NEAR (level, halfPower * order, 0.15)
                    << (highCut ? "High-Cut " : "Low-Cut ") << corner << " Hz, order " << order << ", level at " << at << " Hz";

                if (! slopeShows)
                    continue;

                // Identical stages: order n is n times one stage's fall, about 7 dB an octave out.
                const double fall = levelDb (cut, rate, octave) - levelDb (open, rate, octave);

                if (order == 1)
                {
                    oneStage = fall;
                    EXPECT_NEAR (fall, -6.99, 0.3) << (highCut ? "High-Cut " : "Low-Cut ") << corner << " Hz, an octave out";

                    // Low corners sound as they did with the coefficient 2 pi f / rate (stored presets).
                    if (corner <= rate / 500.0)
                    {
                        const double w = 2.0 * M_PI * corner / rate;

                        for (double f : { 0.5 * corner, corner, 2.0 * corner })
                        {
                            if (f < lowest)
                                continue;

                            const auto z = std::polar (1.0, -2.0 * M_PI * f / rate);
                            const auto old = highCut ? w / (1.0 - (1.0 - w) * z)
                                                     : 0.5 * (2.0 - w) * (1.0 - z) / (1.0 - (1.0 - w) * z);
                            const double measured = levelDb (cut, rate, f) - levelDb (open, rate, f);
                            EXPECT_NEAR (measured, 20.0 * std::log10 (std::abs (old)), 0.05)
                                << (highCut ? "High-Cut " : "Low-Cut ") << corner << " Hz against the old stage, at " << f << " Hz";
                        }
                    }
                }
                else
                {
                    EXPECT_NEAR (fall, order * oneStage, 0.05 * order)
                        << (highCut ? "High-Cut " : "Low-Cut ") << corner << " Hz, order " << order << ", an octave out";
                }
            }
        }
    }
}

//==================================================================================================
// Envelope: every time the parameters allow (up to 20 s; shorter than the floor acts as the floor)
// reaches its target and keeps its time. The input is a tone at a quarter of the rate, which the
// open chain passes at a constant gain; the peak of each period is then the envelope times that
// gain, which a twin with the shortest attack gives.
TEST_P (KernelRateTable, EnvelopeReachesItsTargetInItsTimes)
{
    const int rate = GetParam();
    constexpr int blockSize = 4096; // a whole number of the tone's periods
    const std::vector<float> tone { 0.0f, 1.0f, 0.0f, -1.0f };
    std::vector<float> block (blockSize);

    for (size_t n = 0; n < block.size(); ++n)
        block[n] = tone[n % 4];

    auto gateOn = [] (float attack, float release)
    {
        auto c = fullScale (0.0f);
        c.attack = attack;
        c.release = release;
        return c;
    };

    double full = 0;
    {
        KernelHarness h (rate);
        applyControls (h, gateOn (0.0f, 0.0f));
        std::vector<float> out;

        for (int done = 0; done < std::max (rate / 10, 8 * blockSize); done += blockSize)
            out = h.render (block, blockSize);

        full = peakOf (out);
        ASSERT_GT (full, 0.5);
    }

    for (float time : { 0.05f, 0.2f, 1.0f, 5.0f, 20.0f })
    {
        SCOPED_TRACE (testing::Message() << time << " s");
        const double floor = 1.0 / (0.0010005003 * rate); // shorter times act as this one
        const double tau = std::max ((double) time, floor) * 0.14471779;
        const double resolution = 4.0 / rate; // one period of the tone

        KernelHarness h (rate);
        auto c = gateOn (time, time);
        applyControls (h, c);

        // Seconds until the envelope first passes each of the levels (rising or falling).
        auto crossings = [&] (const std::vector<double>& levels, bool rising, double seconds)
        {
            std::vector<double> at (levels.size(), INFINITY);
            float last = 0;
            const auto blocks = (long) (seconds * rate / blockSize) + 1;

            for (long b = 0; b < blocks; ++b)
            {
                const auto out = h.render (block, blockSize);

                for (size_t n = 0; n < out.size(); n += 4)
                {
                    const double env = std::max ({ std::abs (out[n]), std::abs (out[n + 1]), std::abs (out[n + 2]), std::abs (out[n + 3]) }) / full;

                    for (size_t i = 0; i < levels.size(); ++i)
                        if (! std::isfinite (at[i]) && (rising ? env >= levels[i] : env <= levels[i]))
                            at[i] = (double) (b * blockSize + (long) n + 2) / rate;
                }

                last = peakOf ({ out.end() - 4, out.end() });
            }

            return std::make_pair (at, last / full);
        };

        // Half way, then all but a thousandth: tau ln 2 and tau ln 1000 (the set time, 0.03 % less).
        const auto [rise, plateau] = crossings ({ 0.5, 0.999 }, true, 11.0 * tau);
        EXPECT_NEAR (rise[0], tau * std::log (2.0), 0.02 * tau * std::log (2.0) + resolution) << "attack, half way";
        EXPECT_NEAR (rise[1], tau * std::log (1000.0), 0.02 * tau * std::log (1000.0) + resolution) << "attack, all but a thousandth";
        EXPECT_NEAR (20.0 * std::log10 (plateau), 0.0, 0.01) << "the level the attack reaches";

        c.gate = 0.0f;
        applyControls (h, c);
        const auto [fall, tail] = crossings ({ 0.5, 0.001 }, false, 7.6 * tau);
        EXPECT_NEAR (fall[0], tau * std::log (2.0), 0.02 * tau * std::log (2.0) + resolution) << "release, half way";
        EXPECT_NEAR (fall[1], tau * std::log (1000.0), 0.02 * tau * std::log (1000.0) + resolution) << "release to -60 dB";
        EXPECT_LT (tail, 0.001);
    }
}
