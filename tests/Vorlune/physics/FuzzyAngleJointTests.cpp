#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "physics/joints/FuzzyAngleJoint.h"

using namespace PhysicsTesting;

namespace {

constexpr float r2 = 0.70710678f; // 1 / sqrt(2)

struct Chain {
    PhysicalPoint a, b, c;
    Chain(Vector2 pa, Vector2 pb, Vector2 pc, float mb = 1, float mc = 1)
        : a(pa, 1, 1, 0), b(pb, mb, 1, 0), c(pc, mc, 1, 0)
    {
    }
};

void ExpectVector(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
}

TEST(FuzzyAngleJoint, AStraightChainAtRestStaysAndHolds)
{
    Chain k({0, 0}, {10, 0}, {20, 0});
    FuzzyAngleJoint joint(nullptr, &k.a, &k.b, &k.c);
    EXPECT_EQ(joint.targetAngle, Vector2(1, 0));
    EXPECT_FLOAT_EQ(joint.Distance(), 10.0f);
    EXPECT_FLOAT_EQ(joint.hardness, 1.0f);
    EXPECT_FLOAT_EQ(joint.spring, 0.5f);
    EXPECT_FLOAT_EQ(joint.breakLimit, 1.0f);
    joint.Update();
    EXPECT_EQ(k.b._velocity, Vector2(0, 0));
    EXPECT_EQ(k.c._velocity, Vector2(0, 0));
    EXPECT_FALSE(joint.isBroken); // cosine exactly 1 is not below the limit
}

TEST(FuzzyAngleJoint, PullIsClampedScaledAndSharedByMass)
{
    // The chain a (0,0), b (10,0), c (20,0) with c moved to (10,10): c's target is (20,0), the
    // way there (10,-10) shortened to the limit, times hardness² × spring; c gets it times b's
    // mass share, b the opposite times c's share. Only velocities change.
    struct Case {
        const char* what;
        float hardness, spring, mb, mc;
        bool brokenBefore;
    };
    const Case cases[] = {
        {"defaults, equal masses", 1, 0.5f, 1, 1, false},
        {"hardness squared", 0.5f, 1, 1, 1, false},
        {"heavy b", 1, 0.5f, 3, 1, false},
        {"broken, bent back to a right angle: weak pull", 1, 0.5f, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chain k({0, 0}, {10, 0}, {20, 0}, c.mb, c.mc);
        FuzzyAngleJoint joint(nullptr, &k.a, &k.b, &k.c);
        joint.hardness = c.hardness;
        joint.spring = c.spring;
        joint.isBroken = c.brokenBefore;
        k.c._position = {10, 10};
        joint.Update();
        const float limit = c.brokenBefore ? 0.5f : 2.0f;
        const Vector2 pull = Vector2(r2, -r2) * limit * (c.hardness * c.hardness * c.spring);
        const float wB = c.mb / (c.mb + c.mc), wC = c.mc / (c.mb + c.mc);
        ExpectVector(k.c._velocity, pull * wB);
        ExpectVector(k.b._velocity, -pull * wC);
        EXPECT_EQ(k.a._velocity, Vector2(0, 0));
        EXPECT_EQ(k.c._position, Vector2(10, 10));
        EXPECT_EQ(k.b._position, Vector2(10, 0));
        EXPECT_TRUE(joint.isBroken); // cosine 0 < 1
    }
}

TEST(FuzzyAngleJoint, RelativeMotionAlongThePullIsDampedTowardTheCommonVelocity)
{
    // At its rest shape the pull is zero and its direction the safe (1, 0): both points drift
    // 10 % toward the common velocity (1, 0.5), then lose their relative motion along x.
    Chain k({0, 0}, {10, 0}, {20, 0});
    FuzzyAngleJoint joint(nullptr, &k.a, &k.b, &k.c);
    k.c._velocity = {2, 1};
    joint.Update();
    ExpectVector(k.c._velocity, {1.0f, 0.95f});
    ExpectVector(k.b._velocity, {1.0f, 0.05f});
}

TEST(FuzzyAngleJoint, BreakingAndTheBrokenJoint)
{
    Chain k({0, 0}, {10, 0}, {20, 0});
    FuzzyAngleJoint joint(nullptr, &k.a, &k.b, &k.c);
    joint.breakLimit = 0.5f;
    k.c._position = {20, 5}; // cosine 2/sqrt(5) ≈ 0.894: bent, not past the limit
    joint.Update();
    EXPECT_FALSE(joint.isBroken);
    k.c._position = {10, 10}; // cosine 0
    joint.Update();
    EXPECT_TRUE(joint.isBroken);

    // Broken and straight again (cosine above 0): nothing at all happens.
    k.b._velocity = {1, 2};
    k.c._velocity = {-3, 4};
    k.c._position = {20, 1};
    joint.Update();
    EXPECT_EQ(k.b._velocity, Vector2(1, 2));
    EXPECT_EQ(k.c._velocity, Vector2(-3, 4));
    EXPECT_TRUE(joint.isBroken);
}

TEST(FuzzyAngleJoint, WithoutAHoldsTheConstructionDirectionInTheWorld)
{
    PhysicalPoint b({0, 0}, 1, 1, 0), c({0, 10}, 1, 1, 0);
    FuzzyAngleJoint joint(nullptr, nullptr, &b, &c);
    EXPECT_EQ(joint.targetAngle, Vector2(0, 1));
    EXPECT_EQ(joint.NormalAB(), Vector2(0, 1));
    joint.breakLimit = -1.0f;
    c._position = {10, 0}; // target (0, 10): the way there (-10, 10)
    joint.Update();
    const Vector2 pull = Vector2(-r2, r2) * 2.0f * 0.5f;
    ExpectVector(c._velocity, pull * 0.5f);
    ExpectVector(b._velocity, -pull * 0.5f);
    EXPECT_EQ(joint.NormalAB(), Vector2(0, 1)); // keeps its last value
    EXPECT_EQ(joint.NormalBC(), Vector2(1, 0));
    EXPECT_FALSE(joint.isBroken);
}

TEST(FuzzyAngleJoint, RestAngleIsKeptRelativeToAB)
{
    // Built with a right-angle bend (a→b along +x, b→c along +y); then the whole chain is turned
    // so a→b runs along +y: c's target turns with it, to b + (-10, 0).
    Chain k({0, 0}, {10, 0}, {10, 10});
    FuzzyAngleJoint joint(nullptr, &k.a, &k.b, &k.c);
    ExpectVector(joint.targetAngle, {0, 1});
    joint.breakLimit = -1.0f;
    k.a._position = {10, -10};
    k.c._position = {10, 10}; // c now straight ahead; target (0, 0), the way there (-10, -10)
    joint.Update();
    const Vector2 pull = Vector2(-r2, -r2) * 2.0f * 0.5f;
    ExpectVector(k.c._velocity, pull * 0.5f);
}

TEST(FuzzyAngleJoint, MissingPointsDoNothingAndDebugLines)
{
    PhysicalPoint b({0, 0}, 1, 1, 0);
    FuzzyAngleJoint joint(nullptr, nullptr, &b, nullptr);
    joint.Update();
    EXPECT_EQ(b._velocity, Vector2(0, 0));

    Chain k({0, 0}, {10, 0}, {20, 0});
    for (PhysicalPoint* p : {&k.a, &k.b, &k.c})
        p->displayPosition = p->oldDisplayPosition = p->_position;
    FuzzyAngleJoint drawn(nullptr, &k.a, &k.b, &k.c);
    RecordingDraw draw;
    drawn.DrawDebug(1.0f, draw);
    ASSERT_EQ(draw.lines.size(), 2u);
    EXPECT_EQ(draw.lines[0].a, Vector2(0, 0));
    EXPECT_EQ(draw.lines[1].b, Vector2(20, 0));
}

} // namespace
