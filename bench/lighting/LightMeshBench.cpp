// Rebuilding the visibility meshes of 100 moving shadow-casting lights in a 1,024 × 1,024-px
// room of tile walls (with pillars that cast shadows), beside the same ray casts alone: the two
// rays per candidate that those rebuilds cast. Also reports the allocations per step after a
// warm-up and the draw calls one light pass needs for the 100 meshes (1,536 vertices a call).
#include <benchmark/benchmark.h>

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "engine/math/Segment.h"
#include "engine/threads/EngineThreadPool.h"
#include "physics/CollisionMask.h"
#include "physics/IPhysicsHost.h"
#include "physics/IPhysicsLevel.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "scene/Layer.h"
#include "scene/lighting/Lighting.h"
#include "scene/TileSet.h"
#include "scene/reader/TiledTileSet.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/ProcessAllocationCount.h"

using namespace Zividuz::Scene;
using Framework::Vector2;
using Light = Lighting::Light;

namespace {

constexpr int side = 64; // tiles: 1,024 px
constexpr int lightCount = 100;

std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("VORLUNE_SOURCE_DIR"))
        return dir;
    return std::filesystem::current_path();
}

std::unique_ptr<TileSet> ContentTileSet()
{
    Reader::LevelFiles files;
    files.contentRoot = SourceDir() / "Content";
    const Reader::TiledTileSet description(files, "../TileSets/tiles.json");
    auto set = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4, 1, nullptr);
    for (const auto& [id, tile] : description.tiles)
        set->ReadCollisions(static_cast<int32_t>(id + 1), tile);
    set->BuildGluedCache();
    return set;
}

// Walls around the room and 2 × 2-tile pillars on an 8-tile grid.
std::vector<uint32_t> Room()
{
    std::vector<uint32_t> data(static_cast<std::size_t>(side) * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool wall = x < 2 || y < 2 || x >= side - 2 || y >= side - 2 || (x % 8 < 2 && y % 8 < 2);
            data[static_cast<std::size_t>(x + y * side)] = wall ? 1u : 0u;
        }
    return data;
}

class Quiet : public Zividuz::Engine::IConsoleDisplay {
public:
    Quiet() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~Quiet() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view, bool) override {}
};

struct Host : Zividuz::Physics::IPhysicsHost {
    double Time() const override { return 0; }
    std::uint64_t CurrentPhysicsFrame() const override { return 0; }
};

struct OneLayer : Zividuz::Physics::IPhysicsLevel {
    Layer* layer = nullptr;
    Zividuz::Physics::ICollisionLayer* ForegroundLayer() override { return layer; }
};

// The room, its physics world and the lights, each at its own spot in the air.
struct Scene {
    Quiet quiet;
    Zividuz::Engine::EngineThreadPool pool{4};
    std::unique_ptr<TileSet> tiles = ContentTileSet();
    std::vector<std::vector<uint32_t>> data{Room()};
    Host host;
    Zividuz::Physics::PhysicsSystem physics{host};
    std::unique_ptr<Layer> layer;
    OneLayer level;
    std::unique_ptr<Lighting> lighting;
    std::vector<Light> lights;
    std::vector<Vector2> homes;
    int step = 0;

    Scene()
    {
        pool.Start();
        layer = std::make_unique<Layer>(nullptr, pool, *tiles, Framework::Rectangle(0, 0, side, side), data, true, nullptr);
        level.layer = layer.get();
        physics.SetLevel(&level);
        lighting = std::make_unique<Lighting>(physics);
        lights.reserve(lightCount);
        for (int i = 0; i < lightCount; ++i) {
            // Between the pillars: (12 + 16 k) px from the grid lines, 10 × 10 of them.
            const Vector2 home(static_cast<float>(52 + (i % 10) * 96), static_cast<float>(52 + (i / 10) * 96));
            homes.push_back(home);
            lights.emplace_back(nullptr, lighting.get(), home, 96, 32, Framework::Color(255, 255, 255), true, 1.0f,
                                Light::maxInitialVertices, LightCreateMode::UPDATE_MESH_ON_INIT);
        }
    }
    ~Scene()
    {
        lighting->Dispose();
        layer->Dispose();
        physics.Dispose();
    }
    // Every light moves to the next whole pixel of a small square path.
    void Move()
    {
        ++step;
        const Vector2 offset(static_cast<float>(step % 8), static_cast<float>((step / 8) % 8));
        for (std::size_t i = 0; i < lights.size(); ++i)
            lights[i].SetPosition(homes[i] + offset);
    }
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_UpdateMeshes(benchmark::State& state)
{
    Scene& scene = Shared();
    for (int i = 0; i < 64; ++i) { // warm-up: the vertex arrays and buffers reach their size
        scene.Move();
        scene.lighting->UpdateMeshes();
    }
    long allocations = 0, steps = 0, vertices = 0;
    for (auto _ : state) {
        scene.Move();
        const long before = AllocationCount();
        scene.lighting->UpdateMeshes();
        allocations += AllocationCount() - before;
        ++steps;
    }
    for (const Light& light : scene.lights)
        vertices += light.LightVertexCount();
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["draw calls"] = static_cast<double>((vertices + Lighting::maxLightVertices - 1) / Lighting::maxLightVertices);
}
BENCHMARK(BM_UpdateMeshes)->Unit(benchmark::kMicrosecond);

// The rays the last rebuilds cast: two beside each visited candidate of every light.
void BM_RaysAlone(benchmark::State& state)
{
    Scene& scene = Shared();
    scene.Move();
    scene.lighting->UpdateMeshes();
    std::vector<Zividuz::Engine::Segment> rays;
    for (const Light& light : scene.lights)
        for (const Light::Edge& e : light.Edges()) {
            const Vector2 d = e.normalizedPosition;
            const Vector2 p = Vector2(-d.Y, d.X) * 0.2f, f = d * light.radius * Light::areaOverflow;
            const Vector2 at = light.Position();
            rays.emplace_back(at + p, at + f + p);
            rays.emplace_back(at - p, at + f - p);
        }
    Zividuz::Physics::RaycastResult hit;
    for (auto _ : state)
        for (const auto& ray : rays)
            benchmark::DoNotOptimize(scene.physics.Raycast(ray, Zividuz::Physics::CollisionMask::LEVEL_SHADOW, hit));
    state.counters["rays"] = static_cast<double>(rays.size());
}
BENCHMARK(BM_RaysAlone)->Unit(benchmark::kMicrosecond);

} // namespace
