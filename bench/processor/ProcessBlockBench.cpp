/*
 * Times the processor's processBlock at block sizes 64, 512 and 4096 against the kernel's compute
 * alone on the same controls, and reports their ratio per frame. runProcessBlock drives a whole
 * processor, with Tone either settled or sweeping. runKernel builds a CRVProcessorGraph on a
 * processor's parameter state and times only the kernel inside it. main points HOME at a temporary
 * folder, runs the benchmarks inside a JUCE initialiser scope, and prints median and
 * fastest-repetition tables from RatioReporter. It returns 1 on an unknown flag and 2 when no
 * folder could be made.
 */
#include "bench/InterleavedRuns.h"
#include "bench/TemporaryHome.h"
#include "processor/CRVNoiseGenerator.h"
#include "processor/PluginProcessor.h"
#include "kernel/mydsp.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// processBlock cost at 48 kHz, stereo, Gate on, against the kernel's own compute on the same
// controls in the same run. "cpu_percent" is the share of one core that real-time rendering at
// 48 kHz takes.
namespace
{
    constexpr double sampleRate = 48000.0;
    // The goal is only printed with the table; no result is checked against it.
    constexpr double goal = 1.25; // processBlock per frame at most this many times the kernel's

    // userValue is in the parameter's own units, for example 3.0 for TONE, and convertTo0to1 maps
    // it into the normalised range that setValueNotifyingHost expects.
    void setParameter (CRVHissGardenAudioProcessor& p, const char* id, float userValue)
    {
        auto* parameter = p.parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (userValue));
    }

    // Called before prepareToPlay, or before the graph is prepared, so both start with Gate on and
    // Tone at 3.0.
    void setUp (CRVHissGardenAudioProcessor& p)
    {
        setParameter (p, "GATE", 1.0f);
        setParameter (p, "TONE", 3.0f);
    }

    // Ten seconds, so that the envelope, the gain and the Tone smoother have settled.
    constexpr int settleSamples = (int) sampleRate * 10;

    void runProcessBlock (benchmark::State& state, bool toneMoving)
    {
        const auto blockSize = (int) state.range (0);

        CRVHissGardenAudioProcessor p;
        setUp (p);
        p.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // 480000 samples is 7500 blocks of 64, but 4096 does not divide it, so 118 blocks (483328
        // samples) run at that size.
        for (int done = 0; done < settleSamples; done += blockSize)
            p.processBlock (buffer, midi);

        // Steps of 0.01 from -6 up to 6, then back to -6, which is about 1200 blocks per ramp.
        float tone = -6.0f;
        const auto start = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            if (toneMoving)
            {
                // A slow sweep keeps the Tone smoother moving in every sample.
                tone = tone >= 6.0f ? -6.0f : tone + 0.01f;
                // Writes TONE in its own units straight into the raw value in the parameter state,
                // without setParameter's normalisation or host notification.
                p.parameterState.getRawParameterValue ("TONE")->store (tone);
            }

            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        // Wall time over the audio time rendered: 1000 blocks of 512 are about 10.67 s of audio,
        // so taking 0.107 s gives about 1 percent.
        state.counters["cpu_percent"] = 100.0 * elapsed.count() / audioSeconds;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The kernel alone: the graph writes the controls exactly as processBlock does and settles
    // them, then only compute runs, on one block of noise, under the same denormal mode.
    void runKernel (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);

        CRVHissGardenAudioProcessor p;
        setUp (p);
        // Built on the same parameter state that setUp wrote, so its controls match those in
        // runProcessBlock.
        CRVProcessorGraph graph (p.parameterState, 0, 2);
        graph.prepare (sampleRate, blockSize);

        // Declared before the settle renders, so they and the timed loop run under the same mode.
        const juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int done = 0; done < settleSamples; done += blockSize)
            graph.render (buffer);

        std::vector<float> input ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize);
        // One block of noise is made once and fed to every iteration.
        CRVNoiseGenerator().fillNoise (input.data(), blockSize);
        float* ins[] = { input.data() };
        float* outs[] = { left.data(), right.data() };
        auto* kernel = graph.getSynth().getKernel();

        for (auto _ : state)
        {
            kernel->compute (blockSize, ins, outs);
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void BM_ProcessBlock_ToneSettled (benchmark::State& state) { runProcessBlock (state, false); }
    void BM_ProcessBlock_ToneMoving (benchmark::State& state)  { runProcessBlock (state, true); }
    void BM_Kernel_ToneSettled (benchmark::State& state)       { runKernel (state); }

    // Per frame is the CPU time per iteration divided by the block size parsed from the run's
    // args, so 10240 ns for a block of 512 gives 20 ns. Keys are the function name and then the
    // args string, so the tables list sizes in string order: 4096, 512, 64.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                // With repetitions, the median of each benchmark; otherwise its single run.
                const auto perFrame = run.GetAdjustedCPUTime() / (double) std::stoi (run.run_name.args);

                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    nsPerFrame[run.run_name.function_name][run.run_name.args] = perFrame;
                else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                    minNsPerFrame[run.run_name.function_name][run.run_name.args] = perFrame;
                else if (run.run_type == Run::RT_Iteration)
                    nsPerFrame[run.run_name.function_name].emplace (run.run_name.args, perFrame);
            }
        }

        std::map<std::string, std::map<std::string, double>> nsPerFrame, minNsPerFrame;
    };
}

