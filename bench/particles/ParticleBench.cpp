// The per-frame cost of a busy particle pool: 10,000 live sprite particles with a colour, scale,
// rotation and animation curve, one Update (one game step) and one Draw (the quads queued into
// their sheet; full queues go to a renderer that draws nothing). The bound is a plain loop over
// flat arrays holding the same particles, doing the same arithmetic and writing the same vertices
// into a preallocated array. A second pair measures Update with ray casts against a tile room,
// beside the same moves and casts made directly on the physics world.
#include "../../tests/Vorlune/engine/ManualEngineTime.h"
#include "../../tests/Vorlune/physics/PhysicsTestSupport.h"
#include "NumericCast.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/TextureAsset.h"
#include "particles/CPUParticleSystem.h"
#include "particles/ParticleCurves.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Running count of calls to the replaced operator new below. The benchmarks read it before and
// after a frame and add up the difference, so what setup allocates stays out of the result.
// Relaxed order is enough because the count publishes no other data.
std::atomic<long> allocations{0};

} // namespace

// Out of line, so the compiler does not pair the malloc inside with the frees below.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    // Counted ahead of malloc, so a request that then fails is included.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the test would take for exhausted memory; asking for one
    // byte gives operator new(0) the non-null pointer the language demands.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms must hand it to
// free. The sized form below ignores its size.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Zividuz::Particles;
using namespace Zividuz::Graphics;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Engine::EngineMath;

constexpr int particles = 10'000;
constexpr int frameCount = 8;
// Ticks are 1e-7 s, as the age arithmetic below shows: 166,666 × 1e-7 is 0.0166666 s, about a
// sixtieth of a second.
constexpr int64_t stepTicks = 166'666;
// In seconds. As ticks this is 4,000,000,000, which still fits the uint32_t ages, whose limit is
// 4,294,967,295; a life above about 429 s would not.
constexpr float life = 400.0f;
// Seeded ages reach at most half of life, 200 s. 1,024 steps add about 17.1 s, so the oldest
// particle stays near 217 s, well under 400. Raising this number or the seeded ages eats into that
// margin.
constexpr int ageResetFrames = 1024; // both sides rewind the ages, so nobody reaches its life

class CountingRenderer : public BatchRenderer {
public:
    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        ++draws;
        // Marks the vertex pointer as used, because nothing here reads the quads that were queued.
        benchmark::DoNotOptimize(sheet.QueuedVertices().data());
    }
    void DrawLines(const PixelBatch&) override { ++draws; }
    long draws = 0;
};

// A texture with a size but no graphics resource behind it. The eight 16-pixel frames that Scene
// cuts from it end at x = 128, inside the 256-pixel width.
class Page : public TextureAsset {
public:
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {256, 256}; }
    void SubscribeHotReload(std::function<void(TextureAsset&)>) override {}
};

// The particles both sides start from.
struct Seed {
    std::vector<Vector2> positions, velocities;
    std::vector<float> rotations;
    std::vector<uint32_t> ticks;
    // The generator has a fixed seed, so each Seed built by this program holds the same values and
    // both benchmarks start alike. All four arrays draw from one stream: adding or moving a draw
    // changes the values after it.
    Seed()
    {
        Zividuz::Engine::EngineRandom r(5);
        for (int i = 0; i < particles; ++i) {
            positions.emplace_back(static_cast<float>(r.NextDouble() * 640), static_cast<float>(r.NextDouble() * 360));
            // Pixels per step, from -2 to 2 on each axis, since a step adds the velocity to the
            // position without a time factor.
            velocities.emplace_back(static_cast<float>(r.NextDouble() * 4 - 2), static_cast<float>(r.NextDouble() * 4 - 2));
            rotations.push_back(static_cast<float>(r.NextDouble() * 6.28));
            // Ages are spread over the first half of the life, so the curves are sampled at many
            // points instead of one shared one. The largest value is 400 × 0.5 × 1e7 =
            // 2,000,000,000 ticks.
            ticks.push_back(static_cast<uint32_t>(r.NextDouble() * life * 0.5 * 1e7));
        }
    }
};

