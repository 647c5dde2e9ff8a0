/*
 * Checks the wind vector that GetWind computes from a position, the current time and the wind
 * strength. The fixture fills the sine table that GetWind reads; a test then sets weather.wind and
 * clock.time by hand before it calls GetWind.
 */
#include "../engine/ManualEngineTime.h"
#include "engine/math/EngineMath.h"
#include "gameplay/Weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zividuz::Gameplay;
using Framework::Vector2;
using Zividuz::Engine::EngineMath;

namespace {

struct WeatherFixture : testing::Test {
    WeatherFixture() { EngineMath::InitLookupTables(); }
    // Declared before weather, which is built from it.
    TestSupport::ManualEngineTime clock;
    Weather weather{clock};
};

} // namespace

TEST_F(WeatherFixture, TheWindSwingsAlongXAndOverTimeWithATenthUpward)
{
    weather.wind = 2.5f;
    // Worked by hand: x = 2.5 (0.6 + 0.4 sin(0.01 px + 1.1 t)), y = 0.25 cos(0.01 py); the game
    // reads sines from a 256-step table, so each is good to one step (2 pi / 256).
    const struct {
        Vector2 p;
        double t;
        Vector2 expected;
    } cases[] = {{{0, 0}, 0, {1.5f, 0.25f}},
                 {{123, -45}, 0.5, {2.4782f, 0.2251f}},
                 {{-800, 300}, 17.25, {0.5002f, -0.2475f}},
                 {{5000, 90000}, 1234.5, {1.9938f, 0.0166f}}};
    // Sine and cosine change by at most one step, about 0.0245, between neighbouring table
    // entries. Scaled by the amplitudes, that allows an error of 0.0245 in x and 0.0061 in y.
    constexpr float step = 2 * 3.14159265f / 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << ", " << c.p.Y << " at " << c.t);
        clock.time = c.t;
        const Vector2 w = weather.GetWind(c.p);
        EXPECT_NEAR(w.X, c.expected.X, 2.5f * 0.4f * step);
        EXPECT_NEAR(w.Y, c.expected.Y, 0.25f * step);
    }
    // Time alone moves the gusts.
    clock.time = 0;
    const float early = weather.GetWind({0, 0}).X;
    clock.time = 1;
    EXPECT_NE(weather.GetWind({0, 0}).X, early);
}

TEST_F(WeatherFixture, TheHorizontalWindStaysBetweenAFifthAndTheWholeForEitherSign)
{
    for (float wind : {3.0f, -3.0f}) {
        weather.wind = wind;
        // 0.6 ± 0.4 gives 0.2 to 1.0 of the wind. For -3 the ends swap, from -3 up to -0.6, hence
        // min and max.
        const float low = std::min(0.2f * wind, wind), high = std::max(0.2f * wind, wind);
        // Each starts at the opposite end, so the samples pull them apart.
        float seenLow = high, seenHigh = low;
        for (int i = -3000; i <= 3000; ++i) {
            clock.time = i * 0.37;
            const float x = weather.GetWind({static_cast<float>(i) * 7.0f, 0}).X;
            EXPECT_GE(x, low - 1e-5f);
            EXPECT_LE(x, high + 1e-5f);
            seenLow = std::min(seenLow, x);
            seenHigh = std::max(seenHigh, x);
        }
        // Both ends have to be nearly reached; staying within the bounds would also hold for a
        // constant wind.
        EXPECT_NEAR(seenLow, low, 0.01f);
        EXPECT_NEAR(seenHigh, high, 0.01f);
    }
}

TEST_F(WeatherFixture, NoWindIsStillAir)
{
    weather.wind = 0.0f;
    for (Vector2 p : {Vector2(0, 0), Vector2(-1e9f, 77), Vector2(3.5f, -1e7f)})
        for (double t : {0.0, 99.5}) {
            clock.time = t;
            // The comparison is exact, since both components are multiples of the wind.
            EXPECT_EQ(weather.GetWind(p), Vector2(0, 0));
        }
}

TEST_F(WeatherFixture, HugeNegativeAndNonFiniteCoordinatesReadTheTable)
{
    weather.wind = 1.0f;
    clock.time = 3.0;
    // Angles this large do not fit an int, so a plain cast could not give a table index.
    for (float x : {-1e30f, 1e30f, -12345.0f, std::numeric_limits<float>::max()}) {
        const Vector2 w = weather.GetWind({x, -1e30f});
        EXPECT_TRUE(std::isfinite(w.X) && std::isfinite(w.Y)) << x;
        EXPECT_GE(w.X, 0.2f - 1e-5f);
        EXPECT_LE(w.X, 1.0f + 1e-5f);
    }
    // A non-finite angle reads entry 0: sine 0, cosine 1.
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2 w = weather.GetWind({inf, std::nanf("")});
    // With wind 1: 0.6 + 0.4 · 0 = 0.6 across and 0.1 · 1 = 0.1 upward.
    EXPECT_FLOAT_EQ(w.X, 0.6f);
    EXPECT_FLOAT_EQ(w.Y, 0.1f);
}
