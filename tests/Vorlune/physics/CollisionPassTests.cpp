#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "PhysicsTestSupport.h"
#include "physics/collision/CollisionPass.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const char* what = "")
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f) << what;
}

// A 256 × 256 px level without walls unless a test adds some; no gravity, no decay, so a body
// moves by its velocity each step. The pass runs inline at synchronisation.
struct PassWorld {
    TestHost host;
    TestGrid grid{8, 8};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<SinglePointBody>> bodies;
    std::vector<BodyCollision> records;
    std::vector<WallCollision> wallRecords;

    PassWorld() { world.SetLevel(&grid); }

    SinglePointBody& Circle(Vector2 at, Vector2 velocity, float radius, bool dynamic = true)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, velocity, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<SinglePointBody>(&world, points.back().get(), radius, 1.0f, false, 1.0f));
        SinglePointBody& b = *bodies.back();
        b.collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
        b.collideWith = CollisionMask::DYNAMIC_OBSTACLE | CollisionMask::LEVEL_BLOCK;
        b.OnCollision.Subscribe([this, &b](const BodyCollision& c) {
            if (c.a == &b)
                records.push_back(c);
        });
        b.OnWallCollision.Subscribe([this](Body&, const WallCollision& w) { wallRecords.push_back(w); });
        b.Activate();
        b.SetIsDynamic(dynamic);
        return b;
    }
    void Step()
    {
        world.Update();
        world.SynchronizeWithMainThread();
    }
};

TEST(CollisionPass, SubStepPlan)
{
    struct Case {
        float relativeSpeed;
        std::int32_t iterations;
        float step;
    };
    const Case cases[] = {{0, 1, 1},      {4, 1, 1},          {5, 1, 1},
                          {25, 5, 0.2f},  {24, 5, 1 / 4.8f},  {100, 20, 0.05f},
                          {std::numeric_limits<float>::quiet_NaN(), 1, 1}};
    for (const Case& c : cases) {
        std::int32_t iterations = 0;
        float step = 0;
        PhysicsSystem::CalculateSupersamplingParameters(c.relativeSpeed, iterations, step);
        EXPECT_EQ(iterations, c.iterations) << c.relativeSpeed;
        EXPECT_FLOAT_EQ(step, c.step) << c.relativeSpeed;
    }
}

TEST(CollisionPass, OnePairPerUnorderedPairWithTheEarlierBodyAsA)
{
    PassWorld w;
    // Two still circles around the corner of four buckets: both are listed in all four.
    SinglePointBody& first = w.Circle({62, 62}, {}, 4);
    SinglePointBody& second = w.Circle({66, 66}, {}, 4);
    w.Circle({200, 200}, {}, 4);
    w.Step();
    EXPECT_EQ(w.world.Collisions(), 1);
    ASSERT_EQ(w.records.size(), 2u); // the record to A and its reverse to B
    EXPECT_EQ(w.records[0].a, &first);
    EXPECT_EQ(w.records[0].b, &second);
    EXPECT_EQ(w.records[0].positionDifference, Vector2(4, 4));
    EXPECT_EQ(w.records[1], w.records[0].Reversed());
    EXPECT_EQ(CollisionPass::PairKey(first, second), (std::uint64_t(first.uniqueID) << 32) | second.uniqueID);
}

TEST(CollisionPass, ABodyCollidingOnlyWithLevelKindsIsOnlyEverB)
{
    PassWorld w;
    SinglePointBody& levelOnly = w.Circle({100, 100}, {}, 4);
    SinglePointBody& other = w.Circle({104, 100}, {}, 4);
    levelOnly.collideWith = CollisionMask::LEVEL_BLOCK;
    w.Step();
    ASSERT_EQ(w.records.size(), 2u);
    EXPECT_EQ(w.records[0].a, &other);
    EXPECT_EQ(w.records[0].b, &levelOnly);
    // Neither starts a pair when both collide only with the level.
    other.collideWith = CollisionMask::LEVEL_ALL;
    w.records.clear();
    w.Step();
    EXPECT_EQ(w.world.Collisions(), 0);
    EXPECT_TRUE(w.records.empty());
}

