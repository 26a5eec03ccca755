#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

// processBlock cost at 48 kHz, stereo, Gate on. "cpu_percent" is the share of one core that
// real-time rendering at 48 kHz takes.
namespace
{
    constexpr double sampleRate = 48000.0;

    void setParameter (CRVHissGardenAudioProcessor& p, const char* id, float userValue)
    {
        auto* parameter = p.parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (userValue));
    }

    void runProcessBlock (benchmark::State& state, bool toneMoving)
    {
        const auto blockSize = (int) state.range (0);

        CRVHissGardenAudioProcessor p;
        setParameter (p, "GATE", 1.0f);
        setParameter (p, "TONE", 3.0f);
        p.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Ten seconds, so that the envelope, the gain and the Tone smoother have settled.
        for (int done = 0; done < (int) sampleRate * 10; done += blockSize)
            p.processBlock (buffer, midi);

        float tone = -6.0f;
        const auto start = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            if (toneMoving)
            {
                // A slow sweep keeps the Tone smoother moving in every sample.
                tone = tone >= 6.0f ? -6.0f : tone + 0.01f;
                p.parameterState.getRawParameterValue ("TONE")->store (tone);
            }

            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["cpu_percent"] = 100.0 * elapsed.count() / audioSeconds;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void BM_ProcessBlock_ToneSettled (benchmark::State& state) { runProcessBlock (state, false); }
    void BM_ProcessBlock_ToneMoving (benchmark::State& state)  { runProcessBlock (state, true); }
}

BENCHMARK (BM_ProcessBlock_ToneSettled)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (BM_ProcessBlock_ToneMoving)->Arg (64)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    // The processor reads the settings file and scans the preset folder: keep it away from the real home.
    std::string pattern = (std::filesystem::temp_directory_path() / "hissgarden-bench-XXXXXX").string();
    const char* home = ::mkdtemp (pattern.data());

    if (home == nullptr)
        return 2;

    ::setenv ("HOME", home, 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return 0;
}
