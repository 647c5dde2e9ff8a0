/*
 * Turns a polygon into a list of wall faces and a 32-bit chance threshold, then spawns, ages and
 * draws splashes on those faces. InitializeForLoad does the costly search once and must run before
 * Update or Draw, since both use the world pointer it sets. Live splashes fill the front of a
 * fixed array and usedSplash marks where they end; Update changes that range and Draw only reads
 * it. The random numbers come from a small generator kept in each area, seeded from the clock and
 * the world's random source.
 */
#include "gameplay/objects/scenery/RainSplashes.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/PixelBatch.h"
#include "physics/CollisionMask.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/BucketSpan.h"
#include "physics/collision/StaticWallCollider.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "saves/SaveTraits.h"
#include "scene/objects/ObjectCreators.h"
#include "VorluneModule.h"

#include "NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr double twoTo32 = 4294967296.0;

// Maps a state to the range 0 to 1. The division is done in double, but the rounding to float can
// reach the top: 4294967295 / 4294967296 becomes exactly 1.0f.
float Unit(uint32_t state) { return static_cast<float>(static_cast<double>(state) / twoTo32); }

} // namespace

RainSplashes::RainSplashes() = default;
RainSplashes::~RainSplashes() = default;

RainSplashes& RainSplashes::Initialize(ISceneryWorld& w, Vector2 position, const std::vector<Vector2>& polygon,
                                       float value)
{
    points.clear();
    points.reserve(polygon.size());
    // The polygon arrives relative to position and is stored in world coordinates, so later steps
    // and the save record need no offset.
    for (const Vector2 p : polygon)
        points.push_back(p + position);
    intensity = value;
    InitializeForLoad(w);
    return *this;
}

// A 32-bit xorshift step. It maps different states to different states and zero to zero, so a
// non-zero seed never reaches zero.
uint32_t RainSplashes::NextRandom()
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
}

void RainSplashes::InitializeForLoad(ISceneryWorld& w)
{
    world = &w;
    // Only the low 32 bits of the clock are kept, and the unsigned sum below may wrap. The random
    // part sets apart areas that are prepared at the same clock reading.
    const auto clockBits = static_cast<uint32_t>(static_cast<uint64_t>(w.WallClock().Now()));
    seed = clockBits + static_cast<uint32_t>(w.Random().Next());
    // A zero xorshift state stays zero, and zero passes every threshold.
    if (seed == 0)
        seed = 1;

    // The box starts at the first point, not at zero, or the world origin would be drawn into
    // every box.
    aabb = points.empty() ? Engine::AABB{} : Engine::AABB(points[0].X, points[0].Y, points[0].X, points[0].Y);
    for (const Vector2 p : points) {
        aabb.minX = std::min(aabb.minX, p.X);
        aabb.minY = std::min(aabb.minY, p.Y);
        aabb.maxX = std::max(aabb.maxX, p.X);
        aabb.maxY = std::max(aabb.maxY, p.Y);
    }

    // Cleared first so that a second call does not list the faces twice. Without an active layer
    // or points the list stays empty and the area makes no splashes.
    rainSegments.clear();
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    if (Physics::ICollisionLayer* layer = physics.ActiveLayer(); layer && !points.empty()) {
        // Saturating keeps huge coordinates within int32_t before the shift, where a plain cast
        // would be undefined. The shift rounds negative values down, so -1 stays -1 and is then
        // clamped to bucket 0 or leaves the span empty.
        const auto bucket = [](float v) {
            return Framework::SaturatingCast<int32_t>(v) >> Physics::ICollisionLayer::bucketSizeBits;
        };
        Physics::BucketSpan span;
        span.minX = std::max(0, bucket(aabb.minX));
        span.maxX = std::min(layer->BucketsW() - 1, bucket(aabb.maxX));
        span.minY = std::max(0, bucket(aabb.minY));
        span.maxY = std::min(layer->BucketsH() - 1, bucket(aabb.maxY));
        std::vector<Physics::StaticWallCollider> walls;
        if (!span.IsEmpty())
            physics.QueryBucketWalls(span, walls, Physics::CollisionMask::LEVEL_ALL);
        for (const Physics::StaticWallCollider& wall : walls) {
            // Y grows downwards, so an upward normal has a negative Y. For a unit normal, level
            // ground gives 1 and a 45 degree slope about 0.71, and both pass; slopes of 60 degrees
            // or steeper are dropped.
            if (wall.normal.Y * -1.0f <= 0.5f)
                continue;
            // Only the middle of the face is tested, so a face that crosses the polygon's edge is
            // taken or left out as a whole.
            const Vector2 mid = (wall.segment.start + wall.segment.end) * 0.5f;
            if (Engine::EngineMath::IsPointInPoly(mid, points))
                rainSegments.push_back(wall.segment);
        }
    }

    // Above 10 the threshold would not fit in 32 bits; NaN gives 0.
    const float clamped = std::isnan(intensity) ? 0.0f : std::clamp(intensity, 0.0f, maxIntensity);
    // An intensity of 2.5 gives a quarter of the range, about 1073741824, so one random draw in
    // four passes in Update.
    intensityUint = Framework::CheckedCast<uint32_t>(std::min(static_cast<double>(clamped) * 0.1 * 4294967295.0,
                                                              4294967295.0))
                        .value_or(0);
}