TEST(CollisionPass, PairsAreReplayedInSubStepsOfTheirRelativeMotion)
{
    // Circles of radius 2 (contact under 4 px) that would pass through each other in one step.
    struct Case {
        const char* what;
        Vector2 aVelocity;
        Vector2 bAt, bVelocity;
        bool bDynamic;
        float difference; // B − A along x at the sub-step that met
    };
    const Case cases[] = {
        // 12.5 each way: 5 sub-steps at t = 0.2 … 1; distance 22 − 25t first under 4 at t = 0.8.
        {"25 px", {12.5f, 0}, {122, 100}, {-12.5f, 0}, true, 2},
        // 12 each way: f = 4.8, t = 0.2083, 0.4167, 0.625, 0.8333: distance 21 − 24t.
        {"24 px", {12, 0}, {121, 100}, {-12, 0}, true, 1},
        // 25 px against a static circle at 12.5: t = 0.4 leaves 2.5.
        {"static partner", {25, 0}, {112.5f, 100}, {}, false, 2.5f},
    };
    for (const Case& c : cases) {
        PassWorld w;
        w.Circle({100, 100}, c.aVelocity, 2);
        SinglePointBody& b = w.Circle(c.bAt, c.bVelocity, 2, c.bDynamic);
        w.Step();
        ASSERT_EQ(w.records.size(), 2u) << c.what;
        ExpectNear(w.records[0].positionDifference, Vector2(c.difference, 0), c.what);
        ExpectNear(w.records[0].velocityDifference, c.bVelocity - c.aVelocity, c.what);
        EXPECT_EQ(b.center->_oldPosition, c.bAt) << c.what;
    }
}

TEST(CollisionPass, AMovingStaticPartnerIsMetWhereItWasWithoutTouchingItsPoint)
{
    PassWorld w;
    SinglePointBody& a = w.Circle({100, 100}, {10, 0}, 2);
    SinglePointBody& wall = w.Circle({111, 100}, {}, 2, false);
    wall.MoveTo({101, 100}); // moved by its owner: old 111, now 101, velocity −10
    w.Step();
    // Relative distance 11 − 20t over 4 sub-steps: 1 at t = 0.5.
    ASSERT_EQ(w.records.size(), 2u);
    ExpectNear(w.records[0].positionDifference, Vector2(1, 0));
    EXPECT_EQ(wall.center->_position, Vector2(101, 100));
    EXPECT_EQ(wall.center->_oldPosition, Vector2(111, 100));
    EXPECT_EQ(wall.center->_velocity, Vector2(-10, 0));
    // The static rule on A's end: penetration 3, J = 1.5 × 10; the start is put back.
    EXPECT_EQ(a.center->_oldPosition, Vector2(100, 100));
    ExpectNear(a.center->_position, Vector2(110 - 3 - 15, 100));
    ExpectNear(a.center->_velocity, Vector2(-5, 0));
}

TEST(CollisionPass, ADynamicBodyLeftWithTheMainThreadIsNobodysPartner)
{
    PassWorld w;
    SinglePointBody& a = w.Circle({100, 100}, {1, 0}, 4);
    SinglePointBody& b = w.Circle({106, 100}, {}, 4);
    // Turned static from inside the step: b waits for the next one to leave the list and is
    // not handed over, so the pass must leave its point alone.
    TestConstraint turn(&w.world, nullptr, "turn");
    turn.Activate();
    turn.onUpdate = [&] {
        if (b.IsDynamic())
            b.SetIsDynamic(false);
    };
    w.Step();
    EXPECT_TRUE(w.records.empty());
    EXPECT_EQ(b.center->_velocity, Vector2(0, 0));
    EXPECT_EQ(b.center->_position, Vector2(106, 100));
    // A step later b is static and met as such.
    w.Step();
    EXPECT_FALSE(b.IsDynamic());
    ASSERT_EQ(w.records.size(), 2u); // once seen from each body
    EXPECT_EQ(w.records[0].a, &a);
    EXPECT_EQ(b.center->_velocity, Vector2(0, 0));
}

TEST(CollisionPass, WallContactsReplanWhileSlidingAndStopOtherwise)
{
    {
        // A 7.5 px corridor for a circle of diameter 8: every sub-step meets both walls, which
        // halve the speed and leave its direction. 50 → 25 → 12.5 → 6.25: the third contact
        // would re-plan again but the budget of 2 is spent.
        PassWorld w;
        w.grid.GetBucket(3, 2)->staticWalls.emplace_back(Segment({300, 93}, {-100, 93}), Vector2(),
                                                         CollisionMask::LEVEL_BLOCK);
        w.grid.GetBucket(3, 3)->staticWalls.emplace_back(Segment({-100, 100}, {300, 100}), Vector2(),
                                                         CollisionMask::LEVEL_BLOCK);
        SinglePointBody& ball = w.Circle({100, 96.5f}, {50, 0}, 4);
        w.Step();
        // t = 0.1 at 105; re-planned to 127.5 in 5 steps, t = 0.3 at 111.75; re-planned to 120.5
        // in 3 steps, t = 0.7 at 117.875.
        ExpectNear(ball.center->_position, Vector2(117.875f, 96.5f));
        ExpectNear(ball.center->_velocity, Vector2(6.25f, 0));
        EXPECT_EQ(ball.center->_oldPosition, Vector2(100, 96.5f));
        EXPECT_EQ(w.wallRecords.size(), 6u);
    }
    {
        // Head-on into a wall at x = 120 at 30 px: met at t = 4/6, bounced back, done.
        PassWorld w;
        w.grid.GetBucket(3, 1)->staticWalls.emplace_back(Segment({120, 200}, {120, 0}), Vector2(),
                                                         CollisionMask::LEVEL_BLOCK);
        SinglePointBody& ball = w.Circle({100, 50}, {30, 0}, 4);
        w.Step();
        ExpectNear(ball.center->_position, Vector2(116, 50));
        ExpectNear(ball.center->_velocity, Vector2(-7.5f, 0));
        EXPECT_EQ(w.wallRecords.size(), 1u);
    }
}

