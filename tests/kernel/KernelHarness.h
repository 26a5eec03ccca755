#pragma once

#include "kernel/MapUI.h"
#include "kernel/mydsp.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

/** A kernel with its control map, driven the way the audio callback drives it. */
struct KernelHarness
{
    explicit KernelHarness (int sampleRate)
    {
        kernel->init (sampleRate);
        kernel->buildUserInterface (&map);
    }

    void set (const std::string& name, float value) { map.setControlValue (name, value); }

    /** Renders input in blocks; the second output channel goes to right when given. */
    std::vector<float> render (const std::vector<float>& input, int blockSize = 256,
                               std::vector<float>* right = nullptr)
    {
        std::vector<float> left (input.size());

        if (right != nullptr)
            right->assign (input.size(), 0.0f);

        std::vector<float> scratch (input.size());

        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min<size_t> ((size_t) blockSize, input.size() - start);
            float* ins[] = { const_cast<float*> (input.data() + start) };
            float* outs[] = { left.data() + start, (right != nullptr ? right->data() : scratch.data()) + start };
            kernel->compute (n, ins, outs);
        }

        return left;
    }

    std::unique_ptr<mydsp> kernel = std::make_unique<mydsp>();
    MapUI map;
};

/** Deterministic white noise in [-1, 1). */
inline std::vector<float> whiteNoise (size_t length, std::uint32_t seed = 1)
{
    std::mt19937 rng (seed);
    std::vector<float> noise (length);

    for (auto& x : noise)
        x = (float) ((double) rng() / 2147483648.0 - 1.0);

    return noise;
}

#include "bench/kernel/ReferenceChain.h"

/** Writes every control of c into the kernel by label. */
inline void applyControls (KernelHarness& h, const ReferenceControls& c)
{
    h.set ("GATE", c.gate);
    h.set ("GAIN", c.gain);
    h.set ("ATTACK", c.attack);
    h.set ("RELEASE", c.release);
    h.set ("TONE", c.tone);
    h.set ("ALPHA_SMOOTH", c.alphaSmooth);
    h.set ("LOW_CUT_FREQ", c.lowCutFreq);
    h.set ("LOW_CUT_ORDER", c.lowCutOrder);
    h.set ("HIGH_CUT_FREQ", c.highCutFreq);
    h.set ("HIGH_CUT_ORDER", c.highCutOrder);
}
