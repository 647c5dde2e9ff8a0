// Gate bodies moved as the doors and walls move them every step, beside a plain loop that
// writes the same positions, old positions, velocities and boxes into the same points:
// 64 four-body door grids at once, and one 320 x 32 glass wall of 54 bodies (unit 6, the long
// axis rounded up). The bodies stand in the fixture room, so their bucket listings are kept
// too. Allocations per call are counted after the first motion cycle.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "../../tests/Vorlune/creature/CreatureWorld.h"
#include "gameplay/objects/components/GateBodies.h"
#include "physics/bodies/SinglePointBody.h"

namespace TestSupport {
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

#include "../support/CountingAllocator.h"

using BenchSupport::allocations;
using Framework::Vector2;
using Zividuz::Gameplay::Objects::Components::GateBodies;
using Zividuz::Gameplay::Objects::Components::GateBodiesConfig;
using Zividuz::Gameplay::Objects::Components::GateBodiesRoundMode;

namespace {

struct Scene {
    CreatureTesting::CreatureWorld world;
    std::vector<std::unique_ptr<GateBodies>> grids;

    explicit Scene(bool glassWall)
    {
        if (!world.Load("creature_room"))
            std::abort();
        if (glassWall) {
            GateBodiesConfig wall = GateBodiesConfig::Default;
            wall.unitRadius = 6;
            wall.horizontalRounding = GateBodiesRoundMode::CEILING;
            grids.push_back(std::make_unique<GateBodies>(world.physics, Vector2(96, 64), 320, 32, Vector2(), wall, nullptr));
        } else {
            // Sixteen doors a row, four rows, across the room.
            for (int i = 0; i < 64; ++i)
                grids.push_back(std::make_unique<GateBodies>(world.physics, Vector2(16.0f + 30.0f * (i % 16), 16.0f + 60.0f * (i / 16)),
                                                             24, 64, Vector2(), GateBodiesConfig::Default, nullptr));
        }
    }
    ~Scene() { grids.clear(); }
};

// The same writes the grid makes, straight into the fields.
void PlainMove(GateBodies& grid, Vector2 offset)
{
    const Vector2 origin = grid.Position();
    for (int i = 0; i < grid.Count(); ++i) {
        Zividuz::Physics::Bodies::SinglePointBody& body = grid[i];
        Zividuz::Physics::PhysicalPoint& p = *body.center;
        const Vector2 old = p._position;
        const Vector2 next = origin + grid.Offsets()[static_cast<std::size_t>(i)] + offset;
        p._oldPosition = p.oldDisplayPosition = old;
        p._position = p.displayPosition = next;
        p._velocity = next - old;
        body.aabb = Zividuz::Engine::AABB(std::min(old.X, next.X) - body.radius, std::min(old.Y, next.Y) - body.radius,
                                          std::max(old.X, next.X) + body.radius, std::max(old.Y, next.Y) + body.radius);
    }
}

template <bool plain>
void Move(benchmark::State& state, bool glassWall)
{
    Scene scene(glassWall);
    int64_t bodies = 0;
    for (const auto& grid : scene.grids)
        bodies += grid->Count();
    // Up 64 pixels in 4 s and down again, at the eased door's mean speed.
    int call = 0;
    float y = 0;
    const auto once = [&] {
        const int phase = call++ % 480;
        y = -64.0f * static_cast<float>(phase < 240 ? phase : 480 - phase) / 240.0f;
        for (const auto& grid : scene.grids)
            if constexpr (plain)
                PlainMove(*grid, Vector2(0, y));
            else
                grid->UpdatePosition(Vector2(0, y));
    };
    // A whole cycle first: the buckets the grid passes through have grown to their size.
    for (int i = 0; i < 480; ++i)
        once();
    const long before = allocations;
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations - before) / static_cast<double>(state.iterations()));
    state.counters["bodies"] = static_cast<double>(bodies);
    state.SetItemsProcessed(state.iterations() * bodies);
}

void BM_Doors_UpdatePosition(benchmark::State& s) { Move<false>(s, false); }
void BM_Doors_PlainLoop(benchmark::State& s) { Move<true>(s, false); }
void BM_GlassWall_UpdatePosition(benchmark::State& s) { Move<false>(s, true); }
void BM_GlassWall_PlainLoop(benchmark::State& s) { Move<true>(s, true); }

} // namespace

BENCHMARK(BM_Doors_UpdatePosition);
BENCHMARK(BM_Doors_PlainLoop);
BENCHMARK(BM_GlassWall_UpdatePosition);
BENCHMARK(BM_GlassWall_PlainLoop);
