/*
 * Checks a circular body against walls, rays, points and forces, with expected values worked out
 * by hand. Most wall tests place a Circle at the end of a step, overlapping a wall, and call
 * Collide once; they then compare the corrected position, the new velocity and the contact
 * records. The other tests cover the defaults, the outlines used for queries and the detached
 * circle made for bounce tests. No test steps a world, so each result comes from the calls made in
 * the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

// The order of the ends picks the face: a line from left to right faces up, and one from (17, 16)
// to (17, -16) faces left. Swapping the ends turns the normal round.
StaticWallCollider Wall(Vector2 a, Vector2 b, CollisionMask mask = CollisionMask::LEVEL_BLOCK)
{
    return StaticWallCollider(Segment(a, b), Vector2(), mask);
}

// A circle of radius 4 whose step went from `from` to `to` with velocity v.
struct Circle {
    // Declared before the body because members are built in declaration order and the body is
    // given this point's address. For the same reason a Circle has to stay where it was built.
    PhysicalPoint point;
    SinglePointBody body;
    std::vector<WallCollision> records, scratch;

    Circle(Vector2 from, Vector2 to, Vector2 v)
        : point(from, v, 1.0f, 1.0f, 1.0f), body(nullptr, &point, 4.0f, 1.0f, false, 1.0f)
    {
        // Writing the field moves the circle but keeps `from` as the start of the step, which the
        // recorded contact distance is measured from.
        point._position = to;
        // The box has to follow the new position, because walls outside it are skipped.
        body.ThreadUpdateAABB();
    }
    bool Collide(const std::vector<StaticWallCollider>& walls)
    {
        return body.ComputeWallCollision(walls, records, scratch);
    }
};

TEST(SinglePointBody, Defaults)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    TestHost host;
    PhysicsSystem world(host);
    SinglePointBody body(&world, &p, 3.0f, 2.0f, true, 1.5f);
    EXPECT_EQ(body.collisionTypeA, BodyType::SINGLE_POINT_BODY_A);
    EXPECT_EQ(body.radius, 3.0f);
    EXPECT_EQ(body.restitution, 0.5f);
    EXPECT_EQ(body.sponge, 1.0f);
    EXPECT_EQ(body.repel, 0.1f);
    EXPECT_EQ(body.wallCollisionVelocityDecay, 0.5f);
    EXPECT_EQ(body.pipeVelocityChange, 0.2f);
    EXPECT_TRUE(body.receiveForcesWhenStatic);
}

TEST(SinglePointBody, FallingOntoAFloorBouncesWithTheDefaults)
{
    Circle c({16, 12.92f}, {16, 13}, {0, 0.08f});
    ASSERT_TRUE(c.Collide({Wall({0, 16}, {32, 16})}));
    // Halved to (0, 0.04), then reflected with factor 1 + 0.5.
    EXPECT_FLOAT_EQ(c.point._velocity.Y, -0.02f);
    EXPECT_EQ(c.point._velocity.X, 0.0f);
    EXPECT_EQ(c.point._position, Vector2(16, 12)); // pushed out to the radius
    ASSERT_EQ(c.records.size(), 1u);
    const WallCollision& w = c.records[0];
    EXPECT_EQ(w.body, &c.body);
    EXPECT_EQ(w.offset, Vector2(0, -1));
    EXPECT_EQ(w.point, Vector2(16, 16));
    EXPECT_EQ(w.normal, Vector2(0, -1));
    EXPECT_EQ(w.reflection, Vector2(0, -1));
    EXPECT_EQ(w.velocity, Vector2());
    // The distance is squared and runs from the start of the step, y 12.92, to the contact at y
    // 16.
    EXPECT_FLOAT_EQ(w.distance, 3.08f * 3.08f);
}

TEST(SinglePointBody, OneWayPlatformsHoldOnlyFromAbove)
{
    const StaticWallCollider platform = Wall({0, 16}, {32, 16}, CollisionMask::LEVEL_PLATFORM);
    // Both circles end at y 13 and overlap the line by 1 px; only the start and the velocity
    // decide whether the platform holds them.
    Circle rising({16, 14}, {16, 13}, {0, -1});
    EXPECT_FALSE(rising.Collide({platform}));
    EXPECT_EQ(rising.point._position, Vector2(16, 13));
    EXPECT_EQ(rising.point._velocity, Vector2(0, -1));
    EXPECT_TRUE(rising.records.empty());

    Circle falling({16, 12}, {16, 13}, {0, 1});
    EXPECT_TRUE(falling.Collide({platform}));
    EXPECT_EQ(falling.point._position, Vector2(16, 12));
    // For a falling body the platform acts like a solid floor: 1 is halved to 0.5, and 0.5 - 1.5 ×
    // 0.5 = -0.25.
    EXPECT_FLOAT_EQ(falling.point._velocity.Y, -0.25f);
}

TEST(SinglePointBody, PipesSteerWithoutStopping)
{
    const StaticWallCollider pipe = Wall({0, 16}, {32, 16}, CollisionMask::PIPE_BLOCK);
    Circle slow({16, 12}, {16, 13}, {0, 1});
    EXPECT_FALSE(slow.Collide({pipe})); // only a pipe was met
    // 1 - 0.2, with the default pipeVelocityChange. The halving and the reflection of a solid wall
    // are not applied.
    EXPECT_FLOAT_EQ(slow.point._velocity.Y, 0.8f);
    EXPECT_EQ(slow.point._position, Vector2(16, 13));
    ASSERT_EQ(slow.records.size(), 1u);
    // A pipe contact is recorded with distance 0, although the line lies 4 px from the start of
    // the step. The offset is reported too, but the position above shows that it was not applied.
    EXPECT_EQ(slow.records[0].distance, 0.0f);
    EXPECT_EQ(slow.records[0].offset, Vector2(0, -1));

    // The push never makes the body faster than 8 px per step.
    Circle fast({16, 20}, {16, 13}, {0, -7.9f});
    EXPECT_FALSE(fast.Collide({pipe}));
    // The push would give 7.9 + 0.2 = 8.1, which is cut to the limit.
    EXPECT_FLOAT_EQ(fast.point._velocity.Length(), 8.0f);

    // A pipe met together with a solid wall: the pass reports the solid contact.
    Circle both({16, 12}, {16, 13}, {0, 1});
    EXPECT_TRUE(both.Collide({pipe, Wall({0, 16}, {32, 16})}));
    EXPECT_EQ(both.records.size(), 2u);
}

TEST(SinglePointBody, ContactsAlongOneNormalAreNotSummed)
{
    Circle c({16, 12}, {16, 13}, {0, 1});
    // Offsets (0, -1) and (0, -0.5), the nearer first: the body moves by the farther one's.
    ASSERT_TRUE(c.Collide({Wall({0, 16.5f}, {32, 16.5f}), Wall({0, 16}, {32, 16})}));
    EXPECT_FLOAT_EQ(c.point._position.Y, 12.5f);
    // The same speed as after a single floor contact: two records still cause only one halving and
    // one reflection.
    EXPECT_FLOAT_EQ(c.point._velocity.Y, -0.25f);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].point, Vector2(16, 16)); // nearest first, unprojected
    EXPECT_EQ(c.records[1].offset, Vector2(0, -0.5f));
}

TEST(SinglePointBody, ACornerCorrectsBothAxes)
{
    // A floor under the circle and a wall on its right, facing left.
    Circle c({13, 12}, {14, 13}, {1, 1});
    ASSERT_TRUE(c.Collide({Wall({0, 16}, {32, 16}), Wall({17, 16}, {17, -16})}));
    EXPECT_FLOAT_EQ(c.point._position.X, 13);
    EXPECT_FLOAT_EQ(c.point._position.Y, 12);
    // Both normals summed and normalised: (-1, -1) / √2; v halved to (0.5, 0.5) is reflected.
    EXPECT_NEAR(c.point._velocity.X, -0.25f, 1e-6);
    // On each axis the result is 0.5 - 1.5 × 0.7071 × 0.7071 = -0.25.
    EXPECT_NEAR(c.point._velocity.Y, -0.25f, 1e-6);
    EXPECT_EQ(c.records.size(), 2u);
}

TEST(SinglePointBody, LeavingAWallCorrectsWithoutBounceOrEvent)
{
    Circle c({16, 14}, {16, 13}, {0, -1});
    // The overlap still counts as a contact for the return value, even though no record is made
    // for a body already moving away.
    ASSERT_TRUE(c.Collide({Wall({0, 16}, {32, 16})}));
    EXPECT_EQ(c.point._position, Vector2(16, 12));
    EXPECT_FLOAT_EQ(c.point._velocity.Y, -0.5f); // only the velocity loss
    EXPECT_TRUE(c.records.empty());
}

TEST(SinglePointBody, WallsOutsideTheBoxOrTheRadiusAreSkipped)
{
    // The second wall is exactly 4 px from the centre, so a distance equal to the radius is not
    // yet a contact.
    Circle c({16, 10}, {16, 10}, {0, 1});
    // The first lies outside the box, the second touches the box but not the circle.
    EXPECT_FALSE(c.Collide({Wall({0, 16}, {32, 16}), Wall({0, 14}, {32, 14})}));
    EXPECT_EQ(c.point._velocity, Vector2(0, 1));
}

TEST(SinglePointBody, ForcesOnAStaticCircleOnlyWhenItAcceptsThem)
{
    PhysicalPoint p(Vector2(), 1, 1, 1), q(Vector2(), 1, 1, 1);
    SinglePointBody deaf(nullptr, &p, 4, 1, false, 1), listening(nullptr, &q, 4, 1, true, 1);
    // The point is switched to its threading state first, so the static circle has to ignore the
    // force without raising an error.
    p.PrepareForThreading();
    EXPECT_NO_THROW(deaf.AddForce(Vector2(1, 0)));
    EXPECT_EQ(p._force, Vector2());
    listening.AddForce(Vector2(1, 0));
    EXPECT_EQ(q._force, Vector2(1, 0));
    listening.Reset();
    EXPECT_EQ(q._force, Vector2());
}

TEST(SinglePointBody, OutlinesForRaysPointsAndTheBox)
{
    PhysicalPoint p(Vector2(50, 50), 1, 1, 1);
    // The two factors scale different outlines: 4 × 2 = 8 is the radius for circle rays,
    // ContainsPoint and the box, while 4 × 0.5 = 2 is the half side of the square.
    SinglePointBody body(nullptr, &p, 4.0f, 2.0f, false, 0.5f);
    body.Activate();
    EXPECT_EQ(Corners(body.aabb), (Box{42, 42, 58, 58})); // max(4, 8) on every side
    EXPECT_TRUE(body.ContainsPoint(Vector2(57, 50)));
    // A point exactly on the rim, 8 px from the centre, is outside.
    EXPECT_FALSE(body.ContainsPoint(Vector2(58, 50)));

    Vector2 point, normal;
    const Segment ray({30, 50}, {70, 50});
    // A circle of radius 8, entered at its left.
    ASSERT_TRUE(body.Raycast(ray, RaycastMode::NORMAL, Vector2(1, 0), point, normal));
    EXPECT_FLOAT_EQ(point.X, 42);
    EXPECT_EQ(normal, Vector2(-1, 0));
    // A square of half side 2.
    ASSERT_TRUE(body.Raycast(ray, RaycastMode::BOX_RAYCAST, Vector2(1, 0), point, normal));
    EXPECT_FLOAT_EQ(point.X, 48);
    ASSERT_TRUE(body.RaycastBox(ray, RaycastMode::NORMAL, Vector2(1, 0), point, normal));
    EXPECT_FLOAT_EQ(point.X, 48);
    // From inside only when asked to.
    const Segment inside({50, 50}, {70, 50});
    EXPECT_FALSE(body.RaycastBox(inside, RaycastMode::NORMAL, Vector2(1, 0), point, normal));
    EXPECT_TRUE(body.RaycastBox(inside, RaycastMode::INTERSECT_AT_START, Vector2(1, 0), point, normal));
    // With INTERSECT_AT_START the hit is the start of the ray itself, not the place where it
    // leaves the square.
    EXPECT_EQ(point, Vector2(50, 50));
}

TEST(SinglePointBody, BounceTestParamsAreADetachedCircle)
{
    Body::BounceTestParams params = Body::CreateBounceTestParams({1, 2}, {3, 4}, 2.0f, 0.25f, 5.0f, 7);
    // The body belongs to params, so this reference is valid only as long as params lives.
    SinglePointBody& body = *params.body;
    EXPECT_EQ(body.uniqueID, 0u);
    EXPECT_EQ(body.parentSystem, nullptr);
    EXPECT_EQ(body.DynamicIndex(), 7);
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_EQ(body.repel, 0.0f);
    EXPECT_EQ(body.restitution, 0.25f);
    EXPECT_EQ(body.sponge, 1.0f);
    EXPECT_EQ(body.radius, 5.0f);
    EXPECT_EQ(params.point->_velocity, Vector2(3, 4));
    EXPECT_EQ(params.point->mass, 2.0f);
    EXPECT_EQ(params.point->decay, 0.0f);
    EXPECT_EQ(params.point->gravityMultiplier, 0.0f);
    // An index of -1 makes the circle static, while the 7 above made it dynamic.
    EXPECT_FALSE(Body::CreateBounceTestParams({}, {}, 1, 0, 1, -1).body->IsDynamic());
}

} // namespace