bool RainSplashes::ProcessSplash(Splash& splash)
{
    // The test keeps the unsigned counter from wrapping from 0 to 255.
    if (splash.frames > 0)
        --splash.frames;
    return splash.frames > 0;
}

void RainSplashes::Update()
{
    // Off screen nothing ages or spawns; the live splashes stay frozen until the area is seen
    // again.
    if (!world->IsOnScreen(aabb))
        return;
    for (int32_t i = 0; i < usedSplash;) {
        if (ProcessSplash(splashes[static_cast<std::size_t>(i)])) {
            ++i;
            continue;
        }
        // The last live splash fills the gap, and the index stays put so that the moved one is
        // aged in this frame too. The order of splashes is not kept.
        splashes[static_cast<std::size_t>(i)] = splashes[static_cast<std::size_t>(usedSplash - 1)];
        --usedSplash;
    }
    for (const Engine::Segment& segment : rainSegments) {
        // When the array is full the remaining faces get no draw this frame, so faces early in the
        // list go first.
        if (usedSplash >= maxSplashes)
            break;
        // The state is never 0, so a threshold of 0 never spawns, while the highest threshold
        // always does.
        if (intensityUint < NextRandom())
            continue;
        const float r = Unit(NextRandom());
        const Vector2 p = segment.start + (segment.end - segment.start) * r;
        const float r1 = Unit(NextRandom()), r2 = Unit(NextRandom()), r3 = Unit(NextRandom());
        Splash& splash = splashes[static_cast<std::size_t>(usedSplash++)];
        splash.basePosition = Vector2(std::floor(p.X), std::floor(p.Y));
        // The side strokes reach 1.25 to 3.75 up and the middle one 2.1 to 6.3, as each random
        // value runs from 0 to 1.
        splash.offset1 = Vector2(-1.0f, -2.5f * (r1 + 0.5f));
        splash.offset2 = Vector2(0.0f, -4.2f * (r2 + 0.5f));
        splash.offset3 = Vector2(1.0f, -2.5f * (r3 + 0.5f));
        // Set after the ageing loop has run, so a new splash is first drawn with all 8 frames
        // left.
        splash.frames = maxFrames;
    }
}

void RainSplashes::RenderSplash(Graphics::PixelBatch& pixels, const Splash& splash)
{
    // The value h falls from 1 to 0.125 and shortens the middle stroke, while o grows and lifts
    // the outer two. With 8 to 4 frames left o is 0 and the outer strokes lie flat; with 3, 2 and
    // 1 left it is 0.25, 0.5 and 0.75.
    const float h = static_cast<float>(splash.frames) * framesScaler;
    const float o = std::max(0.0f, 1.0f - 2.0f * h);
    const Vector2 base = splash.basePosition;
    const Vector2 left = base - Vector2(1.0f, 0.0f);
    pixels.PutLine(left, left + Vector2(splash.offset1.X - 0.8f * o, o * splash.offset1.Y), splashColor);
    pixels.PutLine(base, base + splash.offset2 * h, splashColor);
    pixels.PutLine(base, base + Vector2(0.8f * o + splash.offset3.X, o * splash.offset3.Y), splashColor);
}

void RainSplashes::Draw(Graphics::PixelBatch& pixels)
{
    if (!world->IsOnScreen(aabb))
        return;
    for (int32_t i = 0; i < usedSplash; ++i)
        RenderSplash(pixels, splashes[static_cast<std::size_t>(i)]);
}

Scene::ObjectSystem* RainSplashes::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new RainSplashesSystem(subtype);
}

void RainSplashes::Describe(Reflection::TypeBuilder<RainSplashes>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RainSplashes", vorluneModule).Base<Engine::GameObject>();
}

RainSplashesSystem::RainSplashesSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<RainSplashes>(Scene::ObjectTypeOrder::RAIN_SPLASHES, subtype)
{
    // One layer for each override below: Update and DrawBackground2.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG2);
}

void RainSplashesSystem::Update()
{
    for (RainSplashes* area : entities)
        area->Update();
}

void RainSplashesSystem::DrawBackground2(Graphics::BatchManager& batches)
{
    for (RainSplashes* area : entities)
        area->Draw(batches.Pixels());
}

void RainSplashesSystem::Describe(Reflection::TypeBuilder<RainSplashesSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.RainSplashesSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

namespace {

const Reflection::Registration<RainSplashes> areaRegistration;
const Reflection::Registration<RainSplashesSystem> systemRegistration;

const Scene::ObjectCreatorRegistration<Scene::RainSplashesArguments> creator(
    [](Engine::GameSystem* game, const Scene::RainSplashesArguments& a) {
        if (!game)
            throw Engine::EngineException("A rain area needs a running game.");
        auto area = Engine::MakeOwned<RainSplashes>();
        // The world is stored in the area before Initialize, which keeps a plain pointer to it.
        // Both then live equally long.
        area->ownedWorld = MakeGameSceneryWorld(*game);
        area->Initialize(*area->ownedWorld, a.position, a.points, a.intensity);
        return Engine::Owned<Engine::GameObject>(std::move(area));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