TEST(CollisionPass, WallsOfEveryBucketOfTheSpanAreMetWhetherTheBodyLeadsPairsOrNot)
{
    // A ball moving into a corner whose floor and side are listed in two different buckets of its
    // 2 × 2 span, past a wall of another kind in a third. A body that also collides with bodies
    // has its buckets listed by the broad phase; one colliding only with the level has not.
    struct Result {
        Vector2 position, velocity;
        std::vector<Vector2> normals;
    };
    auto run = [](CollisionMask collideWith) {
        PassWorld w;
        w.grid.GetBucket(2, 3)->staticWalls.emplace_back(Segment({0, 101}, {200, 101}), Vector2(),
                                                         CollisionMask::LEVEL_BLOCK);
        w.grid.GetBucket(3, 2)->staticWalls.emplace_back(Segment({101, 200}, {101, 0}), Vector2(),
                                                         CollisionMask::LEVEL_BLOCK);
        w.grid.GetBucket(2, 2)->staticWalls.emplace_back(Segment({97, 200}, {97, 0}), Vector2(),
                                                         CollisionMask::WATER_BLOCK);
        w.Circle({40, 40}, {}, 4); // a partner far off, so the broad phase has work
        SinglePointBody& ball = w.Circle({94, 94}, {6, 6}, 4);
        ball.collideWith = collideWith;
        w.Step();
        Result r{ball.center->_position, ball.center->_velocity, {}};
        for (const WallCollision& c : w.wallRecords)
            r.normals.push_back(c.normal);
        return r;
    };
    const Result leading = run(CollisionMask::DYNAMIC_OBSTACLE | CollisionMask::LEVEL_BLOCK);
    const Result levelOnly = run(CollisionMask::LEVEL_BLOCK);
    ASSERT_EQ(leading.normals.size(), 2u);
    EXPECT_NE(leading.normals[0], leading.normals[1]);
    EXPECT_LE(leading.position.X, 97.0f);
    EXPECT_LE(leading.position.Y, 97.0f);
    EXPECT_EQ(leading.normals, levelOnly.normals);
    EXPECT_EQ(leading.position, levelOnly.position);
    EXPECT_EQ(leading.velocity, levelOnly.velocity);
}

TEST(CollisionPass, TunnellingGuardOnForbiddenTiles)
{
    struct Case {
        const char* what;
        CollisionMask tileMask;
        bool forbidden;
        Vector2 end, velocity;
    };
    const Case cases[] = {
        // Sub-steps at 109 and 114; 114 lies in tile (7, 2): back to 109, losing 5 px of speed.
        {"forbidden, matching", CollisionMask::LEVEL_BLOCK, true, {109, 40}, {5, 0}},
        {"forbidden, other mask", CollisionMask::WATER_BLOCK, true, {114, 40}, {10, 0}},
        {"allowed", CollisionMask::LEVEL_BLOCK, false, {114, 40}, {10, 0}},
    };
    for (const Case& c : cases) {
        PassWorld w;
        w.grid.SetSolidTile(7, 2, c.tileMask, c.forbidden);
        SinglePointBody& ball = w.Circle({104, 40}, {10, 0}, 1);
        w.Step();
        ExpectNear(ball.center->_position, c.end, c.what);
        ExpectNear(ball.center->_velocity, c.velocity, c.what);
    }
    // Off the grid nothing happens.
    PassWorld w;
    SinglePointBody& ball = w.Circle({-40, -40}, {10, 0}, 1);
    w.Step();
    EXPECT_EQ(ball.center->_position, Vector2(-30, -40));
}

} // namespace
