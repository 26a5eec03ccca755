/*
 * Runs scripted scenarios through the kernel and through two reference chains, one in double and
 * one in float, over the same white noise at eleven sample rates. A scenario is a list of phases.
 * For each phase, renderScenario clears all three if asked, applies the phase's controls to all
 * three, and renders the phase in 256-sample blocks with its own seed; the phase outputs are then
 * appended. The kernel's left output is compared with the double chain within a tolerance, with
 * the float chain bit for bit, and with its own right output exactly. State carries over from
 * phase to phase, so later phases test control changes on a running chain.
 */
#include "tests/kernel/KernelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    struct Phase
    {
        ReferenceControls controls;
        int samples;
        // When set, the kernel and both reference chains are cleared before the phase's controls
        // are applied, so all three restart from the same state.
        bool clearFirst = false; // as the release path clears the kernel
    };

    struct Scenario
    {
        const char* name;
        std::vector<Phase> phases;
    };

    // Arguments run gate, tone, then the low-cut order and frequency, then the high-cut order and
    // frequency. Gain is fixed at 0.8, and alphaSmooth keeps ReferenceControls' default unless a
    // caller overrides it.
    ReferenceControls make (float gate, float tone, float lowOrder, float lowFreq,
                            float highOrder, float highFreq, float attack = 0.005f, float release = 0.002f)
    {
        ReferenceControls c;
        c.gate = gate;
        c.gain = 0.8f;
        c.tone = tone;
        c.lowCutOrder = lowOrder;
        c.lowCutFreq = lowFreq;
        c.highCutOrder = highOrder;
        c.highCutFreq = highFreq;
        c.attack = attack;
        c.release = release;
        return c;
    }

    // Phases that start at their Tone (a smoothing pole of 0 for the first block) and keep it.
    std::vector<Phase> jumpToTone (const ReferenceControls& c, int samples)
    {
        // The first phase lasts exactly one 256-sample block; the second restores c's alphaSmooth
        // and runs samples - 256 more, so the total stays samples. Callers pass at least 256.
        auto first = c;
        first.alphaSmooth = 0.0f;
        return { { first, 256 }, { c, samples - 256 } };
    }

    std::vector<Phase> concat (std::vector<Phase> a, const std::vector<Phase>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Envelope times are scaled to the rate, so that every rate covers the same share of them.
    std::vector<Scenario> scenarios (int rate)
    {
        // Times are written for 48 kHz and scaled by s. At 96000 Hz, s = 0.5, so 0.1f * s becomes
        // a 0.05 s attack.
        const float s = 48000.0f / (float) rate;

        // alphaSmooth stays at 0.997 through every phase, so each of the three 4000-sample phases
        // starts from the previous Tone instead of jumping to the new one.
        auto sweep = [] (float tone)
        {
            auto c = make (1, tone, 2, 120, 1, 9000);
            c.alphaSmooth = 0.997f;
            return c;
        };

        return {
            { "white", { { make (1, 0, 0, 200, 0, 2000), 8192 } } },
            { "red with both cuts", jumpToTone (make (1, -2, 4, 80, 2, 6000, 0.1f * s), 8192) },
            { "violet, attack then release",
              concat (jumpToTone (make (1, 2, 1, 500, 3, 1500, 0.2f * s, 0.05f * s), 6000),
                      { { make (0, 2, 1, 500, 3, 1500, 0.2f * s, 0.05f * s), 6000 } }) },
            { "saturated cut-offs", { { make (1, 1.3f, 4, 20000, 4, 20000), 8192 } } },
            { "stages switched on and off",
              concat (jumpToTone (make (1, -0.7f, 0, 300, 0, 3000), 3000),
                      { { make (1, -0.7f, 3, 300, 2, 3000), 3000 },
                        { make (1, -0.7f, 1, 300, 4, 3000), 3000 },
                        { make (1, -0.7f, 0, 300, 0, 3000), 3000 },
                        { make (1, -0.7f, 4, 300, 1, 3000), 3000 } }) },
            { "tone sweep", { { sweep (-2), 4000 }, { sweep (2), 4000 }, { sweep (0.5f), 4000 } } },
            { "fractional orders, fractional gate",
              { { make (0.6f, 0.4f, 1.5f, 250, 2.5f, 4000, 0.3f * s, 0.01f * s), 8192 } } },
            { "cut-offs glide, long attack, then a clear",
              { { make (1, -1, 2, 100, 2, 8000, 20), 3000 },
                { make (1, -1, 2, 3000, 2, 300, 20), 3000 },
                { make (1, -1, 3, 40, 1, 20000, 20), 3000 },
                { make (1, 1.5f, 4, 1500, 4, 2500), 3000, true },
                { make (1, 1.5f, 4, 1500, 4, 2500), 3000 } } },
        };
    }

    struct Rendered
    {
        std::vector<float> left, right, exact;
        std::vector<double> golden;
    };

    Rendered renderScenario (int rate, const Scenario& scenario)
    {
        // The kernel and both chains get the same block boundaries within each phase.
        constexpr int blockSize = 256;
        KernelHarness kernel (rate);
        ReferenceChain<double> golden (rate);
        ReferenceChain<float> exact (rate);
        Rendered r;
        // The seed starts at 7 and rises once per phase. Each phase therefore gets fresh noise,
        // while every test and rate renders the same input for a given scenario.
        std::uint32_t seed = 7;

        for (const auto& phase : scenario.phases)
        {
            if (phase.clearFirst)
            {
                kernel.kernel->instanceClear();
                golden.clear();
                exact.clear();
            }

            // Controls for all three are set before the phase's first block, so they change at the
            // same sample everywhere.
            applyControls (kernel, phase.controls);
            golden.controls = phase.controls;
            exact.controls = phase.controls;

            const auto input = whiteNoise ((size_t) phase.samples, seed++);
            std::vector<float> right;
            // render fills right with the kernel's second output channel.
            const auto left = kernel.render (input, blockSize, &right);
            r.left.insert (r.left.end(), left.begin(), left.end());
            r.right.insert (r.right.end(), right.begin(), right.end());

            std::vector<double> g (input.size());
            std::vector<float> e (input.size());

            // The references are fed in the same 256-sample slices as the kernel, with the last
            // slice shorter when the phase length is not a multiple of 256.
            for (size_t start = 0; start < input.size(); start += blockSize)
            {
                const int n = (int) std::min<size_t> (blockSize, input.size() - start);
                golden.render (n, input.data() + start, g.data() + start);
                exact.render (n, input.data() + start, e.data() + start);
            }

            r.golden.insert (r.golden.end(), g.begin(), g.end());
            r.exact.insert (r.exact.end(), e.begin(), e.end());
        }

        return r;
    }

    // Root-mean-square over the whole signal; it scales the error bound.
    double rms (const std::vector<double>& x)
    {
        double sum = 0;
        for (double v : x)
            sum += v * v;
        return std::sqrt (sum / (double) x.size());
    }
}

