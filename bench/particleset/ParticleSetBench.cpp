// The cost of the particle effect set in a fire scene: 100 flame pilots shedding flames, 5,000
// flames, 5,000 flame sparks, 5,000 smoke puffs and 500 tracers casting rays in a walled tile
// room. One game step (Update) and the three draw passes (vertices queued into their sheets; full
// queues go to a renderer that draws nothing). The bound is the same pools updated and drawn in
// the same order without the set's own processing (flame loop, pilot loop, convection, child
// emission); both sides top their pools up to the same counts before each frame.
// The blood-and-debris scene: 1,000 droplets inside a wall (stamping throttled by the 8-slot duty
// counter), 5,000 gibs falling on the floor, 1,000 bubbles in a water body and a bolt of 200
// particles each frame; its bound adds the bolt's 200 particles and its smoke burst straight into
// the pools.
#include "../../tests/Vorlune/engine/ManualEngineTime.h"
#include "../../tests/Vorlune/physics/PhysicsTestSupport.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/time/DutySlots.h"
#include "gameplay/ParticleSystemSet.h"
#include "scene/Layer.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/TextureAsset.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/WaterBody.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

// Allocation count that Run samples around each frame, after the pools have been topped up, so
// that refilling them is not charged to either side.
std::atomic<long> allocations{0};

} // namespace

// A program may define these replacements once, so this benchmark needs an executable of its own,
// apart from others that replace operator new.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero size is raised to one byte, since a null from malloc(0) would be taken for a failed
    // request.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Zividuz;
using namespace PhysicsTesting;
using Framework::Color;
using Framework::Vector2;
using Gameplay::ParticleSystemSet;
using Particles::CPUParticleSystem;

// Each bucket holds two tiles a side: 64 tiles of 16 pixels make the 1,024.
constexpr std::int32_t roomBuckets = 32; // 1,024 × 1,024 px
constexpr std::int32_t roomTiles = 2 * roomBuckets;
constexpr float lifeMul = 1000.0f; // ages are set, not lived: nobody dies of age
// Every 512th frame Run gives the main pools new random ages through Filler::Age.
constexpr int ageResetFrames = 512;

class CountingRenderer : public Graphics::BatchRenderer {
public:
    void DrawSheet(const Graphics::FastSpriteBatch::SpriteSheet& sheet) override
    {
        ++draws;
        // Stands in for the use a real renderer would make of the vertices, so the queued data
        // counts as needed.
        benchmark::DoNotOptimize(sheet.QueuedVertices().data());
    }
    void DrawLines(const Graphics::PixelBatch&) override { ++draws; }
    long draws = 0;
};

class Page : public Graphics::TextureAsset {
public:
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {256, 256}; }
    void SubscribeHotReload(std::function<void(Graphics::TextureAsset&)>) override {}
};

// The set switches batches, samplers and blend modes through this interface. Those calls are empty
// here, so a draw pass costs its vertex work and the virtual calls, with no graphics state behind
// them.
class Batches : public Gameplay::IParticleSetBatches {
public:
    explicit Batches(Particles::ParticleBatches pools) : pools(pools) {}
    Particles::ParticleBatches Pools() override { return pools; }
    void BeginFastSprite() override {}
    void EndFastSprite() override {}
    void BeginFastSpritePixel() override {}
    void EndFastSpritePixel() override {}
    void SetLinearClampSampler() override {}
    void SetPointClampSampler() override {}
    void SetAdditiveBlend() override {}
    void SetAlphaBlend() override {}

private:
    Particles::ParticleBatches pools;
};