// Members are initialised in declaration order, and the order carries meaning: renderer and layers
// come before the two batches built on them, and batch and page before the sheet obtained from
// them.
struct Scene {
    TestSupport::ManualEngineTime clock;
    Zividuz::Engine::EngineRandom random{99};
    CountingRenderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch{renderer, layers};
    PixelBatch pixels{renderer, nullptr, layers};
    Page page;
    FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED);
    SpriteCollection frames;
    // The pool's curves and the plain loop both read these end values and turn, so a change here
    // reaches both sides and keeps their arithmetic comparable.
    const Color fadeFrom = Color::White(), fadeTo = Color(255, 128, 0, 0);
    const Vector2 scaleFrom = Vector2(1, 1), scaleTo = Vector2(2, 0.5f);
    const float turn = 3.0f;

    Scene()
    {
        // Has to run before the plain loop reads CosTable() and SinTable().
        EngineMath::InitLookupTables();
        for (int f = 0; f < frameCount; ++f)
            frames.AddSprite({static_cast<float>(16 * f), 0, 16, 16}, Zividuz::Scene::MaterialType::CONCRETE,
                             SpriteAttachment::Default(), std::nullopt);
        frames.SetSpriteSheet(&sheet);
        // The manual clock keeps this step for the whole run, the same amount the plain loop adds
        // to its ages, so real elapsed time has no influence on the particles.
        clock.scaledDeltaTimeTicks = stepTicks;
    }
    // Both benchmarks call this and EndFrame inside the timed loop, so the fixed cost of opening
    // and closing the layer and the batches falls on both sides.
    void BeginFrame()
    {
        layers.CleanUp();
        layers.BeginLayer(BatchLayer::FOREGROUND_0);
        batch.Begin(Framework::Matrix::Identity());
        pixels.Begin(Framework::Matrix::Identity());
    }
    void EndFrame()
    {
        // Closes in the reverse order of BeginFrame: the batches end while their layer is still
        // open.
        pixels.End();
        batch.End();
        layers.EndLayer();
    }
};

void Report(benchmark::State& state, long allocationsInFrames, long draws)
{
    // One item is one particle in one frame: 1,000 iterations count as 10,000,000 items, which
    // makes the items rate comparable between benchmarks of this file.
    state.SetItemsProcessed(state.iterations() * particles);
    const auto frames = static_cast<double>(state.iterations());
    // The totals are divided by the frame count, so 250 allocations over 100 frames show as 2.5.
    state.counters["allocs_per_frame"] = static_cast<double>(allocationsInFrames) / frames;
    state.counters["draw_calls_per_frame"] = static_cast<double>(draws) / frames;
}

