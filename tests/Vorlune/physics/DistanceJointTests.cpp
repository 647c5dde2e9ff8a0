/*
 * Ties two mass points together with a distance joint, calls Update by hand and compares
 * positions, velocities and rest length with worked values. Joints built with a null world are
 * stepped by nothing else, so each Update is one isolated correction. The malleable variant is
 * driven the same way, but its rest length changes between updates.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/joints/MalleableDistanceJoint.h"

using namespace PhysicsTesting;

namespace {

struct Pair {
    PhysicalPoint a, b;
    Pair(Vector2 pa, float ma, Vector2 pb, float mb) : a(pa, ma, 1.0f, 0.0f), b(pb, mb, 1.0f, 0.0f) {}
};

TEST(DistanceJoint, CorrectsPositionAndVelocityByMassShareAndHardness)
{
    struct Case {
        const char* what;
        float massA, massB, hardness;
        float moveA, moveB; // along +x; equal to the velocity change
    };
    // Ends at (0,0) and (12,0), rest length 10: an error of 2 shared by the partners' masses.
    const Case cases[] = {
        {"equal masses", 1, 1, 1, 1.0f, -1.0f},
        {"light and heavy", 1, 3, 1, 1.5f, -0.5f},
        {"half hardness", 1, 1, 0.5f, 0.5f, -0.5f},
    };
    // Light and heavy: a takes 2 * 3/4 = 1.5 and b takes 2 * 1/4 = 0.5 the other way. Half
    // hardness corrects 2 * 0.5 = 1, split evenly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p({0, 0}, c.massA, {12, 0}, c.massB);
        DistanceJoint joint(nullptr, &p.a, &p.b, 10.0f);
        joint.hardness = c.hardness;
        joint.Update();
        EXPECT_FLOAT_EQ(p.a._position.X, c.moveA);
        EXPECT_FLOAT_EQ(p.b._position.X, 12.0f + c.moveB);
        EXPECT_FLOAT_EQ(p.a._velocity.X, c.moveA);
        EXPECT_FLOAT_EQ(p.b._velocity.X, c.moveB);
        EXPECT_FLOAT_EQ(p.a._position.Y + p.b._position.Y + p.a._velocity.Y + p.b._velocity.Y, 0.0f);
        EXPECT_EQ(joint.Normal(), Vector2(1, 0));
        // 12 / 10: the ratio uses the length found before the correction, so hardness does not
        // affect it.
        EXPECT_FLOAT_EQ(joint.Scale(), 1.2f);
    }
}

TEST(DistanceJoint, EqualisesSpeedsAlongTheJointKeepingMomentum)
{
    // At rest length, a moving at 3 toward b (mass 1) and b at rest (mass 2): common speed 1.
    Pair p({0, 0}, 1, {10, 0}, 2);
    p.a._velocity = {3, 5};
    // Without a given length the current distance of 10 becomes the rest length, so there is no
    // error to correct and only speeds change: (1 * 3 + 2 * 0) / 3 = 1.
    DistanceJoint joint(nullptr, &p.a, &p.b);
    joint.Update();
    EXPECT_FLOAT_EQ(p.a._velocity.X, 1.0f);
    EXPECT_FLOAT_EQ(p.b._velocity.X, 1.0f);
    EXPECT_FLOAT_EQ(p.a._velocity.Y, 5.0f); // across the joint nothing changes
    EXPECT_FLOAT_EQ(p.a._position.X, 0.0f);
}

TEST(DistanceJoint, CoincidingOrMissingPointsStayPut)
{
    Pair p({5, 5}, 1, {5, 5}, 1);
    // The ends are 10 short of the rest length but give no direction to push in, so the normal
    // falls back to a fixed one and nothing moves.
    DistanceJoint joint(nullptr, &p.a, &p.b, 10.0f);
    joint.Update();
    EXPECT_EQ(p.a._position, Vector2(5, 5));
    EXPECT_EQ(p.b._position, Vector2(5, 5));
    EXPECT_EQ(p.a._velocity, Vector2(0, 0));
    EXPECT_EQ(joint.Normal(), Vector2(0, 1));

    DistanceJoint loose(nullptr, &p.a, nullptr, 10.0f);
    loose.Update();
    EXPECT_EQ(p.a._position, Vector2(5, 5));
}

TEST(DistanceJoint, RestLengthFromTheConstructor)
{
    Pair p({0, 0}, 1, {3, 4}, 1);
    EXPECT_FLOAT_EQ(DistanceJoint(nullptr, &p.a, &p.b).Distance(), 5.0f);
    // A negative length counts as not given, so the distance is measured here too.
    EXPECT_FLOAT_EQ(DistanceJoint(nullptr, &p.a, &p.b, -1.0f).Distance(), 5.0f);
    DistanceJoint given(nullptr, &p.a, &p.b, 4.0f);
    EXPECT_FLOAT_EQ(given.Distance(), 4.0f);
    EXPECT_FLOAT_EQ(given.invDistance, 0.25f);
    DistanceJoint bare(nullptr);
    EXPECT_FLOAT_EQ(bare.Distance(), 1.0f);
    EXPECT_FLOAT_EQ(bare.hardness, 1.0f);
}

TEST(DistanceJoint, JoinsTheWorldAndDrawsOneLine)
{
    TestHost host;
    PhysicsSystem world(host);
    Pair p({0, 0}, 1, {10, 0}, 1);
    p.a.oldDisplayPosition = {0, 0};
    p.a.displayPosition = {2, 0};
    p.b.oldDisplayPosition = {10, 0};
    p.b.displayPosition = {10, 4};
    DistanceJoint joint(&world, &p.a, &p.b);
    EXPECT_EQ(world.Constraints(), std::vector<Constraint*>{&joint});
    RecordingDraw draw;
    // Halfway from old to current display position: (0,0) to (2,0) gives (1,0).
    joint.DrawDebug(0.5f, draw);
    ASSERT_EQ(draw.lines.size(), 1u);
    EXPECT_EQ(draw.lines[0].a, Vector2(1, 0));
    EXPECT_EQ(draw.lines[0].b, Vector2(10, 2));
}

TEST(MalleableDistanceJoint, RestLengthYieldsATenthPerStepWithinItsBounds)
{
    // Rest length 10, bounds 0.5 and 2; the ends are put back to the held length before each step.
    struct Case {
        float heldAt;
        std::vector<float> restLengths;
    };
    // Each step closes a tenth of the gap: 10 + 0.1 * 20 = 12, then 12 + 0.1 * 18 = 13.8; held at
    // 1, 10 - 0.1 * 9 = 9.1.
    const Case cases[] = {
        {30, {12.0f, 13.8f, 15.42f}},
        {1, {9.1f, 8.29f, 7.561f}},
    };
    for (const Case& c : cases) {
        Pair p({0, 0}, 1, {10, 0}, 1);
        MalleableDistanceJoint joint(nullptr, &p.a, &p.b, 0.5f, 2.0f);
        EXPECT_FLOAT_EQ(joint.originalDistance, 10.0f);
        for (float expected : c.restLengths) {
            p.a._position = {0, 0};
            p.b._position = {c.heldAt, 0};
            joint.Update();
            EXPECT_NEAR(joint.Distance(), expected, 1e-4f);
            EXPECT_FLOAT_EQ(joint.invDistance, 1.0f / joint.Distance());
        }
        // Unbounded, the length would creep on toward 30 or 1. It reaches 2 * 10 = 20 on the
        // seventh step overall and 0.5 * 10 = 5 on the eighth, then stays there.
        for (int i = 0; i < 100; ++i) {
            p.a._position = {0, 0};
            p.b._position = {c.heldAt, 0};
            joint.Update();
        }
        EXPECT_FLOAT_EQ(joint.Distance(), c.heldAt > 10 ? 20.0f : 5.0f);
    }
}

} // namespace