// The surroundings the particle set asks about, answered with fixed replies and plain counters.
// This leaves the set's own processing and the real physics world as the work being measured.
struct World : Gameplay::IParticleSetWorld {
    // The body runs after all members below are constructed, so it can already use grid, physics
    // and sheet.
    World()
    {
        Engine::EngineMath::InitLookupTables();
        physics.SetLevel(&grid);
        Engine::EngineRandom r(17);
        for (std::int32_t y = 0; y < roomTiles; ++y)
            for (std::int32_t x = 0; x < roomTiles; ++x) {
                // A solid border keeps the room closed; of the 62 × 62 inner tiles about 3 in 100,
                // near 115, are solid too. The fixed seed repeats the layout for each run.
                const bool border = x == 0 || y == 0 || x == roomTiles - 1 || y == roomTiles - 1;
                if (border || r.NextDouble() < 0.03)
                    grid.SetSolidTile(x, y, Physics::CollisionMask::LEVEL_BLOCK);
            }
        // Sprites() throws for a name that is not in this list, so a collection newly requested by
        // the set needs an entry here.
        for (const char* name :
             {"Particles/flame_burst_0", "Particles/flame_burst_1", "Particles/flame_burst_2", "Particles/flame_pilot",
              "Particles/large_smoke", "Particles/pressurized_smoke", "Particles/nuclear_vapor", "Particles/bullet",
              "Particles/buckshot", "Particles/casings", "Particles/shotgun_shell", "Particles/minigun_flame_cone",
              "Particles/flame_cone", "Particles/pistol_flame_cone", "Particles/bullet_impact_smoke",
              "Particles/blood_airborne", "Particles/blood", "Particles/gibs", "Particles/lightning",
              "Particles/rubble", "Particles/water_splash", "Particles/glass_shards", "Particles/bubble"}) {
            auto frames = std::make_unique<Graphics::SpriteCollection>();
            // Four 16 by 12 frames side by side, ending at x = 64 of the 256-pixel page.
            for (int f = 0; f < 4; ++f)
                frames->AddSprite({static_cast<float>(16 * f), 0, 16, 12}, Scene::MaterialType::CONCRETE,
                                  Graphics::SpriteAttachment::Default(), std::nullopt);
            frames->SetSpriteSheet(&sheet);
            // Held through a pointer in a map, so a collection stays at its address while others
            // are added and the references from Sprites() remain valid.
            collections[name] = std::move(frames);
        }
        raycastResults.reserve(64);
        clock.scaledDeltaTimeTicks = 166'666;
    }

    // Each pool gets this world's one clock, random generator and physics world, so the pools draw
    // from a shared random stream: changing the order of updates changes the numbers each one
    // receives.
    Particles::ParticleGame PoolGame() override { return {clock, random, &physics}; }
    Engine::EngineRandom& Random() override { return random; }
    std::vector<Physics::RaycastResult>& RaycastResults() override { return raycastResults; }
    std::vector<Physics::Body*>& Bodies() override { return bodies; }
    Physics::PhysicsSystem* Physics() override { return &physics; }
    const Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        // Uses find because operator[] would insert a null pointer for an unknown name, which the
        // return would then dereference.
        const auto found = collections.find(name);
        if (found == collections.end())
            throw Engine::KeyNotFoundException(name);
        return *found->second;
    }
    Engine::ISoundSystem* Sounds() override { return nullptr; }
    Engine::DutySlots& Duties() override { return duties; }
    uint64_t FrameCounter() override { return frame; }
    // A constant instead of measured time, so the particles behave alike on fast and slow
    // machines.
    double LastFrameSeconds() override { return 1.0 / 60.0; }
    bool CanInflictDamage(uint32_t, uint32_t) override { return true; }
    // Impact sounds and impact particles add to the same counter, so one hit that triggers both
    // counts twice in impacts_per_frame.
    void PlayBulletImpactSound(Vector2, Scene::MaterialType) override { ++impacts; }
    void SpawnBulletImpactParticles(Vector2, Vector2, Scene::MaterialType) override { ++impacts; }
    bool GetForegroundMaterial(Vector2, Scene::MaterialType& material) override
    {
        material = Scene::MaterialType::CONCRETE;
        return true;
    }
    void DrawDecal(const Graphics::Sprite&, Vector2) override {}
    int32_t CreateLight(const Gameplay::ParticleLightSetup&) override { return 0; }
    void ShineLight(int32_t, Vector2, Color) override { ++shines; }
    void SetLightShape(int32_t, float, float) override {}
    // The wall: the room's left fifth.
    bool IsInsideCollision(Gameplay::ParticleLayer, Vector2 position) override { return position.X < wallRight; }
    // One tile object answers for all positions, so anything written through the pointer is seen
    // at every other position too.
    Scene::LayerTileData* TileAt(Gameplay::ParticleLayer, Vector2) override { return &tile; }
    // Counts the stamp without drawing it; the total becomes stamps_per_frame.
    void StampSprite(Gameplay::ParticleLayer, const Graphics::Sprite&, Vector2, Color, Gameplay::LayerStampMode) override
    {
        ++stamps;
    }
    void AddFilth(Vector2, Scene::MaterialType, int32_t) override {}
    void ShakeCamera(float, float) override {}

    // Run calls this pair on both sides, around the whole frame, so its cost is part of both
    // results.
    void BeginFrame()
    {
        layers.CleanUp();
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        batch.Begin(Framework::Matrix::Identity());
        pixels.Begin(Framework::Matrix::Identity());
    }
    void EndFrame()
    {
        pixels.End();
        batch.End();
        layers.EndLayer();
    }

    // Declaration order matters from here on: host precedes physics, physicsFrame precedes duties,
    // and renderer, layers and page precede the batches and the sheet made from them. In reverse,
    // collections are destroyed before the batch whose sheet they point to.
    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random{99};
    TestHost host;
    TestGrid grid{roomBuckets, roomBuckets};
    Physics::PhysicsSystem physics{host};
    std::vector<Physics::RaycastResult> raycastResults;
    std::vector<Physics::Body*> bodies;
    uint64_t physicsFrame = 0;
    uint64_t frame = 0;
    Engine::DutySlots duties{physicsFrame};
    CountingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch batch{renderer, layers};
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    Page page;
    Graphics::FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::map<std::string, std::unique_ptr<Graphics::SpriteCollection>> collections;
    long impacts = 0;
    long shines = 0;
    long stamps = 0;
    Scene::LayerTileData tile;
    static constexpr float wallRight = 200.0f;
};

