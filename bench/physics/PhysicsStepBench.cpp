// One whole physics step of N circles in a walled room on one thread: integration, box and
// bucket listing, the collision pass (pairs and walls) and the hand-back. Three shapes of room:
// a fixed 1,024 × 1,024 px room (the step follows the pairs), a room grown with N at a constant
// density of one body per bucket (the cost per body should stay flat), and 5,000 bodies spread
// over ever more buckets (the cost should follow the bodies, not the buckets). Beside them, the
// same bodies through a plain uniform grid with circle-circle tests over flat arrays: the lower
// bound of what a step must do.
#include <benchmark/benchmark.h>

#include <algorithm>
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

constexpr std::int32_t fixedRoomBuckets = 32;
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

// Buckets per side of a room holding n bodies at one body per bucket.
std::int32_t ConstantDensityBuckets(std::int64_t n)
{
    return std::int32_t(std::ceil(std::sqrt(double(n))));
}

struct Room {
    std::int32_t roomBuckets;
    float roomSize;
    TestHost host;
    TestGrid grid{roomBuckets, roomBuckets};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<SwingingBody>> bodies;

    Room(std::int64_t n, std::int32_t buckets) : roomBuckets(buckets), roomSize(float(buckets * 32))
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

// The time of a step per body.
void PerBody(benchmark::State& state, double bodies)
{
    state.counters["per_body"] =
        benchmark::Counter(bodies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Step(benchmark::State& state, std::int64_t n, std::int32_t buckets)
{
    Room room(n, buckets);
    for (auto _ : state) {
        room.world.SynchronizeWithMainThread();
        room.world.Update();
    }
    room.world.SynchronizeWithMainThread();
    state.counters["bodies"] = double(n);
    state.counters["buckets"] = double(buckets) * buckets;
    state.counters["pairs"] = double(room.world.Collisions());
    PerBody(state, double(n));
}

void BM_WorldStep(benchmark::State& state)
{
    Step(state, state.range(0), fixedRoomBuckets);
}

void BM_WorldStepConstantDensity(benchmark::State& state)
{
    Step(state, state.range(0), ConstantDensityBuckets(state.range(0)));
}

// range(1): buckets per side.
void BM_WorldStepSpread(benchmark::State& state)
{
    Step(state, state.range(0), std::int32_t(state.range(1)));
}

// The same bodies, forces and integration over flat arrays, binned into a uniform grid of
// 32-px cells by a counting sort, each body tested against the circles of its cell and the cells
// around it once per pair, overlapping circles pushed apart, and clamped to the room: what a step
// of these bodies must do at least.
void UniformGrid(benchmark::State& state, std::int64_t count, std::int32_t side)
{
    const std::size_t n = static_cast<std::size_t>(count);
    const float roomSize = float(side * 32);
    const std::size_t cells = std::size_t(side) * std::size_t(side);
    std::vector<Vector2> position(n), velocity(n), force(n), home(n), sorted(n);
    std::vector<std::uint32_t> cellOf(n), order(n), cellStart(cells + 1);
    Scatter s;
    for (std::size_t i = 0; i < n; ++i) {
        position[i] = Vector2(32 + s.Next() * (roomSize - 64), 32 + s.Next() * (roomSize - 64));
        velocity[i] = Vector2(s.Next() - 0.5f, s.Next() - 0.5f);
        home[i] = position[i];
    }
    std::size_t pairs = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            force[i] += (home[i] - position[i]) * spring;
            velocity[i] = Zividuz::Engine::Vector2Extensions::Clamp((velocity[i] + force[i]) * 0.999f, 50.0f);
            position[i] += velocity[i];
            force[i] = Vector2();
            position[i].X = std::clamp(position[i].X, 16.0f + bodyRadius, roomSize - 16.0f - bodyRadius);
            position[i].Y = std::clamp(position[i].Y, 16.0f + bodyRadius, roomSize - 16.0f - bodyRadius);
            cellOf[i] = (std::uint32_t(position[i].X) >> 5) + (std::uint32_t(position[i].Y) >> 5) * std::uint32_t(side);
        }
        std::fill(cellStart.begin(), cellStart.end(), 0u);
        for (std::size_t i = 0; i < n; ++i)
            ++cellStart[cellOf[i] + 1];
        for (std::size_t c = 0; c < cells; ++c)
            cellStart[c + 1] += cellStart[c];
        for (std::size_t i = 0; i < n; ++i)
            order[cellStart[cellOf[i]]++] = std::uint32_t(i);
        for (std::size_t c = cells; c > 0; --c)
            cellStart[c] = cellStart[c - 1];
        cellStart[0] = 0;
        for (std::size_t k = 0; k < n; ++k)
            sorted[k] = position[order[k]];
        pairs = 0;
        constexpr float reach = 2 * bodyRadius;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint32_t c = cellOf[order[k]];
            const std::int32_t cx = std::int32_t(c % std::uint32_t(side)), cy = std::int32_t(c / std::uint32_t(side));
            // This cell after k, and the four cells ahead of it: each pair once.
            static constexpr std::int32_t ahead[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            const auto test = [&](std::uint32_t from, std::uint32_t to) {
                for (std::uint32_t j = from; j < to; ++j) {
                    const Vector2 d = sorted[j] - sorted[k];
                    const float d2 = d.LengthSquared();
                    if (d2 < reach * reach && d2 > 0.0f) {
                        const Vector2 push = d * (0.5f * (reach / std::sqrt(d2) - 1.0f));
                        sorted[k] -= push;
                        sorted[j] += push;
                        ++pairs;
                    }
                }
            };
            test(std::uint32_t(k) + 1, cellStart[c + 1]);
            for (const auto& [dx, dy] : ahead) {
                const std::int32_t x = cx + dx, y = cy + dy;
                if (x < 0 || x >= side || y >= side)
                    continue;
                const std::uint32_t other = std::uint32_t(x + y * side);
                test(cellStart[other], cellStart[other + 1]);
            }
        }
        for (std::size_t k = 0; k < n; ++k)
            position[order[k]] = sorted[k];
        benchmark::DoNotOptimize(position.data());
        benchmark::ClobberMemory();
    }
    state.counters["bodies"] = double(n);
    state.counters["buckets"] = double(cells);
    state.counters["pairs"] = double(pairs);
    PerBody(state, double(n));
}

void BM_UniformGridBound(benchmark::State& state)
{
    UniformGrid(state, state.range(0), fixedRoomBuckets);
}

void BM_UniformGridBoundConstantDensity(benchmark::State& state)
{
    UniformGrid(state, state.range(0), ConstantDensityBuckets(state.range(0)));
}

void BM_UniformGridBoundSpread(benchmark::State& state)
{
    UniformGrid(state, state.range(0), std::int32_t(state.range(1)));
}

} // namespace

#define STEP_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
STEP_BENCH(BM_WorldStep)->Arg(1000)->Arg(5000)->Arg(20000);
STEP_BENCH(BM_UniformGridBound)->Arg(1000)->Arg(5000)->Arg(20000);
STEP_BENCH(BM_WorldStepConstantDensity)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000);
STEP_BENCH(BM_UniformGridBoundConstantDensity)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000);
STEP_BENCH(BM_WorldStepSpread)->Args({5000, 64})->Args({5000, 128})->Args({5000, 256});
STEP_BENCH(BM_UniformGridBoundSpread)->Args({5000, 64})->Args({5000, 128})->Args({5000, 256});
