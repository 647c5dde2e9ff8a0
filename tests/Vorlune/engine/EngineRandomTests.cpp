/*
 * Checks the random generator against fixed draws and against itself. The main tool is a twin: a
 * second generator with the same seed is advanced by hand by the number of draws a call should
 * use, and the next values of both must then agree. That catches a call that returns the right
 * number but leaves the sequence in the wrong place.
 */
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

using namespace Zividuz::Engine;

namespace {

std::vector<int32_t> Draws(int32_t seed, int count)
{
    EngineRandom r(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(r.Next());
    return out;
}

} // namespace

TEST(EngineRandom, SeedZeroGivesTheSubtractiveSequence)
{
    // The published first draws of the subtractive generator seeded with 0.
    EXPECT_EQ(Draws(0, 5), (std::vector<int32_t>{1559595546, 1755192844, 1649316166, 1198642031, 442452829}));
    EngineRandom r(0);
    EXPECT_DOUBLE_EQ(r.NextDouble(), 1559595546 * (1.0 / 2147483647));
}

TEST(EngineRandom, SeedsShareSequencesByMagnitude)
{
    EXPECT_EQ(Draws(12345, 20), Draws(-12345, 20));
    // The minimum int has no positive counterpart, so it shares the maximum's sequence, not that
    // of 0.
    EXPECT_EQ(Draws(std::numeric_limits<int32_t>::min(), 20), Draws(std::numeric_limits<int32_t>::max(), 20));
    EXPECT_NE(Draws(0, 20), Draws(std::numeric_limits<int32_t>::min(), 20));
    EngineRandom r(7);
    r.Next();
    r.SetSeed(12345);
    EXPECT_EQ(r.Next(), Draws(12345, 1)[0]);
}

TEST(EngineRandom, RangesConsumeTheStatedNumberOfDraws)
{
    // Both must stay in step from here on, so an extra call on one side breaks each later
    // comparison. Even Next(0) and Next(5, 5), whose results are fixed, use up one draw.
    EngineRandom r(99), twin(99);
    EXPECT_EQ(r.Next(0), 0);
    twin.Next();
    EXPECT_EQ(r.Next(5, 5), 5);
    twin.Next();
    EXPECT_EQ(r.Next(), twin.Next());

    // Bounded ranges scale one sample.
    const double sample = twin.Sample();
    EXPECT_EQ(r.Next(10, 20), static_cast<int32_t>(sample * 10) + 10);
    EXPECT_EQ(r.Next(), twin.Next());

    // The full range takes two draws: the second one's parity picks the sign of the first.
    const int32_t first = twin.Next();
    const int32_t second = twin.Next();
    const double signedFirst = second % 2 == 0 ? -static_cast<double>(first) : first;
    // Maps the signed draw to a fraction: -2147483646 gives 0. The next line scales it by the
    // range's width, 4294967295, in 64 bits because that exceeds an int.
    const double large = (signedFirst + 2147483646.0) / 4294967293.0;
    const int64_t expected = static_cast<int64_t>(large * 4294967295.0) - 2147483648LL;
    EXPECT_EQ(r.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()), expected);
    EXPECT_EQ(r.Next(), twin.Next());
}

TEST(EngineRandom, NextBytesTakesTheLowByteOfEachDraw)
{
    EngineRandom r(3), twin(3);
    std::array<uint8_t, 5> bytes{};
    r.NextBytes(bytes);
    for (const uint8_t b : bytes)
        EXPECT_EQ(b, static_cast<uint8_t>(twin.Next() & 0xFF));
}

TEST(EngineRandom, InvalidRangesAreRefused)
{
    EngineRandom r(1);
    try {
        r.Next(-1);
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "maxValue");
        EXPECT_STREQ(e.what(), "'maxValue' must be greater than zero.");
    }
    try {
        r.Next(2, 1);
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "minValue");
        EXPECT_STREQ(e.what(), "'minValue' cannot be greater than maxValue.");
    }
    // A fresh twin matches only if both refused calls threw before drawing.
    EngineRandom twin(1);
    EXPECT_EQ(r.Next(), twin.Next()); // refusals draw nothing
}
