// The draw of 200 loose, bent obstacles of 6 x 4 cells with 5-px margins (48 pieces each, 9,600
// quads a frame) into the fast sprite batch, against a plain loop that writes the same number of
// quads from precomputed corners into the same batch (the bound); allocations per frame after
// warm-up for both.
#include "engine/math/EngineRandom.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/props/Obstacle.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFile.h"
#include "graphics/sprites/TextureAsset.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Atomic because the replaced operator new serves every thread. Its constant initialisation also
// makes it ready for allocations during static start-up.
std::atomic<long> allocations{0};

} // namespace

// Replaces the global operator for the whole program, which may contain only one such replacement.
// The standard array form forwards here and is counted too; the forms for over-aligned types are
// not.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Memory now comes from malloc, so both forms of delete have to return it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Zividuz;
using Framework::Color;
using Framework::Vector2;

// The 48 is not read back from Draw. It must follow the obstacle size set in Scene, or the item
// rate and the number of quads in the bound no longer match.
constexpr int obstacleCount = 200, piecesPerObstacle = 48;

// Stands in for the graphics device, so only the processor's side of drawing is timed. Passing on
// the vertex pointer keeps the queued quads from being optimised away.
class NullRenderer : public Graphics::BatchRenderer {
public:
    void DrawSheet(const Graphics::FastSpriteBatch::SpriteSheet& sheet) override
    {
        benchmark::DoNotOptimize(sheet.QueuedVertices().data());
    }
    void DrawLines(const Graphics::PixelBatch&) override {}
};

// A page with a size but no texture, which is enough because NullRenderer never samples it.
class Page : public Graphics::TextureAsset {
public:
    Framework::Texture2D* Asset() override { return nullptr; }
    Framework::Point Size() override { return {256, 256}; }
    void SubscribeHotReload(std::function<void(Graphics::TextureAsset&)>) override {}
};

struct Clock : Engine::IEngineTime {
    double Time() const override { return 0; }
    int64_t ScaledDeltaTimeTicks() const override { return 166667; }
};

struct Host : Physics::IPhysicsHost {
    double Time() const override { return 0; }
    uint64_t CurrentPhysicsFrame() const override { return 0; }
};

// Everything an obstacle asks, answered with nothing but its sprites and physics.
struct World : Gameplay::Objects::IObstacleWorld {
    World()
    {
        Graphics::SpritesheetFile file;
        // One block for each of the three conditions named in Scene's config. All have the same
        // size, and the sheet has no texture of its own.
        for (const char* name : {"panel", "panel_damaged", "panel_destroyed"}) {
            auto block = std::make_unique<Graphics::ArrangedSpritesFile>();
            block->name = name;
            block->rect = Graphics::SpriteRect(0, 0, 58, 42);
            file.sprites.push_back(std::move(block));
        }
        sheets.AddSpritesheet("Bench", Graphics::Spritesheet::Create(nullptr, file));
    }
    const Engine::IEngineTime& Clock() override { return clock; }
    Sounds::SoundDescription* FindSoundDescription(const std::string&) override { return nullptr; }
    void PlayAIOneShot(Vector2, Vector2, float, float, Sounds::SoundDescription*, Sounds::AISoundType) override {}
    uint64_t CurrentPhysicsFrame() override { return 0; }
    Engine::EngineRandom& Random() override { return random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return physics; }
    Graphics::SpriteCollection& Sprites(const std::string& name) override { return sheets[name]; }
    void PlayOneShot(Vector2, float, Sounds::SoundDescription*) override {}
    void AddParticle(Gameplay::Objects::ObstacleParticles, Vector2, Vector2, Vector2, Color) override {}
    void Explode(Gameplay::Objects::ObstacleParticles, Vector2, int32_t, float, Vector2, Color) override {}
    bool SpeedHurt(bool, Vector2, Vector2, Engine::GameObject*, Physics::Body&, float) override { return false; }
    Engine::AABB CameraBounds() override { return {-1e6f, -1e6f, 1e6f, 1e6f}; }

    ::Clock clock;
    // A fixed seed repeats the same random sequence in every run.
    Engine::EngineRandom random{5};
    // Must stay above physics, which is constructed with a reference to it.
    Host host;
    Physics::PhysicsSystem physics{host};
    Graphics::SpritesheetContainer sheets;
};