// The parameter is the sample rate in Hz, passed both to the kernel's init and to the reference
// chains.
class KernelChainTest : public ::testing::TestWithParam<int> {};

// The kernel against an independent double-precision statement of the chain.
TEST_P (KernelChainTest, MatchesGoldenModel)
{
    const int rate = GetParam();

    for (const auto& scenario : scenarios (GetParam()))
    {
        SCOPED_TRACE (scenario.name);
        const auto r = renderScenario (rate, scenario);
        const double level = rms (r.golden);
        // A near-silent reference would make the relative bound meaningless, so each scenario must
        // reach an RMS above 1e-4.
        ASSERT_GT (level, 1.0e-4);

        double worst = 0;
        size_t worstAt = 0;

        for (size_t i = 0; i < r.left.size(); ++i)
        {
            const double err = std::abs ((double) r.left[i] - r.golden[i]);
            // The !isfinite test makes a NaN or infinite error the reported worst, because NaN
            // compares false with > and would otherwise be skipped. The EXPECT_LE below then fails
            // on it.
            if (err > worst || ! std::isfinite (err))
            {
                worst = err;
                worstAt = i;
            }
        }

        // Where the cuts leave the output far quieter than the chain's inner signals (violet cut at
        // 1.5 kHz at the highest rates), float's resolution of those signals sets the floor.
        EXPECT_LE (worst, std::max (1.0e-3 * level, 1.0e-6)) << "at sample " << worstAt << ", rms " << level;
    }
}

// Caching the Tone coefficients must not change a single bit of the output.
TEST_P (KernelChainTest, IsBitIdenticalToPerSampleEvaluation)
{
    const int rate = GetParam();

    for (const auto& scenario : scenarios (GetParam()))
    {
        SCOPED_TRACE (scenario.name);
        const auto r = renderScenario (rate, scenario);
        ASSERT_EQ (r.left.size(), r.exact.size());

        // memcmp compares bit patterns, so -0.0 against 0.0, or NaNs with different bits, count as
        // differences even where == would not.
        const auto mismatch = std::mismatch (r.left.begin(), r.left.end(), r.exact.begin(),
                                             [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; });
        EXPECT_TRUE (mismatch.first == r.left.end())
            << "first difference at sample " << (mismatch.first - r.left.begin());
    }
}

TEST_P (KernelChainTest, BothOutputsAreIdentical)
{
    for (const auto& scenario : scenarios (GetParam()))
    {
        SCOPED_TRACE (scenario.name);
        const auto r = renderScenario (GetParam(), scenario);
        // Vector == compares every element with float ==, so both channels must agree at every
        // sample of every phase.
        EXPECT_TRUE (r.left == r.right);
    }
}

// 41 to 43 kHz: the top pole's hold lets go between them.
INSTANTIATE_TEST_SUITE_P (Rates, KernelChainTest, ::testing::Values (8000, 22050, 41000, 42000, 43000, 44100, 48000,
                                                                    96000, 192000, 384000, 768000));
