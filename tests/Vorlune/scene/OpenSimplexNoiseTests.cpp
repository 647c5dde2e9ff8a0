#include "scene/look/OpenSimplexNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using Zividuz::Scene::OpenSimplexNoise;

namespace {

struct Lattice {
    int multiplier, xsb, ysb;
};

// Step 4 of the 2-D evaluation summed by hand over a given list of lattice vertices.
float SumByHand(const OpenSimplexNoise& noise, float x, float y, int xsb, int ysb, const std::vector<Lattice>& lattice)
{
    const float squish = static_cast<float>(xsb + ysb) * OpenSimplexNoise::SQUISH_2D;
    const float dx0 = x - (static_cast<float>(xsb) + squish), dy0 = y - (static_cast<float>(ysb) + squish);
    const float gradients[] = {5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5};
    float value = 0;
    for (const Lattice& c : lattice) {
        const float dx = dx0 - static_cast<float>(c.xsb) - static_cast<float>(c.multiplier) * OpenSimplexNoise::SQUISH_2D;
        const float dy = dy0 - static_cast<float>(c.ysb) - static_cast<float>(c.multiplier) * OpenSimplexNoise::SQUISH_2D;
        const float attn = 2 - dx * dx - dy * dy;
        if (attn <= 0)
            continue;
        const int i = noise.Perm2D()[static_cast<std::size_t>((noise.Perm()[static_cast<std::size_t>((xsb + c.xsb) & 0xFF)] + ysb + c.ysb) & 0xFF)];
        value += attn * attn * attn * attn * (gradients[i] * dx + gradients[i + 1] * dy);
    }
    return value / 47.0f;
}

} // namespace

TEST(OpenSimplexNoise, OneSeedGivesOneFieldAndZeroIsASeed)
{
    const OpenSimplexNoise a(0), b(0), c(1);
    bool anyDifferent2 = false, anyDifferent3 = false, anyDifferent4 = false, anyNonZero = false;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i) * 0.37f - 20.0f, y = static_cast<float>(i) * -0.21f + 5.0f, z = 0.5f * static_cast<float>(i);
        EXPECT_EQ(a.Evaluate(x, y), b.Evaluate(x, y));
        EXPECT_EQ(a.Evaluate(x, y, z), b.Evaluate(x, y, z));
        EXPECT_EQ(a.Evaluate(x, y, z, -x), b.Evaluate(x, y, z, -x));
        anyNonZero |= a.Evaluate(x, y) != 0;
        anyDifferent2 |= a.Evaluate(x, y) != c.Evaluate(x, y);
        anyDifferent3 |= a.Evaluate(x, y, z) != c.Evaluate(x, y, z);
        anyDifferent4 |= a.Evaluate(x, y, z, -x) != c.Evaluate(x, y, z, -x);
    }
    EXPECT_TRUE(anyNonZero);
    EXPECT_TRUE(anyDifferent2);
    EXPECT_TRUE(anyDifferent3);
    EXPECT_TRUE(anyDifferent4);
}

TEST(OpenSimplexNoise, FastFloor)
{
    EXPECT_EQ(OpenSimplexNoise::FastFloor(-0.5f), -1);
    EXPECT_EQ(OpenSimplexNoise::FastFloor(2.0f), 2);
    EXPECT_EQ(OpenSimplexNoise::FastFloor(-2.0f), -2);
    EXPECT_EQ(OpenSimplexNoise::FastFloor(2.75f), 2);
}

// Bounded and continuous in every form: a wrong lattice offset or base table shows as a jump
// where a cell's list hands over to its neighbour's.
TEST(OpenSimplexNoise, ValuesStayInRangeAndChangeSmoothly)
{
    const OpenSimplexNoise noise(1234567);
    const float step = 0.002f;
    float maxJump2 = 0, maxJump3 = 0, maxJump4 = 0, minValue = 0, maxValue = 0;
    for (int row = 0; row < 40; ++row) {
        const float y = static_cast<float>(row) * 0.173f - 3.0f;
        float prev2 = noise.Evaluate(-4.0f, y), prev3 = noise.Evaluate(-4.0f, y, 0.3f * y),
              prev4 = noise.Evaluate(-4.0f, y, 0.3f * y, 1.7f - y);
        for (int i = 1; i < 4000; ++i) {
            const float x = -4.0f + static_cast<float>(i) * step;
            const float v2 = noise.Evaluate(x, y), v3 = noise.Evaluate(x, y, 0.3f * y), v4 = noise.Evaluate(x, y, 0.3f * y, 1.7f - y);
            for (float v : {v2, v3, v4}) {
                minValue = std::min(minValue, v);
                maxValue = std::max(maxValue, v);
            }
            maxJump2 = std::max(maxJump2, std::fabs(v2 - prev2));
            maxJump3 = std::max(maxJump3, std::fabs(v3 - prev3));
            maxJump4 = std::max(maxJump4, std::fabs(v4 - prev4));
            prev2 = v2;
            prev3 = v3;
            prev4 = v4;
        }
    }
    EXPECT_GE(minValue, -1.05f);
    EXPECT_LE(maxValue, 1.05f);
    EXPECT_LT(minValue, -0.3f);
    EXPECT_GT(maxValue, 0.3f);
    // The steepest slope of the field is a few units per unit, so a 0.002 step moves little.
    EXPECT_LT(maxJump2, 0.02f);
    EXPECT_LT(maxJump3, 0.02f);
    EXPECT_LT(maxJump4, 0.02f);
}

