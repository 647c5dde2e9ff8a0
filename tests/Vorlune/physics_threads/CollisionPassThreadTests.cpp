/*
 * Runs the same crowded scene with and without a collision thread and requires bit-identical
 * results. RunRoom builds the room, steps the world and folds collision events, positions,
 * velocities and wave heights into one hash, while the main thread reads and moves static bodies
 * during the pass. The test compares the hashes of repeated runs and checks that no moving body
 * left the room.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "../physics/PhysicsTestSupport.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"

using namespace PhysicsTesting;
using namespace Zividuz::Physics::Bodies;

namespace {

constexpr CollisionMask OBSTACLE = CollisionMask::DYNAMIC_OBSTACLE;

// Works on the exact bits of the float, so a difference in the last place, or between 0 and -0,
// changes the hash. Each result feeds the next call, so the order of events counts too.
std::uint64_t Mix(std::uint64_t h, float v) { return (h ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull; }

// A small generator with a fixed start, so every run builds the same scene.
struct Scatter {
    std::uint32_t state = 2024;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is in [0,
        // 1) and never rounds up to 1.
        return float(state >> 8) / float(1u << 24);
    }
};

struct SceneResult {
    std::uint64_t hash;
    int escaped;
    int collisions;
    std::uint64_t stateHash;
};

// A 256 × 256 px room whose border tiles are forbidden, with a few hundred falling circles of
// radius 3 to 5, some static circles (one moved by its owner every step), a slanted segment, a
// pool of water and three walking boxes. While the pass runs the main thread reads the static
// bodies and moves one, as gameplay does.
SceneResult RunRoom(bool threaded, int steps)
{
    TestHost host;
    TestGrid grid(8, 8);
    PhysicsSystem world(host);
    world.SetLevel(&grid);
    for (std::int32_t t = 0; t < 16; ++t) {
        grid.SetSolidTile(t, 0, CollisionMask::LEVEL_BLOCK, true);
        grid.SetSolidTile(t, 15, CollisionMask::LEVEL_BLOCK, true);
        grid.SetSolidTile(0, t, CollisionMask::LEVEL_BLOCK, true);
        grid.SetSolidTile(15, t, CollisionMask::LEVEL_BLOCK, true);
    }
    if (threaded)
        world.LaunchCollisionThread();

    std::uint64_t hash = 1469598103934665603ull;
    int collisions = 0;
    // Bodies keep pointers to their points and to the world. Locals are destroyed in reverse
    // order, so the bodies go first, then the points, then the world.
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<Body>> bodies;
    auto point = [&](Vector2 at, Vector2 velocity, float mass, float gravity) -> PhysicalPoint& {
        points.push_back(std::make_unique<PhysicalPoint>(at, velocity, mass, 0.999f, gravity));
        return *points.back();
    };
    auto keep = [&](std::unique_ptr<Body> body, CollisionMask flags, CollisionMask with, bool dynamic) -> Body& {
        // The reference is to the object on the heap, so it stays valid after the move and when
        // the vector grows.
        Body& b = *body;
        bodies.push_back(std::move(body));
        b.collisionFlags = flags;
        b.collideWith = with;
        // The handlers change hash and collisions without a lock, and the loop also writes hash
        // while the pass runs, so they must be called on the main thread.
        b.OnCollision.Subscribe([&](const BodyCollision& c) {
            ++collisions;
            hash = Mix(Mix(hash, c.positionDifference.X), c.velocityDifference.Y);
        });
        b.OnWallCollision.Subscribe([&](Body&, const WallCollision& w) { hash = Mix(hash, w.point.Y); });
        b.Activate();
        b.SetIsDynamic(dynamic);
        return b;
    };

    Scatter s;
    std::vector<SinglePointBody*> statics;
    for (int i = 0; i < 6; ++i) {
        auto c = std::make_unique<SinglePointBody>(&world, &point({48.0f + 32 * i, 150}, {}, 1, 0), 6.0f, 1.0f,
                                                   false, 1.0f);
        statics.push_back(c.get());
        keep(std::move(c), OBSTACLE, OBSTACLE, false);
    }
    auto line = std::make_unique<SegmentBody>(&world, &point({128, 110}, {}, 1, 0), 30.0f);
    // The normal turned a quarter gives a half extent of (0.8, -0.6) × 30 = (24, -18), so the line
    // runs from (152, 92) to (104, 128) and faces up and to the left.
    line->SetRotation(Vector2(-0.6f, -0.8f));
    line->sponge = 0.8f;
    keep(std::move(line), OBSTACLE, OBSTACLE, false);
    // The pool spans x 28 to 228 and y 184 to 240, so its bottom lies on the floor tiles.
    auto water = std::make_unique<WaterBody>(&world, &point({128, 212}, {}, 1, 0), 200.0f, 56.0f);
    WaterBody& pool = *water;
    keep(std::move(water), CollisionMask::WATER, OBSTACLE | CollisionMask::CHARACTER, false);
    for (int i = 0; i < 3; ++i) {
        auto box = std::make_unique<PlatformerBody>(&world, &point({60.0f + 60 * i, 60}, {1.5f - i, 0}, 4, 1));
        box->SetWidth(10);
        box->SetHeight(20);
        if (i == 0)
            box->allowPlatformerDynamicCollision = OBSTACLE;
        keep(std::move(box), CollisionMask::CHARACTER, CollisionMask::LEVEL_BLOCK | OBSTACLE, true);
    }
    for (int i = 0; i < 300; ++i) {
        // Centres start at least 24 px from the room's outer edge, clear of the 16 px border even
        // at radius 5. C++ leaves the order of the two Next calls open, so hashes are comparable
        // only within one build.
        const Vector2 at(24 + s.Next() * 208, 24 + s.Next() * 120);
        const Vector2 v((s.Next() - 0.5f) * 12, (s.Next() - 0.5f) * 12);
        auto c = std::make_unique<SinglePointBody>(&world, &point(at, v, 0.5f + s.Next(), 1), 3.0f + 2 * s.Next(),
                                                   1.0f, false, 1.0f);
        c->restitution = s.Next();
        keep(std::move(c), OBSTACLE, OBSTACLE | CollisionMask::LEVEL_BLOCK, true);
    }

    for (int step = 0; step < steps; ++step) {
        // Ends the previous step's pass before the host's time and frame change and the next pass
        // starts.
        world.SynchronizeWithMainThread();
        host.time += 1.0 / 60;
        ++host.frame;
        world.Update();
        // Drawing and gameplay while the pass runs: static bodies stay readable and movable.
        float seen = 0;
        for (SinglePointBody* c : statics)
            seen += c->center->Position().X + c->aabb.minX;
        hash = Mix(hash, seen);
        // Moves the first static circle from x 48 to 87 in steps of 1 px, then sets it back to 48.
        statics[0]->MoveTo(Vector2(48.0f + float(step % 40), 150));
        // Stepping the surface during the pass works because splashes from the pass wait for
        // synchronisation.
        pool.UpdateWaves();
        // The last point carries a dynamic circle, which the main thread may not read until it
        // synchronises, with or without the extra thread.
        EXPECT_THROW((void)points.back()->Position(), PhysicsError);
    }
    world.SynchronizeWithMainThread();

    int escaped = 0;
    for (const auto& b : bodies) {
        const Vector2 p = b->center->_position;
        hash = Mix(Mix(Mix(hash, p.X), p.Y), b->center->_velocity.X);
        // Written as a negated range test so that a position that is no number also counts as
        // escaped.
        if (b->isDynamic && !(p.X >= 16 && p.X < 240 && p.Y >= 16 && p.Y < 240))
            ++escaped;
    }
    for (float h : pool.wavePoints)
        hash = Mix(hash, h);
    return {hash, escaped, collisions, world.StateHash()};
}

TEST(CollisionPassThreads, CrowdedRoomIsDeterministicAndKeepsEveryBodyIn)
{
    const SceneResult inlined = RunRoom(false, 600);
    EXPECT_EQ(inlined.escaped, 0);
    // Makes sure the equal hashes below come from a scene with many collisions, not from one where
    // little happened.
    EXPECT_GT(inlined.collisions, 1000);
    EXPECT_EQ(RunRoom(false, 600).hash, inlined.hash);
    const SceneResult threaded = RunRoom(true, 600);
    EXPECT_EQ(threaded.hash, inlined.hash);
    // The world's own hash agrees.
    EXPECT_EQ(threaded.stateHash, inlined.stateHash);
    EXPECT_EQ(RunRoom(true, 600).hash, inlined.hash);
}

} // namespace
