#include "processor/CRVNoiseGenerator.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr std::size_t shift = 156;
    constexpr std::uint64_t matrixA = 0xb5026f5aa96619e9ull;
    constexpr std::uint64_t upperMask = 0xffffffff80000000ull;
    constexpr std::uint64_t lowerMask = 0x7fffffffull;

    inline std::uint64_t temper (std::uint64_t z) noexcept
    {
        z ^= (z >> 29) & 0x5555555555555555ull;
        z ^= (z << 17) & 0x71d67fffeda60000ull;
        z ^= (z << 37) & 0xfff7eee000000000ull;
        z ^= z >> 43;
        return z;
    }

    // The twist of one word; the matrix goes in through a mask, not a branch on the random low bit.
    inline std::uint64_t twisted (std::uint64_t word, std::uint64_t next, std::uint64_t far) noexcept
    {
        const auto y = (word & upperMask) | (next & lowerMask);
        return far ^ (y >> 1) ^ ((std::uint64_t (0) - (y & 1u)) & matrixA);
    }

    inline double fromBits (std::uint64_t bits) noexcept
    {
        double d;
        std::memcpy (&d, &bits, sizeof d);
        return d;
    }
}

CRVNoiseGenerator::CRVNoiseGenerator (std::uint64_t seed) noexcept
{
    state[0] = seed;

    for (std::size_t i = 1; i < stateSize; ++i)
        state[i] = 6364136223846793005ull * (state[i - 1] ^ (state[i - 1] >> 62)) + i;
}

void CRVNoiseGenerator::twist() noexcept
{
    for (std::size_t k = 0; k < stateSize - shift; ++k)
        state[k] = twisted (state[k], state[k + 1], state[k + shift]);

    for (std::size_t k = stateSize - shift; k < stateSize - 1; ++k)
        state[k] = twisted (state[k], state[k + 1], state[k + shift - stateSize]);

    state[stateSize - 1] = twisted (state[stateSize - 1], state[0], state[shift - 1]);
    index = 0;
}

std::uint64_t CRVNoiseGenerator::operator()() noexcept
{
    if (index >= stateSize)
        twist();

    return temper (state[index++]);
}

double CRVNoiseGenerator::toUnitInterval (std::uint64_t output) noexcept
{
    // Each 32-bit half is exact in a double's mantissa: the high half as 2^84 + high × 2^32, the low
    // half as 2^52 + low. Taking the offsets off the high half is exact, so the one addition is the
    // only rounding, to nearest, of the exact output; scaling by 2^-64 is exact.
    const auto high = fromBits (0x4530000000000000ull | (output >> 32)) - 0x1.00000001p84;
    const auto low = fromBits (0x4330000000000000ull | (output & 0xffffffffull));
    return (high + low) * 0x1p-64;
}

float CRVNoiseGenerator::toNoiseSample (std::uint64_t output) noexcept
{
    return 2.0f * (float) toUnitInterval (output) - 1.0f;
}

void CRVNoiseGenerator::fillNoise (float* dest, int count) noexcept
{
    auto remaining = (std::size_t) std::max (0, count);

    while (remaining > 0)
    {
        if (index >= stateSize)
            twist();

        // A straight run over the state words, which the compiler turns into vector code.
        const auto run = std::min (remaining, stateSize - index);
        const auto* words = state.data() + index;

        for (std::size_t i = 0; i < run; ++i)
            dest[i] = toNoiseSample (temper (words[i]));

        dest += run;
        index += run;
        remaining -= run;
    }
}