// The cell hash and the lattice sum of the 2-D form worked out at chosen points.
TEST(OpenSimplexNoise, TwoDimensionalValuesMatchTheStepsByHand)
{
    const OpenSimplexNoise noise(42);
    // (0.3, 0.1): xs = 0.2155, ys = 0.0155 in cell (0, 0); hash = 1 | 0 | 0 | 0 = 1, the list of
    // contribution set 0: base (1: 1,0), (1: 0,1), (0: 0,0) and the offset (0: 1,−1).
    ASSERT_NE(OpenSimplexNoise::Lookup2D(1), nullptr);
    EXPECT_EQ(OpenSimplexNoise::Lookup2D(1)->xsb, 1);
    EXPECT_EQ(OpenSimplexNoise::Lookup2D(1)->ysb, 0);
    EXPECT_NEAR(noise.Evaluate(0.3f, 0.1f), SumByHand(noise, 0.3f, 0.1f, 0, 0, {{1, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 1, -1}}), 1e-7f);
    // (1.2, 0.9): s = −0.4437, xs = 0.7563, ys = 0.4563 in cell (0, 0); inSum = 1.2126, so
    // hash = 1 | 1 << 1 | 1 << 2 | 1 << 4 = 23: set 5, base 1 with (1: 1,0), (1: 0,1), (2: 1,1)
    // and the offset (0: 0,0).
    EXPECT_NEAR(noise.Evaluate(1.2f, 0.9f), SumByHand(noise, 1.2f, 0.9f, 0, 0, {{1, 1, 0}, {1, 0, 1}, {2, 1, 1}, {0, 0, 0}}), 1e-7f);
    // (−2.6, 3.3): s = −0.1479, xs = −2.7479, ys = 3.1521 in cell (−3, 3); xins = 0.2521,
    // yins = 0.1521, inSum = 0.4042: hash = 1 | 0 | 0 | 0 = 1 again.
    EXPECT_NEAR(noise.Evaluate(-2.6f, 3.3f), SumByHand(noise, -2.6f, 3.3f, -3, 3, {{1, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 1, -1}}), 1e-7f);
    EXPECT_NE(noise.Evaluate(0.3f, 0.1f), 0.0f);
}

TEST(OpenSimplexNoise, SeedingIsTheReferenceShuffle)
{
    // The unsigned 32-bit seed 4294967295 widened without sign is another field than −1.
    const OpenSimplexNoise widened(int64_t{4294967295}), negative(-1);
    bool different = false;
    for (int i = 0; i < 50; ++i)
        different |= widened.Evaluate(0.7f * static_cast<float>(i), 1.3f) != negative.Evaluate(0.7f * static_cast<float>(i), 1.3f);
    EXPECT_TRUE(different);
    // A permutation of 0..255, and the derived tables follow it.
    std::vector<bool> seen(256);
    for (int i = 0; i < 256; ++i) {
        seen[widened.Perm()[static_cast<std::size_t>(i)]] = true;
        EXPECT_EQ(widened.Perm2D()[static_cast<std::size_t>(i)], widened.Perm()[static_cast<std::size_t>(i)] & 0x0E);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(OpenSimplexNoise, WorkersEvaluateOneInstanceAtOnce)
{
    const OpenSimplexNoise noise(99);
    std::vector<float> expected(1000);
    for (int i = 0; i < 1000; ++i)
        expected[static_cast<std::size_t>(i)] = noise.Evaluate(static_cast<float>(i) * 0.11f, 2.0f, 1.0f, 0.5f);
    std::vector<std::thread> workers;
    std::vector<int> mismatches(4);
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 1000; ++i)
                if (noise.Evaluate(static_cast<float>(i) * 0.11f, 2.0f, 1.0f, 0.5f) != expected[static_cast<std::size_t>(i)])
                    ++mismatches[static_cast<std::size_t>(w)];
        });
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
