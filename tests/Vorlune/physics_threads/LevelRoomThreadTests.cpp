/*
 * Fills a closed room with 500 bodies, lets them pile up for 2000 steps and checks that none gets
 * out, with the collision pass inline and on its thread. BuildRoom marks the solid tiles and lists
 * the wall faces in the grid's buckets; RunRoom then places the bodies, steps the world and looks
 * at their centres after each synchronisation. Events and final points feed a hash that must match
 * between the two runs, which needs Scatter to yield the same numbers both times.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "../physics/PhysicsTestSupport.h"
#include "physics/collision/StaticWallCollider.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using namespace Zividuz::Physics::Bodies;

namespace {

constexpr CollisionMask OBSTACLE = CollisionMask::DYNAMIC_OBSTACLE;
constexpr CollisionMask CHARACTER = CollisionMask::CHARACTER;
constexpr CollisionMask BLOCK = CollisionMask::LEVEL_BLOCK;
constexpr std::int32_t bucketsAcross = 14;       // 448 px, 28 tiles
constexpr std::int32_t wallTiles = 2;            // on every side
constexpr float inside = 16.0f * wallTiles;      // the room's first free pixel
constexpr float beyond = 448.0f - inside;        // and its first solid one past the far walls

std::uint64_t Mix(std::uint64_t h, float v) { return (h ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull; }

struct Scatter {
    // A fixed start gives both runs the same scene. Each draw moves the one sequence on, so an
    // added or moved draw changes the bodies placed after it.
    std::uint32_t state = 77;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped; the 24 left fit a float exactly, so the result is at
        // least 0 and stays below 1 without being rounded up to it.
        return float(state >> 8) / float(1u << 24);
    }
};

// Walls as a level has them: only the faces between a solid tile and a free one, each listed in
// every bucket it touches, on tiles no body may be in.
void BuildRoom(TestGrid& grid)
{
    const std::int32_t tiles = 2 * bucketsAcross;
    for (std::int32_t y = 0; y < tiles; ++y)
        for (std::int32_t x = 0; x < tiles; ++x)
            if (x < wallTiles || y < wallTiles || x >= tiles - wallTiles || y >= tiles - wallTiles)
                grid.MarkTile(x, y, BLOCK, true);
    auto face = [&](Vector2 s, Vector2 e) {
        const StaticWallCollider wall(Zividuz::Engine::Segment(s, e), Vector2(), BLOCK);
        const BucketSpan span = AABBUtils::GetBucketSpan(wall.aabb, bucketsAcross, bucketsAcross);
        for (std::int32_t by = span.minY; by <= span.maxY; ++by)
            for (std::int32_t bx = span.minX; bx <= span.maxX; ++bx)
                grid.GetBucket(bx, by)->staticWalls.push_back(wall);
    };
    // A second sweep, because a face depends on the neighbours and so needs all tiles marked
    // first.
    for (std::int32_t y = 0; y < tiles; ++y)
        for (std::int32_t x = 0; x < tiles; ++x) {
            if (!grid.IsSolid(x, y))
                continue;
            // The faces run clockwise on the screen, which keeps the free space on the same side
            // of each. Tile (1, 5) has a single free neighbour, on its right, and gives the face
            // from (32, 80) to (32, 96). The range checks leave the outer rim of the grid without
            // faces.
            const float l = float(16 * x), t = float(16 * y), r = l + 16, b = t + 16;
            if (y > 0 && !grid.IsSolid(x, y - 1))
                face({l, t}, {r, t});
            if (x + 1 < tiles && !grid.IsSolid(x + 1, y))
                face({r, t}, {r, b});
            if (y + 1 < tiles && !grid.IsSolid(x, y + 1))
                face({r, b}, {l, b});
            if (x > 0 && !grid.IsSolid(x - 1, y))
                face({l, b}, {l, t});
        }
}

struct RoomResult {
    std::uint64_t hash = 1469598103934665603ull;
    int circles = 0, boxes = 0;
    std::string firstLeak; // the first body found outside the room or not a number
};

// 250 circles and 250 boxes start on a lattice filling the room and pile up on its floor; the
// boxes walk against the circles or meet them as circles, alternately.
RoomResult RunRoom(bool threaded, int steps)
{
    TestHost host;
    TestGrid grid(bucketsAcross, bucketsAcross);
    PhysicsSystem world(host);
    world.SetLevel(&grid);
    // Done before the thread starts, so the buckets are complete when the first pass reads them.
    BuildRoom(grid);
    if (threaded)
        world.LaunchCollisionThread();

    RoomResult result;
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<Body>> bodies;
    Scatter s;
    constexpr int columns = 25, rows = 20;
    // Cells of 384 / 25 = 15.36 by 384 / 20 = 19.2, which puts the first body at (39.68, 41.6).
    const float cellW = (beyond - inside) / columns, cellH = (beyond - inside) / rows;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const Vector2 at(inside + cellW * (float(column) + 0.5f), inside + cellH * (float(row) + 0.5f));
            const Vector2 v((s.Next() - 0.5f) * 4, (s.Next() - 0.5f) * 4);
            points.push_back(std::make_unique<PhysicalPoint>(at, v, 0.5f + s.Next(), 0.999f, 1.0f));
            PhysicalPoint* p = points.back().get();
            std::unique_ptr<Body> body;
            if ((row + column) % 2 == 0) {
                auto c = std::make_unique<SinglePointBody>(&world, p, 3.0f + 2 * s.Next(), 1.0f, false, 1.0f);
                c->restitution = s.Next();
                c->collisionFlags = OBSTACLE;
                c->collideWith = OBSTACLE | BLOCK;
                body = std::move(c);
                ++result.circles;
            } else {
                auto b = std::make_unique<PlatformerBody>(&world, p);
                b->SetWidth(8 + 4 * s.Next());
                b->SetHeight(12 + 6 * s.Next());
                // Boxes of odd rows stand in even columns and do not match. In even rows columns
                // 1, 5 and so on to 21 do: 6 boxes in each of 10 rows, 60 in all.
                if (column % 4 == 1)
                    b->allowPlatformerDynamicCollision = OBSTACLE;
                b->collisionFlags = CHARACTER;
                b->collideWith = BLOCK | OBSTACLE | CHARACTER;
                body = std::move(b);
                ++result.boxes;
            }
            body->OnCollision.Subscribe([&result](const BodyCollision& c) {
                result.hash = Mix(Mix(result.hash, c.positionDifference.X), c.velocityDifference.Y);
            });
            body->OnWallCollision.Subscribe([&result](Body&, const WallCollision& w) { result.hash = Mix(result.hash, w.point.Y); });
            body->Activate();
            body->SetIsDynamic(true);
            bodies.push_back(std::move(body));
        }

    auto check = [&](int step) {
        if (!result.firstLeak.empty())
            return;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const Vector2 p = bodies[i]->center->_position;
            // Written as a negated range test so that NaN, for which these comparisons are false,
            // counts as a leak too. It looks at the centre, not at the body's edges.
            if (!(p.X >= inside && p.X < beyond && p.Y >= inside && p.Y < beyond)) {
                result.firstLeak = "body " + std::to_string(i) + " at (" + std::to_string(p.X) + ", " +
                                   std::to_string(p.Y) + ") after step " + std::to_string(step);
                return;
            }
        }
    };
    for (int step = 0; step < steps; ++step) {
        world.SynchronizeWithMainThread();
        // Step 0 checks the starting places. The raw position may be read here because the pass
        // has just been taken back.
        check(step);
        host.time += 1.0 / 60;
        ++host.frame;
        world.Update();
    }
    world.SynchronizeWithMainThread();
    check(steps);
    for (const auto& p : points)
        result.hash = Mix(Mix(Mix(result.hash, p->_position.X), p->_position.Y), p->_velocity.X);
    return result;
}

TEST(LevelRoomThreads, NothingLeavesARoomWalledLikeALevelThreadedOrNot)
{
    const RoomResult inlined = RunRoom(false, 2000);
    EXPECT_EQ(inlined.circles, 250);
    EXPECT_EQ(inlined.boxes, 250);
    EXPECT_EQ(inlined.firstLeak, "");
    const RoomResult threaded = RunRoom(true, 2000);
    EXPECT_EQ(threaded.firstLeak, "");
    EXPECT_EQ(threaded.hash, inlined.hash);
}

} // namespace