// Declaration order matters: the batch needs the renderer and the layers, and the sheet needs the
// batch and the page. The constructor body runs after all of them are ready, so it can hand out
// the sheet's address.
struct Scene {
    Scene()
    {
        auto config = std::make_shared<Gameplay::Objects::ObstacleConfig>();
        config->spriteNormal = "Bench/panel";
        config->spriteDamaged = "Bench/panel_damaged";
        config->spriteDemolished = "Bench/panel_destroyed";
        config->marginSizeX = 5;
        // The part before the slash is the sheet added in World, the part after it a block name;
        // the two places must agree.
        for (auto name : {"Bench/panel", "Bench/panel_damaged", "Bench/panel_destroyed"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        for (int i = 0; i < obstacleCount; ++i) {
            obstacles.push_back(std::make_unique<Gameplay::Objects::Obstacle>());
            auto& o = *obstacles.back();
            // Twenty to a row, 100 pixels apart across and 70 down: obstacle 45 is placed at (500,
            // 140). At 96 × 64 pixels they do not overlap.
            o.Initialize(world, Vector2(static_cast<float>(i % 20) * 100, static_cast<float>(i / 20) * 70), 96, 64, 1,
                         config, false);
            o.TearOff(Vector2(), false);
            // Bent a little, as a loose panel lies.
            for (size_t k = 0; k < o.points.size(); ++k) {
                const Vector2 p = o.points[k]->Position();
                // Each point moves by at most 2 pixels on either axis. The horizontal phase
                // includes i, so neighbouring obstacles bend differently.
                o.points[k]->TeleportTo(p + Vector2(std::sin(0.7f * static_cast<float>(k) + static_cast<float>(i)) * 2.0f,
                                                    std::cos(0.3f * static_cast<float>(k)) * 2.0f));
            }
        }
    }
    // Obstacles go first, while the physics they were initialised with is still usable; only then
    // is it disposed of.
    ~Scene()
    {
        obstacles.clear();
        world.physics.Dispose();
    }
    World world;
    NullRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch batch{renderer, layers};
    Page page;
    Graphics::FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::vector<std::unique_ptr<Gameplay::Objects::Obstacle>> obstacles;
};

// The scene is built before the loop and is therefore not timed. Each frame opens the layer, then
// the batch, and closes them in the opposite order.
void BM_ObstacleDraw(benchmark::State& state)
{
    Scene scene;
    long allocationsInFrames = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        scene.layers.CleanUp();
        scene.layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_2);
        scene.batch.Begin(Framework::Matrix::Identity());
        for (auto& o : scene.obstacles)
            o->Draw(0.5f, 0, 0);
        scene.batch.End();
        scene.layers.EndLayer();
        // The first frame is left out because the batch may still be growing its storage.
        if (++frames > 1)
            allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * obstacleCount * piecesPerObstacle);
    // Divides by the counted frames, one fewer than were drawn: 50 allocations over 101 frames
    // give 0.5. The lower limit of 1 avoids dividing by zero when only one frame ran.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationsInFrames) / static_cast<double>(std::max<int64_t>(1, frames - 1));
}
BENCHMARK(BM_ObstacleDraw);

// The bound: as many quads, their corners computed beforehand, written into the same batch.
void BM_PrecomputedQuads(benchmark::State& state)
{
    // The same scene as above supplies the batch and the sheet; its obstacles are not drawn here.
    Scene scene;
    struct Corners {
        Vector2 p0, p1, p2, p3;
    };
    std::vector<Corners> corners;
    for (int i = 0; i < obstacleCount * piecesPerObstacle; ++i) {
        // Quads start one pixel apart in rows of 640: quad 1,000 is at (360, 1). The 9,600 quads
        // fill 15 rows, so the wrap at 360 is not reached.
        const Vector2 at(static_cast<float>(i % 640), static_cast<float>((i / 640) % 360));
        // A 16-pixel square turned slightly, its corners listed in order around it, so that the
        // quads are not axis-aligned, like those of a bent panel.
        corners.push_back({at, at + Vector2(16, 1), at + Vector2(15, 17), at + Vector2(-1, 16)});
    }
    const Engine::FloatRect source(5, 5, 16, 16);
    long allocationsInFrames = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const long before = allocations.load(std::memory_order_relaxed);
        scene.layers.CleanUp();
        scene.layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_2);
        scene.batch.Begin(Framework::Matrix::Identity());
        // With the corners ready, the loop is left with little more than writing quads, which is
        // what makes it a bound for BM_ObstacleDraw.
        for (const Corners& c : corners)
            Graphics::FastSpriteBatch::DrawSpriteCore(scene.sheet, source, c.p0, c.p1, c.p2, c.p3, Color::White());
        scene.batch.End();
        scene.layers.EndLayer();
        if (++frames > 1)
            allocationsInFrames += allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * obstacleCount * piecesPerObstacle);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationsInFrames) / static_cast<double>(std::max<int64_t>(1, frames - 1));
}
BENCHMARK(BM_PrecomputedQuads);

} // namespace
