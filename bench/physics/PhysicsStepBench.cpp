// One whole physics step of N circles in a walled room of 1,024 × 1,024 px (32 × 32 buckets) on
// one thread: integration, box and bucket listing, the collision pass (pairs and walls) and the
// hand-back, beside a plain loop doing the integration arithmetic over flat arrays (the bound of
// the main-thread part alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../../tests/Vorlune/physics/PhysicsTestSupport.h"
#include "engine/math/Vector2Extensions.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

constexpr std::int32_t roomBuckets = 32;
constexpr float roomSize = 1024.0f;
constexpr float bodyRadius = 4.0f;
// Each body swings about its start point (up to about 16 px away, under half a pixel per step),
// so the room stays evenly filled.
constexpr float spring = 0.001f;

class SwingingBody : public SinglePointBody {
public:
    SwingingBody(PhysicsSystem* system, PhysicalPoint* point)
        : SinglePointBody(system, point, bodyRadius, 1.0f, false, 1.0f), home(point->_position)
    {
    }
    void Update() override
    {
        center->_force += (home - center->_position) * spring;
        SinglePointBody::Update();
    }
    Vector2 home;
};

// Deterministic scatter of start positions and velocities.
struct Scatter {
    std::uint32_t state = 12345;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

struct Room {
    TestHost host;
    TestGrid grid{roomBuckets, roomBuckets};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<SwingingBody>> bodies;

    explicit Room(std::int64_t n)
    {
        world.SetLevel(&grid);
        for (std::int32_t t = 0; t < 2 * roomBuckets; ++t) {
            grid.SetSolidTile(t, 0, CollisionMask::LEVEL_BLOCK);
            grid.SetSolidTile(t, 2 * roomBuckets - 1, CollisionMask::LEVEL_BLOCK);
            grid.SetSolidTile(0, t, CollisionMask::LEVEL_BLOCK);
            grid.SetSolidTile(2 * roomBuckets - 1, t, CollisionMask::LEVEL_BLOCK);
        }
        Scatter s;
        for (std::int64_t i = 0; i < n; ++i) {
            const Vector2 at(32 + s.Next() * (roomSize - 64), 32 + s.Next() * (roomSize - 64));
            const Vector2 v(s.Next() - 0.5f, s.Next() - 0.5f);
            points.push_back(std::make_unique<PhysicalPoint>(at, v, 1.0f, 0.999f, 0.0f));
            bodies.push_back(std::make_unique<SwingingBody>(&world, points.back().get()));
            bodies.back()->collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
            bodies.back()->collideWith = CollisionMask::DYNAMIC_OBSTACLE | CollisionMask::LEVEL_BLOCK;
            bodies.back()->Activate();
            bodies.back()->SetIsDynamic(true);
        }
    }
};

void BM_WorldStep(benchmark::State& state)
{
    Room room(state.range(0));
    for (auto _ : state) {
        room.world.SynchronizeWithMainThread();
        room.world.Update();
    }
    room.world.SynchronizeWithMainThread();
    state.counters["bodies"] = double(state.range(0));
    state.counters["pairs"] = double(room.world.Collisions());
}

// The same per-point arithmetic over flat arrays, with the bucket of each box computed but
// nothing listed: what the step could cost at best.
void BM_PlainLoopBound(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<Vector2> position(n), oldPosition(n), velocity(n), force(n), display(n), home(n);
    std::vector<std::int32_t> bucket(n);
    Scatter s;
    for (std::size_t i = 0; i < n; ++i) {
        position[i] = Vector2(32 + s.Next() * (roomSize - 64), 32 + s.Next() * (roomSize - 64));
        velocity[i] = Vector2(s.Next() - 0.5f, s.Next() - 0.5f);
        home[i] = position[i];
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            oldPosition[i] = position[i];
            force[i] += (home[i] - position[i]) * spring;
            velocity[i] = Zividuz::Engine::Vector2Extensions::Clamp((velocity[i] + force[i]) * 0.999f, 50.0f);
            position[i] += velocity[i];
            force[i] = Vector2();
            const float minX = std::min(position[i].X, oldPosition[i].X) - bodyRadius;
            const float minY = std::min(position[i].Y, oldPosition[i].Y) - bodyRadius;
            bucket[i] = (std::int32_t(minX) >> 5) + (std::int32_t(minY) >> 5) * roomBuckets;
            display[i] = position[i];
        }
        benchmark::DoNotOptimize(bucket.data());
        benchmark::DoNotOptimize(display.data());
        benchmark::ClobberMemory();
    }
    state.counters["bodies"] = double(n);
}

} // namespace

BENCHMARK(BM_WorldStep)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLoopBound)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
