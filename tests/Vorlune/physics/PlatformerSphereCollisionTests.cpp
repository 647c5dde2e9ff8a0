#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PhysicsTestSupport.h"
#include "physics/collision/CollisionRoutines.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Physics::Bodies::PlatformerBody;
using Zividuz::Physics::Bodies::SinglePointBody;
using Routines = Body::CollisionRoutines;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const char* what = "")
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
}

// A box and a circle, each on its own point; the box is 8 × 6 (collider radius 5) unless sized.
struct Pair {
    PhysicalPoint boxPoint;
    PhysicalPoint circlePoint;
    PlatformerBody box{nullptr, &boxPoint};
    SinglePointBody circle;

    Pair(Vector2 boxAt, Vector2 boxVelocity, Vector2 circleAt, Vector2 circleVelocity, float radius)
        : boxPoint(boxAt, boxVelocity, 1.0f, 1.0f, 0.0f),
          circlePoint(circleAt, circleVelocity, 1.0f, 1.0f, 0.0f),
          circle(nullptr, &circlePoint, radius, 1.0f, false, 1.0f)
    {
        box.SetWidth(8);
        box.SetHeight(6);
        box.isDynamic = circle.isDynamic = true;
        box.collisionFlags = CollisionMask::CHARACTER;
        circle.collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
    }
};

TEST(PlatformerSphereCollision, AsTwoCircles)
{
    struct Case {
        const char* what;
        bool boxDynamic, circleDynamic;
        float circleMass, sponge, repel;
        Vector2 boxVelocity, circleVelocity;
        Vector2 newBoxVelocity, newCircleVelocity, boxMove, circleMove;
    };
    // Box at (0, 0), circle of radius 4 at (6, 0): n = (1, 0), penetration 3.
    const Case cases[] = {
        // Sponge and repel count at most 1; no restitution: both stop along n.
        {"equal masses", true, true, 1, 2, 0.5f, {1, 1}, {-1, 0}, {0, 1}, {0, 0}, {-0.75f, 0}, {0.75f, 0}},
        {"masses 1 and 3", true, true, 3, 1, 0, {2, 0}, {0, 0}, {0.5f, 0}, {0.5f, 0}, {}, {}},
        {"moving apart", true, true, 1, 1, 1, {-1, 0}, {1, 0}, {-1, 0}, {1, 0}, {-1.5f, 0}, {1.5f, 0}},
        {"no sponge", true, true, 1, 0, 1, {1, 0}, {-1, 0}, {1, 0}, {-1, 0}, {}, {}},
        // A static box: the circle goes fully out and loses its normal velocity, whatever its sponge.
        {"static box", false, true, 1, 0.3f, 0, {}, {-2, 1}, {}, {0, 1}, {}, {5, 0}},
        // A static circle of sponge 1: a third of the penetration, and the normal velocity goes.
        {"static circle", true, false, 1, 1, 0, {2, 0}, {}, {0, 0}, {}, {-3 * 0.33333f - 2, 0}, {}},
        {"static circle without sponge", true, false, 1, 0, 0, {2, 0}, {}, {2, 0}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Pair p({0, 0}, c.boxVelocity, {6, 0}, c.circleVelocity, 4);
        p.box.isDynamic = c.boxDynamic;
        p.circle.isDynamic = c.circleDynamic;
        p.circlePoint.mass = c.circleMass;
        p.circle.sponge = c.sponge;
        p.circle.repel = c.repel;
        p.circle.restitution = 1; // never used here
        Vector2 outA, outB;
        EXPECT_TRUE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB)) << c.what;
        ExpectNear(p.boxPoint._velocity, c.newBoxVelocity, c.what);
        ExpectNear(p.circlePoint._velocity, c.newCircleVelocity, c.what);
        ExpectNear(outA, c.boxMove, c.what);
        ExpectNear(outB, c.circleMove, c.what);
    }
}

