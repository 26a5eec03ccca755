#include "processor/CRVNoiseGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // The direct conversion, which rounds to nearest (with a branch on the top bit).
    double directUnit (std::uint64_t x)
    {
        return (double) x * 0x1p-64;
    }

    float directSample (std::uint64_t x)
    {
        return 2.0f * (float) directUnit (x) - 1.0f;
    }

    bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

    // Values where the conversion has to decide: powers of two and their neighbours, and for every
    // bit length above 53 the values just below, at and above half a unit in the last place, with
    // an even and an odd last kept bit (ties go to even).
    std::vector<std::uint64_t> roundingCases()
    {
        std::vector<std::uint64_t> v { 0, 1, 2, 3, std::numeric_limits<std::uint64_t>::max(),
                                       std::numeric_limits<std::uint64_t>::max() - 1,
                                       0xffffffffull, 0x100000000ull, 0xffffffff00000000ull, 0x00000000ffffffffull,
                                       0x80000000ull, 0x8000000080000000ull, 0xfffffffffffff800ull, 0xfffffffffffffc00ull,
                                       0xfffffffffffffbffull, 0xfffffffffffff7ffull };

        for (int bit = 0; bit < 64; ++bit)
        {
            const auto p = std::uint64_t (1) << bit;
            v.insert (v.end(), { p, p - 1, p + 1, ~p, p | (p >> 1) });
        }

        for (int length = 54; length <= 64; ++length)
        {
            const int dropped = length - 53;
            const auto half = std::uint64_t (1) << (dropped - 1);

            for (std::uint64_t kept : { (std::uint64_t (1) << 52), (std::uint64_t (1) << 52) | 1u,
                                        (std::uint64_t (1) << 53) - 1, (std::uint64_t (1) << 53) - 2,
                                        std::uint64_t (0x1a5a5a5a5a5a5ull), std::uint64_t (0x1a5a5a5a5a5a4ull) })
            {
                const auto base = kept << dropped;
                v.insert (v.end(), { base, base + half - 1, base + half, base + half + 1, base + 2 * half - 1 });
            }
        }

        return v;
    }
}

TEST (NoiseGenerator, UnitConversionHasTheBitsOfTheDirectConversion)
{
    auto check = [] (std::uint64_t x)
    {
        const auto unit = CRVNoiseGenerator::toUnitInterval (x);
        const auto sample = CRVNoiseGenerator::toNoiseSample (x);

        if (! sameBits (unit, directUnit (x)) || ! sameBits (sample, directSample (x)))
        {
            ADD_FAILURE() << std::hex << "0x" << x << std::hexfloat << ": " << unit << " against " << directUnit (x);
            return false;
        }

        return true;
    };

    for (auto x : roundingCases())
        ASSERT_TRUE (check (x));

    // Random values, and random values of every bit length (so small ones are covered too).
    std::mt19937_64 random (12345u);

    for (int i = 0; i < 4000000; ++i)
    {
        const auto x = random();
        ASSERT_TRUE (check (x));
        ASSERT_TRUE (check (x >> (i % 64)));
    }

    // Ends of the range: 0 gives -1, the top outputs round to exactly 1, the middle to 0.
    EXPECT_EQ (CRVNoiseGenerator::toNoiseSample (0), -1.0f);
    EXPECT_EQ (CRVNoiseGenerator::toNoiseSample (std::numeric_limits<std::uint64_t>::max()), 1.0f);
    EXPECT_EQ (CRVNoiseGenerator::toUnitInterval (std::numeric_limits<std::uint64_t>::max()), 1.0);
    EXPECT_EQ (CRVNoiseGenerator::toNoiseSample (std::uint64_t (1) << 63), 0.0f);
    EXPECT_NEAR (CRVNoiseGenerator::toNoiseSample (std::uint64_t (3) << 62), 0.5f, 1.0e-7f);
}

TEST (NoiseGenerator, OutputsAreTheStandardSequence)
{
    for (std::uint64_t seed : { CRVNoiseGenerator::defaultSeed, std::uint64_t (0), std::uint64_t (1),
                                std::numeric_limits<std::uint64_t>::max() })
    {
        CRVNoiseGenerator generator (seed);
        std::mt19937_64 reference (seed);

        for (int i = 0; i < 100000; ++i)
            ASSERT_EQ (generator(), reference()) << "seed " << seed << ", output " << i;
    }

    // The first output of the default seed, as the C++ standard requires of std::mt19937_64.
    EXPECT_EQ (CRVNoiseGenerator()(), 14514284786278117030ull);
}

TEST (NoiseGenerator, FilledSamplesContinueTheSequence)
{
    // Runs that start and end anywhere within and across the 312-word state, mixed with single outputs.
    CRVNoiseGenerator generator;
    std::mt19937_64 reference (5489u);
    std::vector<float> block;
    int position = 0;

    for (int length : { 0, 1, 311, 312, 313, 0, 624, 5, 1000, 2, 4096, 1, 7 })
    {
        block.assign ((size_t) length + 1, 123.0f);
        generator.fillNoise (block.data(), length);

        for (int i = 0; i < length; ++i, ++position)
            ASSERT_TRUE (sameBits (block[(size_t) i], directSample (reference()))) << "sample " << position;

        EXPECT_EQ (block[(size_t) length], 123.0f) << "wrote past " << length;
        ASSERT_EQ (generator(), reference()) << "after sample " << position++;
    }

    generator.fillNoise (nullptr, -5); // nothing to write, nothing consumed
    EXPECT_EQ (generator(), reference());
}
