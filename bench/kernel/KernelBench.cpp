/*
 * Times the noise kernel per sample in three cases, after first checking that its float output
 * equals, bit for bit, that of ReferenceChain<float> on the same controls and input. Kernel wraps
 * mydsp with a MapUI so that controls are set by label, and every case starts from benchControls
 * and from noise drawn with fixed seeds. main parses the flags, runs the bit check, runs the
 * benchmarks through CollectingReporter, which keeps ns per sample per benchmark, and prints the
 * ratios. It returns 1 on an unknown flag or when the outputs differ, and in the second case the
 * timings still run and print.
 */
#include "bench/InterleavedRuns.h"
#include "bench/kernel/ReferenceChain.h"
#include "kernel/MapUI.h"
#include "kernel/mydsp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// ns per sample of the kernel at 48 kHz in blocks of 512: (a) Tone settled, (b) Tone sweeping,
// (c) the literal per-sample evaluation of the same chain, which recomputes the tilt
// coefficients and the normalisation on every sample.
namespace
{
    constexpr int sampleRate = 48000;
    constexpr int blockSize = 512;
    constexpr int sweepBlocks = 200; // one Tone sweep from -2 to +2 and back, about 4 s

    // The same controls go to the kernel and to the reference, with attack and release at
    // ReferenceControls' defaults. At 48000 Hz, alphaSmooth comes to exp (-12.566371 / 48000),
    // about 0.99974. An order of 2.0 switches on two of the four cut stages, since stage j
    // (counted from 1) is on while order - (j - 1) > 0.
    ReferenceControls benchControls()
    {
        ReferenceControls c;
        c.gate = 1.0f;
        c.gain = 0.7f;
        c.tone = 1.0f;
        c.alphaSmooth = std::exp (-12.566371f / (float) sampleRate); // as the processor sets it
        c.lowCutOrder = 2.0f;
        c.lowCutFreq = 60.0f;
        c.highCutOrder = 2.0f;
        c.highCutFreq = 12000.0f;
        return c;
    }

    // Depends only on block modulo sweepBlocks, so the pattern repeats every 200 blocks: block 0
    // gives -2 and block 50 gives -1.
    float sweptTone (long block)
    {
        const long phase = block % sweepBlocks;
        const float x = (float) phase / (float) (sweepBlocks / 2);
        return phase < sweepBlocks / 2 ? -2.0f + 2.0f * x : 6.0f - 2.0f * x;
    }

    // A given seed always yields the same block, so the kernel and the reference see identical
    // samples, uniform in [-1, 1).
    std::vector<float> noiseBlock (std::uint32_t seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = uniform (rng);
        return v;
    }

    struct Kernel
    {
        // map only knows the controls once buildUserInterface has registered them in it, so apply
        // must follow that call.
        Kernel()
        {
            kernel->init (sampleRate);
            kernel->buildUserInterface (&map);
            apply (benchControls());
        }

        // All ten controls are written, so the kernel starts from exactly the values the reference
        // reads.
        void apply (const ReferenceControls& c)
        {
            map.setControlValue ("GATE", c.gate);
            map.setControlValue ("GAIN", c.gain);
            map.setControlValue ("ATTACK", c.attack);
            map.setControlValue ("RELEASE", c.release);
            map.setControlValue ("TONE", c.tone);
            map.setControlValue ("ALPHA_SMOOTH", c.alphaSmooth);
            map.setControlValue ("LOW_CUT_FREQ", c.lowCutFreq);
            map.setControlValue ("LOW_CUT_ORDER", c.lowCutOrder);
            map.setControlValue ("HIGH_CUT_FREQ", c.highCutFreq);
            map.setControlValue ("HIGH_CUT_ORDER", c.highCutOrder);
        }

        void process (float* in, float* left, float* right)
        {
            float* ins[] = { in };
            float* outs[] = { left, right };
            kernel->compute (blockSize, ins, outs);
        }

        std::unique_ptr<mydsp> kernel = std::make_unique<mydsp>();
        MapUI map;
    };