// The fastest repetition is what each costs without the machine's other work; shown beside the median.
double fastest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }

BENCHMARK (BM_ProcessBlock_ToneSettled)->Arg (64)->Arg (512)->Arg (4096)->Repetitions (9)->ComputeStatistics ("min", fastest)->ReportAggregatesOnly (true);
BENCHMARK (BM_Kernel_ToneSettled)->Arg (64)->Arg (512)->Arg (4096)->Repetitions (9)->ComputeStatistics ("min", fastest)->ReportAggregatesOnly (true);
// Without repetitions its runs reach nsPerFrame as single runs, and main prints no table for it.
BENCHMARK (BM_ProcessBlock_ToneMoving)->Arg (64)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    if (! initialiseInterleaved (argc, argv))
        return 1;

    // Created before any processor and destroyed last, after the inner scope has closed, so the
    // folder outlives every processor the benchmarks build.
    const TemporaryHome home;

    if (! home.isValid())
        return 2;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        // operator[] inserts an empty map for a name that never ran, for example one left out by a
        // filter, and the empty checks then skip the heading.
        const auto& block = reporter.nsPerFrame["BM_ProcessBlock_ToneSettled"];
        const auto& kernel = reporter.nsPerFrame["BM_Kernel_ToneSettled"];

        if (! block.empty() && ! kernel.empty())
            std::printf ("\nns per frame with Tone settled, processBlock against the kernel alone (median; goal <= %.2f):\n", goal);

        for (const auto& [size, ns] : block)
        {
            const auto k = kernel.find (size);

            // Only sizes present in both benchmarks are printed; 25 ns against 20 ns gives a ratio
            // of 1.25, right at the goal.
            if (k != kernel.end())
                std::printf ("  block %5s: processBlock %7.2f, kernel %7.2f, ratio %.2f\n",
                             size.c_str(), ns, k->second, ns / k->second);
        }

        const auto& fastestBlock = reporter.minNsPerFrame["BM_ProcessBlock_ToneSettled"];
        const auto& fastestKernel = reporter.minNsPerFrame["BM_Kernel_ToneSettled"];

        if (! fastestBlock.empty() && ! fastestKernel.empty())
            std::printf ("the same, fastest repetition of each:\n");

        for (const auto& [size, ns] : fastestBlock)
        {
            const auto k = fastestKernel.find (size);

            if (k != fastestKernel.end())
                std::printf ("  block %5s: processBlock %7.2f, kernel %7.2f, ratio %.2f\n",
                             size.c_str(), ns, k->second, ns / k->second);
        }
    }

    return 0;
}
