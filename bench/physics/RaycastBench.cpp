// Single-result ray casts across a 4,096 × 4,096 px tile room (128 × 128 buckets, a walled
// border and a scattering of solid tiles), beside a plain DDA walk over the same buckets with
// the same wall test and the same stop after the first bucket that gave a hit (the bound).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../../tests/Vorlune/physics/PhysicsTestSupport.h"
#include "engine/math/EngineMath.h"

using namespace PhysicsTesting;
using Zividuz::Engine::EngineMath;
using Zividuz::Engine::Segment;

namespace {

constexpr std::int32_t roomBuckets = 128;
constexpr std::int32_t roomTiles = 2 * roomBuckets;
constexpr float roomSize = 4096.0f;
constexpr std::size_t rayCount = 4096;

struct Scatter {
    std::uint32_t state = 12345;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

struct TileRoom {
    TestHost host;
    TestGrid grid{roomBuckets, roomBuckets};
    PhysicsSystem world{host};
    std::vector<Segment> rays;
    std::vector<CollisionBucket*> buckets;

    // density: share of solid tiles inside the border; rays of the given length in random
    // directions from random points of the room.
    TileRoom(float density, float length)
    {
        world.SetLevel(&grid);
        Scatter s;
        for (std::int32_t y = 0; y < roomTiles; ++y)
            for (std::int32_t x = 0; x < roomTiles; ++x) {
                const bool border = x == 0 || y == 0 || x == roomTiles - 1 || y == roomTiles - 1;
                if (border || s.Next() < density)
                    grid.SetSolidTile(x, y, CollisionMask::LEVEL_BLOCK);
            }
        for (std::size_t i = 0; i < rayCount; ++i) {
            const Vector2 start(16 + s.Next() * (roomSize - 32), 16 + s.Next() * (roomSize - 32));
            const float angle = s.Next() * 6.2831853f;
            rays.emplace_back(start, start + Vector2(std::cos(angle), std::sin(angle)) * length);
        }
        for (std::int32_t i = 0; i < roomBuckets * roomBuckets; ++i)
            buckets.push_back(grid.GetBucketByIndex(i));
    }
};

// The wall test of a ray cast: facing, mask, box, one-sided crossing.
inline bool HitWalls(const CollisionBucket& bucket, const Segment& ray, Vector2 dir, Vector2 slopes, float& best)
{
    bool hit = false;
    for (const StaticWallCollider& wall : bucket.staticWalls) {
        if (!Meets(wall.mask, CollisionMask::LEVEL_ALL) || Vector2::Dot(dir, wall.normal) >= 0.0f)
            continue;
        if (!EngineMath::SegmentFilledRectIntersection(ray.start, ray.end, slopes, wall.aabb.minX, wall.aabb.minY,
                                                       wall.aabb.maxX, wall.aabb.maxY))
            continue;
        Vector2 p;
        if (!EngineMath::SegmentIntersection(ray, wall.segment, p))
            continue;
        best = std::min(best, (p - ray.start).LengthSquared());
        hit = true;
    }
    return hit;
}

// Classic DDA: the parameter at which the ray crosses the next column and row border.
bool DdaCast(const TileRoom& room, const Segment& ray, float& sqrDistance)
{
    const Vector2 d = ray.end - ray.start;
    const Vector2 dir = Vector2::Normalize(d);
    const Vector2 slopes(1.0f / d.X, 1.0f / d.Y);
    std::int32_t bx = std::int32_t(ray.start.X) >> 5, by = std::int32_t(ray.start.Y) >> 5;
    const std::int32_t sx = d.X > 0 ? 1 : -1, sy = d.Y > 0 ? 1 : -1;
    const float tDeltaX = std::fabs(32.0f * slopes.X), tDeltaY = std::fabs(32.0f * slopes.Y);
    float tMaxX = (float((bx + (sx > 0)) * 32) - ray.start.X) * slopes.X;
    float tMaxY = (float((by + (sy > 0)) * 32) - ray.start.Y) * slopes.Y;
    float best = INFINITY;
    for (;;) {
        if (HitWalls(*room.buckets[std::size_t(bx + by * roomBuckets)], ray, dir, slopes, best))
            break;
        if (std::fmin(tMaxX, tMaxY) > 1.0f) // the end lies in this bucket
            break;
        if (tMaxX < tMaxY) {
            bx += sx;
            tMaxX += tDeltaX;
        } else {
            by += sy;
            tMaxY += tDeltaY;
        }
        if (bx < 0 || by < 0 || bx >= roomBuckets || by >= roomBuckets)
            break;
    }
    sqrDistance = best;
    return best < INFINITY;
}

void BM_Raycast(benchmark::State& state)
{
    TileRoom room(float(state.range(0)) / 1000.0f, float(state.range(1)));
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Segment& ray : room.rays) {
            RaycastResult result;
            hits += room.world.Raycast(ray, result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rayCount));
    state.counters["hits"] = double(hits);
}

void BM_PlainDdaBound(benchmark::State& state)
{
    TileRoom room(float(state.range(0)) / 1000.0f, float(state.range(1)));
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Segment& ray : room.rays) {
            float sqrDistance = 0;
            hits += DdaCast(room, ray, sqrDistance);
            benchmark::DoNotOptimize(sqrDistance);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rayCount));
    state.counters["hits"] = double(hits);
}

} // namespace

// Args: solid tiles per thousand, ray length in pixels.
BENCHMARK(BM_Raycast)->Args({20, 512})->Args({20, 4096})->Args({0, 4096})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainDdaBound)->Args({20, 512})->Args({20, 4096})->Args({0, 4096})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
