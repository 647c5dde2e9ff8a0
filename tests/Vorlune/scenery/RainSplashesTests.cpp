// Rain splashes over the headless room's walls: the upward faces inside the polygon, the pool of
// 256, the chance by "Intensity" (clamped to 0..10), the seed through the wall clock, the frozen
// off-screen area, and the three strokes drawn into a recording pixel batch.
#include "SceneryWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "engine/math/EngineMath.h"
#include "gameplay/objects/scenery/RainSplashes.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/PixelBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace SceneryTesting;
using Objects::RainSplashes;
namespace Graphics = Zividuz::Graphics;

// The room's floor top lies at y = 240 from x = 16 to 416.
const std::vector<Vector2> overFloor{{20, 200}, {250, 200}, {250, 260}, {20, 260}};
// Ends at y = 100, far above the floor at 240, so no face of the floor can have its middle inside.
const std::vector<Vector2> inTheAir{{40, 20}, {200, 20}, {200, 100}, {40, 100}};

// Holds one area at a time: Make replaces the previous one, so a reference from an earlier call
// must not be used after the next.
struct RainRoom {
    RainRoom() { loaded = world.Load("creature_room"); }
    RainSplashes& Make(const std::vector<Vector2>& polygon, float intensity, Vector2 at = {0, 0})
    {
        // The new area is built against the current state of the scenery. Wall clock and generator
        // settings that a test wants in the seed must be in place before Make.
        area = Engine::MakeOwned<RainSplashes>();
        area->Initialize(scenery, at, polygon, intensity);
        return *area;
    }
    CreatureWorld world;
    SceneryWorld scenery{world};
    bool loaded = false;
    Engine::Owned<RainSplashes> area;
};

TEST(RainSplashes, OnlyUpwardFacesWhoseMiddleLiesInThePolygonSplash)
{
    RainRoom room;
    ASSERT_TRUE(room.loaded);
    // Local points plus the position (20, 220) give the rectangle from (20, 200) to (250, 260),
    // the same as overFloor, which the floor at y = 240 crosses.
    RainSplashes& rain = room.Make({{0, -20}, {230, -20}, {230, 40}, {0, 40}}, 10, Vector2(20, 220));
    ASSERT_FALSE(rain.RainSegments().empty());
    EXPECT_EQ(rain.Points()[0], Vector2(20, 200)) << "the polygon is moved by the object's position";
    for (const auto& s : rain.RainSegments()) {
        EXPECT_FLOAT_EQ(s.start.Y, 240.0f);
        EXPECT_FLOAT_EQ(s.end.Y, 240.0f);
        // A face counts by its middle, so one that sticks out of the polygon at an end still
        // belongs to the area.
        const Vector2 mid = (s.start + s.end) * 0.5f;
        EXPECT_TRUE(Engine::EngineMath::IsPointInPoly(mid, rain.Points()));
    }
    rain.Update();
    // At intensity 10 the chance is certain, so one update puts exactly one splash on each face
    // and the count equals the number of faces.
    EXPECT_EQ(rain.Count(), static_cast<int32_t>(rain.RainSegments().size())) << "10 splashes on every face";
    for (int32_t i = 0; i < rain.Count(); ++i) {
        const auto& splash = rain.Splashes()[static_cast<std::size_t>(i)];
        EXPECT_EQ(splash.basePosition.Y, 240.0f);
        // The base lies on a whole pixel in x, wherever along the face the splash was placed.
        EXPECT_EQ(splash.basePosition.X, std::floor(splash.basePosition.X));
        // A splash made in this update has not aged yet and still has all of its 8 frames.
        EXPECT_EQ(splash.frames, 8);
        // Negative y points up, so the spike rises between 2.1 and 6.3 pixels.
        EXPECT_LE(splash.offset2.Y, -2.1f);
        EXPECT_GE(splash.offset2.Y, -6.3f);
    }

    RainSplashes& air = room.Make(inTheAir, 10);
    // Thirty updates at full intensity rule out chance: with no faces there is nowhere to splash.
    for (int i = 0; i < 30; ++i)
        air.Update();
    EXPECT_TRUE(air.RainSegments().empty());
    EXPECT_EQ(air.Count(), 0);
}