// Fills a pool up to n particles at random places in the room, with ages spread over the life.
struct Filler {
    // A generator separate from World's, so placing particles does not shift the random numbers
    // the pools draw.
    Engine::EngineRandom r{5};
    // Adds particles until n are in use, and does nothing if there are already that many. n must
    // not exceed what the pool can hold, because reaching n is what ends the loop.
    void Fill(CPUParticleSystem& pool, int n, float speed, float left = 40, float right = 980, float top = 40,
              float bottom = 980, Vector2 drift = Vector2(0, 0))
    {
        while (pool.UsedParticles() < n) {
            const Vector2 p(left + static_cast<float>(r.NextDouble()) * (right - left),
                            top + static_cast<float>(r.NextDouble()) * (bottom - top));
            // Each axis gets a random value within speed either way, then the drift: gibs with
            // speed 1 and drift (0, 2) move down by 1 to 3 per step.
            const Vector2 v(static_cast<float>(r.NextDouble() * 2 - 1) * speed + drift.X,
                            static_cast<float>(r.NextDouble() * 2 - 1) * speed + drift.Y);
            pool.AddParticle(p, v, 0.0f, nullptr, lifeMul);
            // Takes the last used slot for the particle just added, then sets its age from the
            // life the pool stored for it.
            const auto k = static_cast<std::size_t>(pool.UsedParticles() - 1);
            pool.Ticks()[k] = static_cast<uint32_t>(r.NextDouble() * pool.Lives()[k] * 1e7);
        }
    }
    // Draws new ages for all particles in use instead of restoring earlier ones, so the spread
    // over the life stays but no particle keeps its place in it.
    void Age(CPUParticleSystem& pool)
    {
        for (int i = 0; i < pool.UsedParticles(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            pool.Ticks()[k] = static_cast<uint32_t>(r.NextDouble() * pool.Lives()[k] * 1e7);
        }
    }
};

enum class BenchScene { FIRE, DEBRIS };

void TopUpDebris(ParticleSystemSet& set, Filler& filler)
{
    // x runs from 60 to 190, left of wallRight at 200, so new droplets start where
    // IsInsideCollision answers true.
    filler.Fill(set.Blood(), 1000, 0.2f, 60, World::wallRight - 10, 60, 900);
    filler.Fill(set.Gibs(), 5000, 1.0f, 60, 960, 60, 960, Vector2(0, 2));
    // The area lies within the water body that Run builds, which spans x 62 to 962 and y 540 to
    // 980. With a drift of -0.5 and a speed of 0.2 the bubbles rise by 0.3 to 0.7 per step.
    filler.Fill(set.Bubbles(), 1000, 0.2f, 300, 900, 560, 940, Vector2(0, -0.5f));
}

// 15,600 particles in five pools. The default area of 40 to 980 keeps clear of the border tiles,
// whose inner edges are at 16 and 1,008.
void TopUp(ParticleSystemSet& set, Filler& filler)
{
    filler.Fill(set.FlamePilots(), 100, 6.0f);
    filler.Fill(set.Flames(), 5000, 1.0f);
    filler.Fill(set.FlameSparks(), 5000, 1.0f);
    filler.Fill(set.Smoke(), 5000, 0.3f);
    filler.Fill(set.Bullets(), 500, 8.0f);
}

// Every pool with an accessor, in the set's update order and in its draw passes' order.
std::vector<CPUParticleSystem*> UpdateOrder(ParticleSystemSet& s)
{
    // Must follow the set's own sequence, because the bound replaces the set's Update with a walk
    // over this list. The pointers lead into the set and hold as long as it lives. A new pool
    // belongs here and in DrawOrder, which lists the same 24.
    return {&s.Sparks(), &s.Flames(), &s.FlameSparks(), &s.FlamePilots(), &s.Smoke(), &s.PressurizedSmoke(),
            &s.Nuclear(), &s.Bullets(), &s.Buckshot(), &s.Casings(), &s.ShotgunShells(), &s.MachineGunFlameCone(),
            &s.PistolFlameCone(), &s.MinigunFlameCone(), &s.BulletImpactSmoke(), &s.Blood(), &s.Gibs(),
            &s.BloodChildren(), &s.Discharge(), &s.Rubble(), &s.WaterSplash(), &s.Generic(), &s.GlassShards(), &s.Bubbles()};
}
std::vector<CPUParticleSystem*> DrawOrder(ParticleSystemSet& s)
{
    // Order counts here as well: it decides the sequence in which the quads reach the sheets.
    return {&s.Smoke(), &s.PressurizedSmoke(), &s.Nuclear(), &s.BulletImpactSmoke(), &s.Rubble(), &s.Generic(),
            &s.GlassShards(), &s.Casings(), &s.ShotgunShells(), &s.Blood(), &s.BloodChildren(), &s.Gibs(), &s.FlameSparks(), &s.Sparks(),
            &s.Flames(), &s.FlamePilots(), &s.Bullets(), &s.Buckshot(), &s.MachineGunFlameCone(),
            &s.PistolFlameCone(), &s.MinigunFlameCone(), &s.Discharge(), &s.WaterSplash(), &s.Bubbles()};
}

// Runs one benchmark. setProcessing chooses between the set's own passes and the bare pools, scene
// chooses what fills them; the rest of the frame is shared, so the difference between two runs of
// a scene is the set's processing.
void Run(benchmark::State& state, bool setProcessing, BenchScene scene = BenchScene::FIRE)
{
    // Declared first and so destroyed last: the set, the batches and the water body all hold on to
    // parts of the world.
    World world;
    ParticleSystemSet set(world);
    Filler filler;
    Batches batches({0.5f, &world.pixels});
    const std::vector<CPUParticleSystem*> updates = UpdateOrder(set), draws = DrawOrder(set);
    const bool debris = scene == BenchScene::DEBRIS;
    // The lower half of the room under water.
    Physics::PhysicalPoint waterCentre(Vector2(512, 760), 1.0f, 1.0f, 0.0f);
    // Built in both scenes but activated in the debris scene alone, after its collision flags are
    // set.
    Physics::Bodies::WaterBody water(&world.physics, &waterCentre, 900, 440);
    if (debris) {
        water.collisionFlags = Physics::CollisionMask::WATER;
        water.Activate();
    }
    auto topUp = [&] { debris ? TopUpDebris(set, filler) : TopUp(set, filler); };
    // The first fill happens outside the timed loop; the calls inside it then replace just the
    // particles lost since the frame before.
    topUp();

    long allocationsInFrames = 0;
    for (auto _ : state) {
        // The list covers the pools of both scenes; those without particles cost an empty loop.
        if (++world.frame % ageResetFrames == 0)
            for (CPUParticleSystem* pool : {&set.FlamePilots(), &set.Flames(), &set.FlameSparks(), &set.Smoke(),
                                            &set.Blood(), &set.Gibs(), &set.Bubbles()})
                filler.Age(*pool);
        // Timed on both sides but placed before the allocation reading. It gives each frame the
        // same starting counts, however many particles the last one lost.
        topUp();
        const long before = allocations.load(std::memory_order_relaxed);
        // Done before any pool runs, and in the bound too, so both sides pay for it.
        world.duties.Reset();
        world.BeginFrame();
        if (debris) {
            // The bolt's start moves down one pixel per frame and returns after 200: frame 1 gives
            // y = 101, frame 199 gives 299, frame 200 gives 100 again.
            const Vector2 from(300, 100 + static_cast<float>(world.frame % 200));
            if (setProcessing) {
                set.SpawnDischarge(from, from + Vector2(200, 40), Vector2(1, 0), Vector2(0, 0), 200, 1.0f, 0.0f, 0);
            } else {
                // The bound's counterpart of SpawnDischarge: the smoke burst sits at the same end
                // point, and the 200 particles lie one pixel apart in a level row instead of along
                // the slanted bolt.
                set.Smoke().Explode(from + Vector2(200, 40), 10, 0.4f, Vector2(0, 0), Color(76, 76, 76), 1.0f, 1.0f);
                for (int i = 0; i < 200; ++i)
                    set.Discharge().AddParticle(from + Vector2(static_cast<float>(i), 0), Vector2(0, 0), 0.0f,
                                                nullptr, 1.0f);
            }
        }
        // Both branches finish all updates before the first draw, so each draw sees the state of a
        // completed step.
        if (setProcessing) {
            set.Update();
            set.DrawSmoke(batches);
            set.Draw(batches);
            set.DrawAdditive(batches);
        } else {
            for (CPUParticleSystem* pool : updates)
                pool->Update();
            for (CPUParticleSystem* pool : draws)
                pool->Draw(batches.Pools());
        }
        world.EndFrame();
        // Advanced once the frame is over, so physicsFrame, from which duties was built, keeps one
        // value throughout a frame.
        ++world.physicsFrame;
        allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocationsInFrames) / frames;
    // The number of flames left after the last frame, unlike the counters around it, which are
    // averages per frame.
    state.counters["flames"] = set.Flames().UsedParticles();
    state.counters["impacts_per_frame"] = static_cast<double>(world.impacts) / frames;
    state.counters["stamps_per_frame"] = static_cast<double>(world.stamps) / frames;
}

// Compare with BM_PoolsOnlyBound, which runs the same scene with setProcessing off.
void BM_ParticleSetFireScene(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_ParticleSetFireScene)->Unit(benchmark::kMicrosecond);

void BM_PoolsOnlyBound(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PoolsOnlyBound)->Unit(benchmark::kMicrosecond);

void BM_ParticleSetDebrisScene(benchmark::State& state) { Run(state, true, BenchScene::DEBRIS); }
BENCHMARK(BM_ParticleSetDebrisScene)->Unit(benchmark::kMicrosecond);

// Here the bound still adds the bolt's particles and smoke each frame, so the gap to
// BM_ParticleSetDebrisScene does not include merely adding them to the pools.
void BM_DebrisPoolsOnlyBound(benchmark::State& state) { Run(state, false, BenchScene::DEBRIS); }
BENCHMARK(BM_DebrisPoolsOnlyBound)->Unit(benchmark::kMicrosecond);

} // namespace
