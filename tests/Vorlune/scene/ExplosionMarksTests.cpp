#include "engine/math/EngineRandom.h"
#include "scene/ExplosionMarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zividuz::Scene;
using Framework::Vector2;
using Zividuz::Engine::EngineRandom;

namespace {

struct Recorded {
    std::vector<ExplosionStamp> stamps;
    std::vector<Vector2> tested;
    int rays = 0;
};

Recorded Paint(LevelPaintMode mode, float minRadius, float maxRadius, int separation, int seed = 7,
               std::function<bool(bool, Vector2)> solid = [](bool, Vector2) { return true; })
{
    Recorded out;
    EngineRandom random(seed);
    PaintExplosionRays(
        random, {100, 50}, 8, 6, minRadius, maxRadius, separation, mode,
        [&](bool background, Vector2 p) {
            out.tested.push_back(p);
            return solid(background, p);
        },
        [&](const ExplosionStamp& s) { out.stamps.push_back(s); });
    return out;
}

} // namespace

TEST(ExplosionMarks, RaysStepCloserTowardsTheirEndAndGoRoundOnce)
{
    const Recorded r = Paint(LevelPaintMode::FOREGROUND, 10, 10, 4);
    // Steps at i = 0, 4, 6 and 8: four stamps a ray, scaled 1, 0.6, 0.4, 0.2.
    ASSERT_EQ(r.stamps.size() % 4, 0u);
    const std::size_t rays = r.stamps.size() / 4;
    EXPECT_GE(rays, 63u);
    EXPECT_LE(rays, 126u);
    for (std::size_t k = 0; k < r.stamps.size(); k += 4) {
        EXPECT_FLOAT_EQ(r.stamps[k].scale, 1.0f);
        EXPECT_FLOAT_EQ(r.stamps[k + 1].scale, 0.6f);
        EXPECT_FLOAT_EQ(r.stamps[k + 2].scale, 0.4f);
        EXPECT_FLOAT_EQ(r.stamps[k + 3].scale, 0.2f);
    }
    // The first stamp of a ray lies 2 to 6 pixels out (step 4 ± 2), its sprite centred there.
    const Vector2 p = r.stamps[0].position + Vector2(4, 3);
    const float distance = (p - Vector2(100, 50)).Length();
    EXPECT_GE(distance, 2.0f - 1e-4f);
    EXPECT_LE(distance, 6.0f + 1e-4f);
    EXPECT_EQ(Paint(LevelPaintMode::FOREGROUND, 10, 10, 4).stamps.size(), r.stamps.size()); // one seed, one picture
}

TEST(ExplosionMarks, AllLayersStampTheBackgroundFirstAndDarker)
{
    const Recorded r = Paint(LevelPaintMode::ALL_LAYERS, 12, 20, 5);
    ASSERT_FALSE(r.stamps.empty());
    ASSERT_EQ(r.stamps.size() % 2, 0u);
    for (std::size_t k = 0; k < r.stamps.size(); k += 2) {
        ASSERT_TRUE(r.stamps[k].background);
        ASSERT_FALSE(r.stamps[k + 1].background);
        EXPECT_EQ(r.stamps[k].position, r.stamps[k + 1].position);
        // trunc(shade × 0.5 × 255) against trunc(shade × 255), clamped at 255 for shades above 1.
        if (r.stamps[k + 1].grey < 255)
            EXPECT_NEAR(r.stamps[k].grey, r.stamps[k + 1].grey / 2, 1);
        else
            EXPECT_GE(r.stamps[k].grey, 127);
    }
    // The same point is tested once for each layer.
    EXPECT_EQ(r.tested.size(), r.stamps.size());
}

TEST(ExplosionMarks, OnlySolidPointsAreStampedOnTheirLayer)
{
    // Solid only right of x = 103 on the foreground, nowhere on the background.
    const Recorded r = Paint(LevelPaintMode::ALL_LAYERS, 15, 15, 3, 11,
                             [](bool background, Vector2 p) { return !background && p.X > 103; });
    ASSERT_FALSE(r.stamps.empty());
    for (const ExplosionStamp& s : r.stamps) {
        EXPECT_FALSE(s.background);
        // The sprite is not clipped: only the tested point decides.
        EXPECT_GT(s.position.X + 4 * s.scale, 103.0f - 1e-3f);
    }
    EXPECT_TRUE(Paint(LevelPaintMode::BACKGROUND, 15, 15, 3, 11, [](bool b, Vector2) { return !b; }).stamps.empty());
}

TEST(ExplosionMarks, ADegenerateRadiusMakesNoEndlessRay)
{
    EXPECT_TRUE(Paint(LevelPaintMode::FOREGROUND, 0, 0, 4).stamps.empty());
    EXPECT_TRUE(Paint(LevelPaintMode::FOREGROUND, NAN, NAN, 4).stamps.empty());
}