TEST(RainSplashes, IntensityIsClampedToZeroToTenAndZeroNeverSplashes)
{
    RainRoom room;
    ASSERT_TRUE(room.loaded);
    const uint32_t full = room.Make(overFloor, 10).IntensityThreshold();
    // Intensity 10 maps to the largest 32-bit value, 2^32 − 1, so no draw can lie above the
    // threshold.
    EXPECT_EQ(full, 4294967295u);
    EXPECT_EQ(room.Make(overFloor, 12).IntensityThreshold(), full);
    // Scaled without the clamp, a value this large would not fit in 32 bits, and such a float
    // conversion is undefined in C++.
    EXPECT_EQ(room.Make(overFloor, 1e30f).IntensityThreshold(), full);
    // Half of 4294967295 is 2147483647.5, and the fraction is cut off.
    EXPECT_EQ(room.Make(overFloor, 5).IntensityThreshold(), 2147483647u);
    // NaN fails every ordered comparison, so a plain pair of limit checks could let it through to
    // the integer conversion; it has to end up as zero like the negative value.
    for (const float none : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        RainSplashes& rain = room.Make(overFloor, none);
        EXPECT_EQ(rain.IntensityThreshold(), 0u);
        for (int i = 0; i < 60; ++i)
            rain.Update();
        EXPECT_EQ(rain.Count(), 0) << none;
    }
}

TEST(RainSplashes, AZeroSeedSumBecomesOneSoIntensityZeroStillNeverSplashes)
{
    RainRoom room;
    ASSERT_TRUE(room.loaded);
    // A copy gives away the sample that Make will draw next without advancing the world's own
    // generator. This holds only while the seed takes the first sample drawn.
    Engine::EngineRandom copy = room.world.random;
    const auto sample = static_cast<uint32_t>(copy.Next());
    // The low word is chosen so that adding the sample wraps to zero: for a sample of 5 it is
    // 4294967291, and 4294967291 + 5 = 2^32. The 7 in the high word must have no effect on the
    // seed.
    room.scenery.wallClock.now = (int64_t{7} << 32) | static_cast<int64_t>(0u - sample);
    RainSplashes& rain = room.Make(overFloor, 0);
    // The wrapped sum would be 0, and 1 is used in its place.
    EXPECT_EQ(rain.Seed(), 1u);
    for (int i = 0; i < 60; ++i)
        rain.Update();
    EXPECT_EQ(rain.Count(), 0);

    // Otherwise the seed is the clock's low 32 bits plus the sample.
    room.scenery.wallClock.now = (int64_t{7} << 32) | 1000;
    // Copied afresh, because the Make above has already moved the world's generator on. The copy
    // is independent, so the order in which the two arguments below are evaluated does not matter.
    Engine::EngineRandom next = room.world.random;
    EXPECT_EQ(room.Make(overFloor, 0).Seed(), 1000u + static_cast<uint32_t>(next.Next()));
}

TEST(RainSplashes, SplashesLiveEightFramesAndThePoolStopsAt256)
{
    RainRoom room;
    ASSERT_TRUE(room.loaded);
    // The whole room: every upward face, 8 frames of splashes each.
    RainSplashes& rain = room.Make({{0, 0}, {512, 0}, {512, 256}, {0, 256}}, 10);
    const auto faces = static_cast<int32_t>(rain.RainSegments().size());
    ASSERT_GT(faces, 0);
    // Each update adds one splash per face and none has died yet, so 20 faces would give 160
    // splashes, while 40 would give 320 and stop at 256.
    for (int i = 0; i < 8; ++i)
        rain.Update();
    EXPECT_EQ(rain.Count(), std::min(256, 8 * faces));
    // In the ninth update the splashes of the first have used up their 8 frames, so arrivals and
    // deaths balance and the count holds.
    rain.Update();
    EXPECT_EQ(rain.Count(), std::min(256, 8 * faces)) << "the oldest died as the new ones came";
    for (int32_t i = 0; i < rain.Count(); ++i)
        EXPECT_GE(rain.Splashes()[static_cast<std::size_t>(i)].frames, 1);
    // The limit can only be tested with enough faces to fill the pool; otherwise the count settles
    // at 8 × faces.
    if (8 * faces >= 256) {
        for (int i = 0; i < 20; ++i)
            rain.Update();
        EXPECT_EQ(rain.Count(), 256);
    }
}