TEST(PlatformerSphereCollision, CentresMissesAndStaticPairs)
{
    Pair p({0, 0}, {}, {0, 0}, {}, 4);
    p.box.dynamicIndex = 2;
    p.circle.dynamicIndex = 7;
    p.circle.sponge = 0; // no sponge test on one centre
    Vector2 outA, outB;
    EXPECT_TRUE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
    const float theta = 2.1f * 7 + 13.1f * 2;
    ExpectNear(p.boxPoint._velocity, Vector2(std::cos(theta), std::sin(theta)));
    ExpectNear(p.circlePoint._velocity, -Vector2(std::cos(theta), std::sin(theta)));
    p.circlePoint._position = Vector2(9, 0);
    EXPECT_FALSE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
    p.circlePoint._position = Vector2(6, 0);
    p.box.isDynamic = p.circle.isDynamic = false;
    EXPECT_FALSE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
}

TEST(PlatformerSphereCollision, GhostComesFirst)
{
    Pair p({0, 0}, {1, 0}, {6, 0}, {-1, 0}, 4);
    p.box.ghostCollision = CollisionMask::DYNAMIC_OBSTACLE;
    p.box.allowPlatformerDynamicCollision = CollisionMask::DYNAMIC_OBSTACLE;
    Vector2 outA(1, 1), outB(2, 2);
    EXPECT_TRUE(Routines::ProcessCollision(p.circle, p.box, outB, outA));
    EXPECT_EQ(p.boxPoint._velocity, Vector2(1, 0));
    EXPECT_EQ(p.circlePoint._velocity, Vector2(-1, 0));
    EXPECT_EQ(outA, Vector2(1, 1));
    EXPECT_EQ(outB, Vector2(2, 2));
    EXPECT_EQ(p.box.isGrounded, 0);
}

TEST(PlatformerSphereCollision, SolidCircleThroughTheSensors)
{
    // A 16 × 32 box falling 4 px onto a circle of radius 10 whose box form is (−10, 14)-(10, 34):
    // both floor sensors meet its top at y = 14, the floor lies 2 px above the box's bottom and
    // the two contacts raise it by half of that.
    Pair p({0, -4}, {0, 4}, {0, 24}, {}, 10);
    p.box.SetWidth(16);
    p.box.SetHeight(32);
    p.box.allowPlatformerDynamicCollision = CollisionMask::DYNAMIC_OBSTACLE;
    p.box.Prepare();
    p.box.Update();
    ASSERT_EQ(p.boxPoint._position, Vector2(0, 0));
    Vector2 outA = p.boxPoint._position, outB(0, 24);
    EXPECT_TRUE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
    ExpectNear(outA, Vector2(0, -1));
    EXPECT_EQ(p.boxPoint._position, Vector2(0, 0));
    EXPECT_EQ(p.boxPoint._velocity, Vector2(0, 0));
    EXPECT_EQ(p.box.isGrounded, PlatformerBody::maxGrounded);
    EXPECT_EQ(outB, Vector2(0, 24));
    EXPECT_EQ(p.circlePoint._velocity, Vector2());

    // Overlapping as circles is not enough: here no sensor reaches the circle's box.
    p.circlePoint._position = Vector2(13, 0);
    p.circle.radius = 4;
    p.box.isGrounded = 0;
    outA = Vector2(0, 0);
    EXPECT_FALSE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
    EXPECT_EQ(outA, Vector2(0, 0));

    // A static box has no sensors of this step: nothing happens to either body.
    p.circlePoint._position = Vector2(0, 24);
    p.circle.radius = 10;
    p.box.isDynamic = false;
    p.boxPoint._velocity = Vector2(0, 4);
    EXPECT_FALSE(Routines::PlatformerSphereCollision(p.box, p.circle, outA, outB));
    EXPECT_EQ(outA, Vector2(0, 0));
    EXPECT_EQ(p.boxPoint._velocity, Vector2(0, 4));
    EXPECT_EQ(p.box.isGrounded, 0);
}

} // namespace