    void toneSettled (benchmark::State& state)
    {
        Kernel k;
        auto input = noiseBlock (1);
        std::vector<float> left (blockSize), right (blockSize);

        // About 4 s: the Tone smoother reaches its fixed point well before.
        for (int i = 0; i < 400; ++i)
            k.process (input.data(), left.data(), right.data());

        // DoNotOptimize and ClobberMemory keep the written block from counting as unused, so
        // compute stays in the timed loop.
        for (auto _ : state)
        {
            k.process (input.data(), left.data(), right.data());
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void toneMoving (benchmark::State& state)
    {
        Kernel k;
        auto input = noiseBlock (2);
        std::vector<float> left (blockSize), right (blockSize);
        long block = 0;

        for (auto _ : state)
        {
            k.map.setControlValue ("TONE", sweptTone (block++));
            k.process (input.data(), left.data(), right.data());
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void perSampleReference (benchmark::State& state)
    {
        // The reference reads its controls once per render, so setting tone before each call
        // follows the same sweep as (b), block by block.
        ReferenceChain<float> ref (sampleRate);
        ref.controls = benchControls();
        auto input = noiseBlock (3);
        std::vector<float> out (blockSize);
        long block = 0;

        for (auto _ : state)
        {
            ref.controls.tone = sweptTone (block++);
            ref.render (blockSize, input.data(), out.data());
            benchmark::DoNotOptimize (out.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The comparison only means something if the kernel gives the reference's bits.
    bool kernelMatchesReference()
    {
        // Runs 400 blocks: the first 200 follow the sweep and the last 200 hold Tone at 1.0, so
        // that the settling is compared too. Each block gets fresh noise seeded by its index.
        Kernel k;
        ReferenceChain<float> ref (sampleRate);
        ref.controls = benchControls();
        std::vector<float> left (blockSize), right (blockSize), expected (blockSize);

        for (long block = 0; block < 2 * sweepBlocks; ++block)
        {
            const float tone = block < sweepBlocks ? sweptTone (block) : 1.0f;
            k.map.setControlValue ("TONE", tone);
            ref.controls.tone = tone;
            auto input = noiseBlock ((std::uint32_t) block);
            k.process (input.data(), left.data(), right.data());
            ref.render (blockSize, input.data(), expected.data());

            // memcmp compares bytes, so any difference counts, even +0 against -0. Both output
            // channels must equal the single reference output.
            if (std::memcmp (left.data(), expected.data(), sizeof (float) * blockSize) != 0
                || std::memcmp (right.data(), expected.data(), sizeof (float) * blockSize) != 0)
                return false;
        }

        return true;
    }

    // Passes each result on to the console and keeps one ns-per-sample figure per benchmark for
    // main. GetAdjustedCPUTime is the CPU time per iteration in the benchmark's unit, nanoseconds
    // here, and one iteration renders one block, so 2048 ns gives 2048 / 512 = 4 ns per sample. A
    // median overwrites any entry, while a single run is kept only when nothing is recorded yet.
    class CollectingReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                // With repetitions, the median of each benchmark; otherwise its single run.
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    nsPerSample[run.run_name.function_name] = run.GetAdjustedCPUTime() / blockSize;
                else if (run.run_type == Run::RT_Iteration && nsPerSample.count (run.run_name.function_name) == 0)
                    nsPerSample[run.run_name.function_name] = run.GetAdjustedCPUTime() / blockSize;
            }
        }

        std::map<std::string, double> nsPerSample;
    };
}

// Repeated and interleaved, so that a burst of load on the machine hits all three alike.
BENCHMARK (toneSettled)->Name ("a_kernel_tone_settled")->Unit (benchmark::kNanosecond)->Repetitions (7)->ReportAggregatesOnly (true);
BENCHMARK (toneMoving)->Name ("b_kernel_tone_moving")->Unit (benchmark::kNanosecond)->Repetitions (7)->ReportAggregatesOnly (true);
BENCHMARK (perSampleReference)->Name ("c_per_sample_reference")->Unit (benchmark::kNanosecond)->Repetitions (7)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    if (! initialiseInterleaved (argc, argv))
        return 1;

    // Apart from a flag error, only this check decides the exit status; the benchmarks run either
    // way.
    const bool identical = kernelMatchesReference();
    std::printf ("kernel output bit-identical to the per-sample reference: %s\n", identical ? "yes" : "NO");

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const auto& ns = reporter.nsPerSample;
    std::printf ("\nsizeof(mydsp): %zu bytes\n", sizeof (mydsp));

    const auto a = ns.find ("a_kernel_tone_settled"), b = ns.find ("b_kernel_tone_moving"),
               c = ns.find ("c_per_sample_reference");

    // A filter that leaves out any of the three benchmarks leaves its name unrecorded, and then no
    // summary is printed.
    if (a != ns.end() && b != ns.end() && c != ns.end())
    {
        std::printf ("ns per sample at %d Hz, blocks of %d (median of the repetitions):\n", sampleRate, blockSize);
        std::printf ("  (a) Tone settled:          %8.2f\n", a->second);
        std::printf ("  (b) Tone moving:           %8.2f\n", b->second);
        std::printf ("  (c) per-sample reference:  %8.2f\n", c->second);
        // The targets are only printed: with (c) at 20 ns and (a) at 4 ns, this line shows 5.00x.
        std::printf ("  (c)/(a) = %.2fx (target >= 5)\n", c->second / a->second);
        std::printf ("  (c)/(b) = %.2fx (target >= 1)\n", c->second / b->second);
    }

    return identical ? 0 : 1;
}