TEST(RainSplashes, OffScreenSplashesFreezeAndGoOnWhenTheAreaReturns)
{
    RainRoom room;
    ASSERT_TRUE(room.loaded);
    RainSplashes& rain = room.Make(overFloor, 10);
    rain.Update();
    const int32_t count = rain.Count();
    ASSERT_GT(count, 0);
    // Far from the area, so the overlap test fails. Twenty updates are more than twice a splash's
    // life, yet the count and the 8 frames must not change.
    room.scenery.screen = Engine::AABB(5000, 5000, 5640, 5360);
    for (int i = 0; i < 20; ++i)
        rain.Update();
    EXPECT_EQ(rain.Count(), count);
    EXPECT_EQ(rain.Splashes()[0].frames, 8);

    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    // The layer is opened before the pixel batch begins, since the batch was constructed on this
    // layer manager.
    layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_2);
    pixels.Begin(Framework::Matrix::Identity());
    rain.Draw(pixels);
    EXPECT_TRUE(pixels.QueuedVertices().empty());

    // Without a screen box the test world treats everything as visible again.
    room.scenery.screen.reset();
    rain.Update();
    // The old splashes have aged by only one frame and keep the first places, so index count is
    // the first newcomer, still with 8 frames.
    EXPECT_EQ(rain.Splashes()[count].frames, 8) << "new ones join";
    rain.Draw(pixels);
    // Three strokes with two ends each make 6 vertices per splash. The total is exact because the
    // off-screen Draw queued nothing.
    EXPECT_EQ(pixels.QueuedVertices().size(), static_cast<std::size_t>(rain.Count()) * 6);
    pixels.End();
}

TEST(RainSplashes, ASplashIsASpikeThatShrinksAndTwoDropletsInItsLastThreeFrames)
{
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_2);
    pixels.Begin(Framework::Matrix::Identity());
    // Base, left droplet, spike and right droplet offsets, then the frames left. Whole numbers
    // keep the expected positions below easy to work out.
    RainSplashes::Splash splash{{100, 240}, {-1, -2}, {0, -4}, {1, -3}, 8};
    struct Frame {
        uint8_t frames;
        float spike, o;
    } const frames[] = {{8, -4.0f, 0.0f}, {4, -2.0f, 0.0f}, {3, -1.5f, 0.25f}, {2, -1.0f, 0.5f}, {1, -0.5f, 0.75f}};
    for (const Frame& f : frames) {
        splash.frames = f.frames;
        // The batch keeps collecting vertices, so each round looks only at those added after this
        // mark.
        const std::size_t before = pixels.QueuedVertices().size();
        RainSplashes::RenderSplash(pixels, splash);
        const auto v = pixels.QueuedVertices().subspan(before);
        // All three strokes are queued even while the droplets have not left the base, so the
        // count does not depend on the age.
        ASSERT_EQ(v.size(), 6u);
        for (const auto& vertex : v)
            EXPECT_EQ(vertex.Color, (Framework::Color{255, 255, 255, 63}));
        // Left droplet from one pixel left of the base, the spike, the right droplet.
        EXPECT_FLOAT_EQ(v[0].Position.X, 99.0f);
        // With 2 frames left, o = 0.5: the left droplet ends at x = 99 − 1 − 0.4 = 97.6, and the
        // right one at 100 + 0.4 + 1 = 101.4. Horizontal travel is scaled by 0.8, vertical travel
        // is not.
        EXPECT_NEAR(v[1].Position.X, 99.0f - 1.0f - 0.8f * f.o, 1e-5f) << int(f.frames);
        EXPECT_NEAR(v[1].Position.Y, 240.0f - 2.0f * f.o, 1e-5f);
        EXPECT_NEAR(v[3].Position.Y, 240.0f + f.spike, 1e-5f);
        EXPECT_NEAR(v[5].Position.X, 100.0f + 0.8f * f.o + 1.0f, 1e-5f);
        EXPECT_NEAR(v[5].Position.Y, 240.0f - 3.0f * f.o, 1e-5f);
    }
    pixels.End();
}

} // namespace