void BM_ParticlePool(benchmark::State& state)
{
    Scene scene;
    const Seed seed;
    std::vector<Zividuz::Physics::RaycastResult> results;
    // The null third argument leaves this pool without a physics world; BM_ParticleUpdateInRoom
    // passes one. The capacity equals the number of particles added below, so the pool runs full.
    CPUParticleSystem pool(ParticleGame(scene.clock, scene.random, nullptr), results, particles);
    pool.SetColorCurve(std::make_shared<Curves::LerpColor>(scene.fadeFrom, scene.fadeTo));
    pool.SetScaleCurve(std::make_shared<Curves::LerpVector2>(scene.scaleFrom, scene.scaleTo));
    pool.SetRotationCurve(std::make_shared<Curves::Rotation>(scene.turn));
    pool.SetAnimationCurve(std::make_shared<Curves::SpriteAnimation>(&scene.frames, Curves::SpriteCurveMode::FORWARD));
    for (int i = 0; i < particles; ++i)
        pool.AddParticle(seed.positions[static_cast<size_t>(i)], seed.velocities[static_cast<size_t>(i)],
                         seed.rotations[static_cast<size_t>(i)], nullptr, life);
    // Replaces the ages once all particles are in. Index i of the seed is matched to index i of
    // the pool, which relies on the pool keeping the order in which they were added.
    std::copy(seed.ticks.begin(), seed.ticks.end(), pool.Ticks().begin());
    // The same 0.5 appears as lerp in the plain loop; change both together.
    const ParticleBatches batches{0.5f, &scene.pixels};

    long allocationsInFrames = 0;
    long frame = 0;
    scene.renderer.draws = 0;
    for (auto _ : state) {
        // The first rewind comes on frame 1,024. It is timed, on both sides, but lies before the
        // allocation count is read.
        if (++frame % ageResetFrames == 0)
            std::copy(seed.ticks.begin(), seed.ticks.end(), pool.Ticks().begin());
        const long before = allocations.load(std::memory_order_relaxed);
        scene.BeginFrame();
        pool.Update();
        pool.Draw(batches);
        scene.EndFrame();
        allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    // A pool that lost particles would have done less work than the plain loop, so the run is
    // reported as an error instead of as a flattering time.
    if (pool.UsedParticles() != particles)
        state.SkipWithError("particles died");
    Report(state, allocationsInFrames, scene.renderer.draws);
}
BENCHMARK(BM_ParticlePool);

// The same particles as flat arrays, the same step and frame in fused loops, the vertices
// written into one preallocated array.
void BM_PlainLoopBound(benchmark::State& state)
{
    Scene scene;
    const Seed seed;
    const auto n = static_cast<size_t>(particles);
    // The accelerations are never written after this, yet each step still adds them, because the
    // loop has to carry the same work as a pool whose particles can accelerate.
    std::vector<Vector2> positions = seed.positions, oldPositions(n), velocities = seed.velocities,
                         accelerations(n), scale(n), directions(n);
    std::vector<float> lives(n), lifeMultipliers(n, life), normalizedTimes(n);
    std::vector<uint32_t> ticks = seed.ticks;
    std::vector<int32_t> rotations(n);
    std::vector<Color> inherentColors(n, Color::White()), colors(n);
    std::vector<const Sprite*> animations(n);
    // Angles are kept as 256ths of a turn, so the mask with 255 wraps them into table range: half
    // a turn, about 3.14 radians, becomes 128 or just under.
    for (size_t i = 0; i < n; ++i)
        rotations[i] = static_cast<int32_t>(static_cast<double>(seed.rotations[i]) * EngineMath::RadTo256) & 255;
    // Four corners per particle, 40,000 vertices, allocated before the timed loop so that a frame
    // only overwrites them.
    std::vector<FastSpriteBatch::Vertex> vertices(4 * n);
    // The whole-life rotation in the same 256ths: 3 radians give about 122.2, cut to 122. Rounding
    // it once here keeps the per-particle work to a multiply and an add.
    const auto turn = static_cast<float>(Framework::SaturatingCast<int32_t>(scene.turn * EngineMath::RadTo256));
    const auto& cosTable = EngineMath::CosTable();
    const auto& sinTable = EngineMath::SinTable();
    const float lerp = 0.5f;
    const int32_t frameTotal = scene.frames.Count();
    const float texelW = scene.sheet.TexelWidth(), texelH = scene.sheet.TexelHeight();

    long allocationsInFrames = 0;
    long frame = 0;
    for (auto _ : state) {
        if (++frame % ageResetFrames == 0)
            std::copy(seed.ticks.begin(), seed.ticks.end(), ticks.begin());
        const long before = allocations.load(std::memory_order_relaxed);
        scene.BeginFrame();
        // The step.
        for (size_t i = 0; i < n; ++i) {
            // Saved before the move, because the frame below blends between the old and the new
            // position.
            oldPositions[i] = positions[i];
            lives[i] = 1.0f * lifeMultipliers[i];
            // Velocity changes before position, so an acceleration already acts on the move of its
            // own step.
            velocities[i] += accelerations[i];
            positions[i] += velocities[i];
        }
        // A pass of its own that counts expired particles and removes none. An age at or above
        // killedTicks counts as dead whatever the life; otherwise ticks become seconds first, so
        // 2,000,000,000 ticks are 200 s and stay below 400. DoNotOptimize keeps the otherwise
        // unused count from being dropped.
        long dead = 0;
        for (size_t i = 0; i < n; ++i)
            dead += ticks[i] >= CPUParticleSystem::killedTicks ||
                    static_cast<double>(ticks[i]) * 1e-7 >= static_cast<double>(lives[i]);
        benchmark::DoNotOptimize(dead);
        // The frame.
        const float z = scene.layers.GetDepth(scene.sheet.BatchID());
        for (size_t i = 0; i < n; ++i) {
            // Ages advance here, in the frame's loop and not in the step, so the dead count above
            // sees the age before this addition.
            const uint32_t aged = ticks[i] + static_cast<uint32_t>(stepTicks);
            ticks[i] = aged;
            // The share of life used up: 1,000,000,000 ticks are 100 s, and 100 / 400 gives t =
            // 0.25.
            const double x = static_cast<double>(static_cast<float>(aged)) * 1e-7 / static_cast<double>(lives[i]);
            // Holds t between 0 and 1. Written as comparisons, it also turns a NaN into 0, since
            // both tests fail for it.
            const float t = static_cast<float>(x >= 1.0 ? 1.0 : (x > 0.0 ? x : 0.0));
            normalizedTimes[i] = t;
            const Color curve = Color::Lerp(scene.fadeFrom, scene.fadeTo, t);
            const Color a = inherentColors[i];
            Color c;
            // Multiplies two 0 to 255 channels without a division. Adding 1 lets full strength
            // pass unchanged: 255 × 256 >> 8 is 255, 255 × 129 >> 8 is 128, and a curve value of 0
            // gives 0.
            c.R = static_cast<uint8_t>((a.R * (curve.R + 1u)) >> 8);
            c.G = static_cast<uint8_t>((a.G * (curve.G + 1u)) >> 8);
            c.B = static_cast<uint8_t>((a.B * (curve.B + 1u)) >> 8);
            c.A = static_cast<uint8_t>((a.A * (curve.A + 1u)) >> 8);
            colors[i] = c;
            // The unsigned cast and the mask wrap the sum into 0 to 255 in either direction: a
            // start of 200 with t = 0.5 gives 200 + 61 = 261, which becomes 5, and -1 would become
            // 255.
            const auto angle = static_cast<uint32_t>(
                Framework::SaturatingCast<int32_t>(static_cast<float>(rotations[i]) + turn * t)) & 255u;
            const Vector2 d(cosTable[angle], sinTable[angle]);
            directions[i] = d;
            const Vector2 s(scene.scaleFrom.X + (scene.scaleTo.X - scene.scaleFrom.X) * t,
                            scene.scaleFrom.Y + (scene.scaleTo.Y - scene.scaleFrom.Y) * t);
            scale[i] = s;
            // Eight frames and t = 0.25 choose frame 2. At t = 1 the product is 8, one past the
            // end, so the clamp brings it back to 7; GetUnchecked below depends on that.
            const auto f = std::clamp<int64_t>(Framework::SaturatingCast<int64_t>(static_cast<float>(frameTotal) * t), 0,
                                               frameTotal - 1);
            const Sprite& sprite = scene.frames.GetUnchecked(static_cast<size_t>(f));
            animations[i] = &sprite;
            const Vector2 old = oldPositions[i];
            // Half way between the two steps: from x = 10 to x = 12 the quad is drawn at 11.
            const Vector2 p = old + (positions[i] - old) * lerp;
            const float w = s.X * sprite.floatRect.size.X, h = s.Y * sprite.floatRect.size.Y;
            // Corner offsets from the pivot, which is a fraction of the sprite's size. At t = 0.25
            // the scale is 1.25 by 0.875, so a 16 by 16 frame measures 20 by 14; a pivot of 0.5
            // would put its left edge at -10 and its right at 10.
            const float left = -sprite.pivot.X * w, right = (1.0f - sprite.pivot.X) * w;
            const float top = -sprite.pivot.Y * h, bottom = (1.0f - sprite.pivot.Y) * h;
            const float uL = sprite.floatRect.position.X * texelW, vT = sprite.floatRect.position.Y * texelH;
            const float uR = sprite.floatRect.size.X * texelW + uL, vB = sprite.floatRect.size.Y * texelH + vT;
            FastSpriteBatch::Vertex* q = &vertices[4 * i];
            // Rotates a corner by the direction (cosine, sine), then shifts it to the particle's
            // position. With a direction of (0, 1) the offset (10, 0) turns into (0, 10).
            auto put = [&](FastSpriteBatch::Vertex& v, float lx, float ly, float u, float vv) {
                v.Position = {p.X + (lx * d.X - ly * d.Y), p.Y + (lx * d.Y + ly * d.X), z};
                v.Color = c;
                v.TextureCoordinate = {u, vv};
            };
            // Corners run top left, top right, bottom right, bottom left, each paired with the
            // matching corner of the texture rectangle.
            put(q[0], left, top, uL, vT);
            put(q[1], right, top, uR, vT);
            put(q[2], right, bottom, uR, vB);
            put(q[3], left, bottom, uL, vB);
        }
        benchmark::DoNotOptimize(vertices.data());
        scene.EndFrame();
        allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    // The loop never queues into the sheet, so its draw count is given as a plain 0.
    Report(state, allocationsInFrames, 0);
}
BENCHMARK(BM_PlainLoopBound);

// ---- ray casts ----

using namespace PhysicsTesting;

constexpr std::int32_t roomBuckets = 64; // 2,048 × 2,048 px
// Two tiles per bucket make 128 tiles a side, 16 pixels each over the 2,048.
constexpr std::int32_t roomTiles = 2 * roomBuckets;

// host and grid are declared before world, so they are destroyed after the physics world that was
// given them.
struct Room {
    TestHost host;
    TestGrid grid{roomBuckets, roomBuckets};
    PhysicsSystem world{host};
    Seed seed;

    Room()
    {
        world.SetLevel(&grid);
        Zividuz::Engine::EngineRandom r(17);
        for (std::int32_t y = 0; y < roomTiles; ++y)
            for (std::int32_t x = 0; x < roomTiles; ++x) {
                // The outer ring is solid, which closes the room.
                const bool border = x == 0 || y == 0 || x == roomTiles - 1 || y == roomTiles - 1;
                // Border tiles skip the random draw through the short circuit. Of the 126 × 126
                // inner tiles about one in twenty, near 794, becomes solid; the fixed seed gives
                // both ray cast benchmarks the same layout.
                if (border || r.NextDouble() < 0.05)
                    grid.SetSolidTile(x, y, CollisionMask::LEVEL_BLOCK);
            }
        // Spreads the seeded particles over the room instead of the 640 by 360 area. 24 to 2,024
        // lies between the border tiles, which end at 16 and begin again at 2,032, though a
        // particle may still start in an inner solid tile.
        for (Vector2& p : seed.positions)
            p = Vector2(24 + static_cast<float>(r.NextDouble()) * 2000, 24 + static_cast<float>(r.NextDouble()) * 2000);
    }
};

void BM_ParticleUpdateInRoom(benchmark::State& state)
{
    // The argument 0 or 1 switches the casts off or on, so the two rows differ by what casting and
    // its handler cost.
    const bool cast = state.range(0) != 0;
    Scene scene;
    Room room;
    std::vector<Zividuz::Physics::RaycastResult> results;
    // Reserved up front, so that the buffer's early growth does not appear in the allocation
    // count.
    results.reserve(64);
    CPUParticleSystem pool(ParticleGame(scene.clock, scene.random, &room.world), results, particles);
    for (int i = 0; i < particles; ++i)
        pool.AddParticle(room.seed.positions[static_cast<size_t>(i)], room.seed.velocities[static_cast<size_t>(i)],
                         0.0f, nullptr, life);
    long hits = 0;
    if (cast) {
        pool.raycastMask = CollisionMask::LEVEL_SOLID;
        // The handler captures pool and hits by reference, so both have to outlive its calls from
        // Update. It overwrites the position and velocity of the particle whose index it receives.
        pool.OnRaycast().Add([&](int32_t i, std::vector<Zividuz::Physics::RaycastResult>&) {
            const auto k = static_cast<size_t>(i);
            pool.Positions()[k] = pool.OldPositions()[k]; // bounce straight back
            pool.Velocities()[k] = -pool.Velocities()[k];
            ++hits;
        });
    }
    long allocationsInSteps = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        pool.Update();
        allocationsInSteps += allocations.load(std::memory_order_relaxed) - before;
    }
    Report(state, allocationsInSteps, 0);
    state.counters["hits_per_step"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticleUpdateInRoom)->ArgName("raycasts")->Arg(0)->Arg(1);

// The same moves and the same casts straight on the physics world, over flat arrays.
void BM_RaycastBound(benchmark::State& state)
{
    Room room;
    std::vector<Zividuz::Physics::RaycastResult> results;
    results.reserve(64);
    std::vector<Vector2> positions = room.seed.positions, oldPositions(positions.size()), velocities = room.seed.velocities;
    long hits = 0;
    for (auto _ : state) {
        // All particles move first and are cast in a second pass, so the casts work on finished
        // old and new positions.
        for (size_t i = 0; i < positions.size(); ++i) {
            oldPositions[i] = positions[i];
            positions[i] += velocities[i];
        }
        results.clear();
        for (size_t i = 0; i < positions.size(); ++i) {
            const Vector2 d = positions[i] - oldPositions[i];
            // A particle that did not move has no segment to cast.
            if (d.X == 0.0f && d.Y == 0.0f)
                continue;
            // The segment reaches 5% of the move past the new position: a move from 100 to 102 is
            // cast to 102.1. A hit is answered as in the pool's handler, by stepping back and
            // reversing the velocity.
            if (room.world.ProcessRaycast(Zividuz::Engine::Segment(oldPositions[i], positions[i] + 0.05f * d),
                                          CollisionMask::LEVEL_SOLID, RaycastMode::INTERSECT_AT_START, results, false)) {
                positions[i] = oldPositions[i];
                velocities[i] = -velocities[i];
                ++hits;
            }
            // Emptied after each cast so hits do not pile up from one particle to the next; clear
            // keeps the capacity, so the buffer is reused.
            results.clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * particles);
    state.counters["hits_per_step"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBound);

} // namespace
