#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "physics/collision/BucketEdgePass.h"
#include "physics/PhysicsError.h"
#include "physics/joints/StretchableJoint.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;

namespace {

constexpr CollisionMask BLOCK = CollisionMask::LEVEL_BLOCK;

struct JointWorld {
    TestHost host;
    TestGrid grid{8, 8};
    PhysicsSystem world{host};
    PhysicalPoint a{{0, 0}, 1, 1, 0};
    PhysicalPoint b{{0, 0}, 1, 1, 0};
    JointWorld() { world.SetLevel(&grid); }

    void Hold(Vector2 pa, Vector2 pb)
    {
        a._position = pa;
        b._position = pb;
    }
    // A wall from `from` to `to`, listed in every bucket of row `row` from column c0 to c1.
    void AddWall(Vector2 from, Vector2 to, std::int32_t row, std::int32_t c0, std::int32_t c1)
    {
        for (std::int32_t x = c0; x <= c1; ++x)
            grid.GetBucket(x, row)->staticWalls.emplace_back(Segment(from, to), Vector2(), BLOCK);
    }
    void FindCorners()
    {
        CollisionBucket::CornerSet found;
        BucketEdgePass::PreprocessEdges(grid, found);
    }
};

TEST(StretchableJoint, Defaults)
{
    TestHost host;
    PhysicsSystem world(host);
    StretchableJoint pooled(&world);
    EXPECT_EQ(pooled.springCoef, 0.0f);
    EXPECT_EQ(pooled.unbreakableUntil, -922337203685.4775);
    EXPECT_TRUE(pooled.computeForce);
    EXPECT_EQ(pooled.mask, CollisionMask::NONE);
    EXPECT_EQ(world.Constraints(), std::vector<Constraint*>{&pooled});

    PhysicalPoint a({0, 0}, 1, 1, 0), b({30, 40}, 1, 1, 0);
    StretchableJoint joint(&world, &a, &b, 0.3f, BLOCK);
    EXPECT_FLOAT_EQ(joint.distance, 50.0f);
    EXPECT_FLOAT_EQ(joint.springCoef, 0.3f);
    EXPECT_EQ(joint.mask, BLOCK);
    EXPECT_EQ(joint.Normal(), Vector2(0.6f, 0.8f));
    EXPECT_FLOAT_EQ(joint.CurrentDistance(), 50.0f);
    b._position = a._position;
    EXPECT_EQ(joint.Normal(), Vector2(0, 0));
}

TEST(StretchableJoint, StressCountsConsecutiveStepsAndBreaksOnTheTwelfth)
{
    struct Case {
        const char* what;
        float apart;    // rest length 20
        bool wall;      // a wall across the ray
        double until;   // unbreakableUntil, against world time 0
        bool stressed;
    };
    const Case cases[] = {
        {"90 apart in open space (70 over)", 90, false, StretchableJoint::neverBreakableBefore, true},
        {"80 apart in open space (60 over)", 80, false, StretchableJoint::neverBreakableBefore, false},
        {"40 apart through a wall (20 over 14)", 40, true, StretchableJoint::neverBreakableBefore, true},
        {"30 apart through a wall (10 over)", 30, true, StretchableJoint::neverBreakableBefore, false},
        {"90 apart, not breakable yet", 90, false, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JointWorld w;
        if (c.wall)
            w.AddWall({40, 80}, {40, 0}, 0, 0, 3); // faces -x, across the rays at y 16 ± 4
        w.Hold({20, 16}, {20 + c.apart, 16});
        StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
        joint.distance = 20;
        joint.unbreakableUntil = c.until;
        for (int step = 1; step <= 11; ++step) {
            w.Hold({20, 16}, {20 + c.apart, 16});
            w.host.frame = std::uint64_t(step);
            joint.Update();
            EXPECT_EQ(joint.lastRaycast, c.wall);
            EXPECT_EQ(joint.stressFrames, c.stressed ? step : 0);
            EXPECT_FALSE(joint.isBroken);
        }
        w.Hold({20, 16}, {20 + c.apart, 16});
        joint.Update();
        EXPECT_EQ(joint.isBroken, c.stressed);
    }
}

TEST(StretchableJoint, RelaxedStepResetsTheCount)
{
    JointWorld w;
    StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
    joint.distance = 20;
    for (int step = 0; step < 11; ++step) {
        w.Hold({0, 16}, {90, 16});
        joint.Update();
    }
    w.Hold({0, 16}, {20, 16});
    joint.Update();
    EXPECT_EQ(joint.stressFrames, 0);
    w.Hold({0, 16}, {90, 16});
    joint.Update();
    EXPECT_EQ(joint.stressFrames, 1);
    EXPECT_FALSE(joint.isBroken);
}

TEST(StretchableJoint, StraightPullWhenNothingOrNoCornerIsOnTheRay)
{
    // Rest 20, held 40 apart, spring 0.5: the correction is 0.5 × (40 − 20) × 0.5 = 5, shared
    // equally. A long wall with no corner within 10 px of the hit falls back to the same pull;
    // with computeForce off and nothing on the ray, nothing moves.
    struct Case {
        const char* what;
        bool wall, computeForce;
        float move;
    };
    const Case cases[] = {
        {"open space", false, true, 2.5f},
        {"wall without a corner near the hit", true, true, 2.5f},
        {"open space, computeForce off", false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JointWorld w;
        if (c.wall)
            w.AddWall({40, 80}, {40, 0}, 0, 0, 3);
        w.FindCorners();
        w.Hold({20, 16}, {60, 16});
        StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
        joint.distance = 20;
        joint.computeForce = c.computeForce;
        joint.Update();
        EXPECT_FLOAT_EQ(w.a._position.X, 20 + c.move);
        EXPECT_FLOAT_EQ(w.b._position.X, 60 - c.move);
        EXPECT_FLOAT_EQ(w.a._position.Y, 16);
    }
}

TEST(StretchableJoint, RayRunsBesideTheLinkOnAlternateSidesAndWrapsAroundANearCorner)
{
    // A solid tile at x 32..48, y 32..48; the link from (0,35) to (80,35) at rest length. On an
    // even step the ray runs 4 px below the link (y 39), meets the tile's left face at (32,39),
    // 7 px from its top-left corner: the link bends round a pivot 10 px off that corner, along
    // the corner's outward normal (-1,-1)/√2. On an odd step the ray runs at y 31, above the
    // tile, and the link pulls straight (at rest: nothing moves).
    for (std::uint64_t frame : {0u, 1u}) {
        SCOPED_TRACE(frame);
        JointWorld w;
        w.grid.SetSolidTile(2, 2, BLOCK);
        w.FindCorners();
        w.host.frame = frame;
        w.Hold({0, 35}, {80, 35});
        StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
        joint.Update();
        if (frame == 1) {
            EXPECT_EQ(joint.CurrentOffset(), Vector2(0, -4));
            EXPECT_FALSE(joint.lastRaycast);
            EXPECT_EQ(w.a._position, Vector2(0, 35));
            EXPECT_EQ(w.b._position, Vector2(80, 35));
            continue;
        }
        EXPECT_EQ(joint.CurrentOffset(), Vector2(0, 4));
        EXPECT_TRUE(joint.lastRaycast);
        const float r2 = std::sqrt(0.5f);
        const Vector2 pivot = Vector2(32, 32) + Vector2(-r2, -r2) * 10.0f;
        const Vector2 dA = pivot - Vector2(0, 35), dB = Vector2(80, 35) - pivot;
        const float lA = dA.Length(), lB = dB.Length();
        const float shift = 0.5f * 0.5f * ((lA + lB - 80) * 0.5f); // equal masses take half each
        EXPECT_NEAR(w.a._position.X, dA.X / lA * shift, 1e-4f);
        EXPECT_NEAR(w.a._position.Y, 35 + dA.Y / lA * shift, 1e-4f);
        EXPECT_NEAR(w.b._position.X, 80 - dB.X / lB * shift, 1e-4f);
        EXPECT_NEAR(w.b._position.Y, 35 - dB.Y / lB * shift, 1e-4f);
        EXPECT_LT(w.b._position.Y, 35.0f); // pulled up toward the pivot, not along the link
    }
}

TEST(StretchableJoint, ResetMakesItInertButKeepsTheBrokenState)
{
    JointWorld w;
    w.Hold({0, 16}, {90, 16});
    StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
    joint.isBroken = true;
    joint.stressFrames = 3;
    joint.unbreakableUntil = 7.0;
    joint.Reset();
    joint.Update();
    EXPECT_EQ(joint.a, nullptr);
    EXPECT_EQ(joint.springCoef, 0.0f);
    EXPECT_TRUE(joint.isBroken);
    EXPECT_EQ(joint.stressFrames, 3);
    EXPECT_EQ(joint.unbreakableUntil, 7.0);
    EXPECT_EQ(w.b._position, Vector2(90, 16));
}

TEST(StretchableJoint, RefusedWhileTheCollisionThreadOwnsTheBodies)
{
    JointWorld w;
    w.Hold({0, 16}, {90, 16});
    StretchableJoint joint(&w.world, &w.a, &w.b, 0.5f, BLOCK);
    joint.Deactivate(); // stepped by hand only
    w.world.Update();   // hands the step to the collision pass
    try {
        joint.Update();
        FAIL() << "ray cast allowed during the collision window";
    } catch (const PhysicsError& e) {
        EXPECT_STREQ(e.what(), "Can't call raycast while physics are being computed in a separate thread.");
    }
    w.world.SynchronizeWithMainThread();
    EXPECT_NO_THROW(joint.Update());
}

} // namespace
