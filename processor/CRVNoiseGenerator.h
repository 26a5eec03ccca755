#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The synth stage's white-noise source: a 64-bit Mersenne Twister with the standard MT19937-64
    parameters (the sequence of std::mt19937_64), whose outputs become noise samples in [-1, 1]. */
class CRVNoiseGenerator
{
public:
    /** The standard default seed. */
    static constexpr std::uint64_t defaultSeed = 5489u;

    /** Seeds the generator as std::mt19937_64 (seed) does. */
    explicit CRVNoiseGenerator (std::uint64_t seed = defaultSeed) noexcept;

    /** The next 64-bit output. */
    std::uint64_t operator()() noexcept;

    /** Writes the next count outputs, each through toNoiseSample, into dest. */
    void fillNoise (float* dest, int count) noexcept;

    /** output × 2^-64, rounded to nearest: the bits of (double) output × 0x1p-64, without the
        branch on the top bit that the direct conversion compiles to. */
    static double toUnitInterval (std::uint64_t output) noexcept;

    /** 2 × (the unit value as float) − 1; the largest outputs round to exactly 1. */
    static float toNoiseSample (std::uint64_t output) noexcept;

private:
    static constexpr std::size_t stateSize = 312;

    void twist() noexcept;

    std::array<std::uint64_t, stateSize> state {};
    std::size_t index = stateSize; // next state word to temper; stateSize means twist first
};
