/*
 * Checks how a box-shaped platformer body lays its sensors, lands, climbs slopes, stops at walls
 * and gets crushed, with y growing downwards. A step is Prepare, then Update, which moves the
 * point by its velocity, then a collision call that tests the sensors spanning the old and new
 * positions and corrects the result. Some tests skip the sensors and feed contacts by hand into a
 * Contacts record, which ComputeCollision turns into a correction and a direction. The grounded
 * counter, the wall and roof flags and the highest floor stay on the body, where later steps and
 * the assertions read them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::PlatformerBody;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

// The order of the end points decides which way the wall faces: its normal is (d.Y, -d.X) for d =
// b - a. Left to right gives (0, -1), a floor facing up; from y 200 to y 0 gives (-1, 0), a wall
// facing left. Swapping the ends would turn the solid side round.
StaticWallCollider Wall(Vector2 a, Vector2 b, CollisionMask mask = CollisionMask::LEVEL_BLOCK)
{
    return StaticWallCollider(Segment(a, b), Vector2(), mask);
}

// A 10 × 20 box without margins, weightless and undamped, that steps from `from` with velocity v.
struct Walker {
    PhysicalPoint point;
    PlatformerBody body;
    std::vector<WallCollision> records, scratch;

    // The body keeps a pointer to the point beside it, so the point is declared first and a Walker
    // should not be copied. The size and the grounded counter are set before Prepare and Update
    // because the sensors are laid from them; the bounding box follows last, once the body has
    // moved.
    Walker(Vector2 from, Vector2 v, std::int32_t grounded = 0)
        : point(from, v, 1.0f, 1.0f, 0.0f), body(nullptr, &point)
    {
        body.SetWidth(10);
        body.SetHeight(20);
        body.isGrounded = grounded;
        body.Prepare();
        body.Update();
        body.ThreadUpdateAABB();
    }
    bool Collide(const std::vector<StaticWallCollider>& walls)
    {
        // The return value tells whether some contact corrected the body. Wall events would be
        // added to records, while scratch is working space for the call.
        return body.ComputeWallCollision(walls, records, scratch);
    }
};

TEST(PlatformerBody, DerivedSizesAndDefaults)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    PlatformerBody body(nullptr, &p);
    EXPECT_EQ(body.collisionTypeA, BodyType::PLATFORMER_BODY_A);
    EXPECT_EQ(body.floorCollisionDecay, 0.5f);
    EXPECT_EQ(body.platformCollision, CollisionMask::LEVEL_PLATFORM);
    EXPECT_TRUE(body.canExtendGroundedDetector);
    // Both start values lose to the first real contact: the lowest ceiling is the largest y found
    // and the highest floor the smallest.
    EXPECT_EQ(body._lowestCeiling, -INFINITY);
    EXPECT_EQ(body._highestFloor, INFINITY);
    body.SetWidth(6);
    body.SetHeight(8);
    // The collider radius is half the diagonal: sqrt(6 * 6 + 8 * 8) / 2 = 5.
    EXPECT_EQ(body.ColliderRadius(), 5.0f);
    EXPECT_EQ(body.HalfWidth(), 3.0f);
}

// The A sensors start on the old centre line and run sideways to the new left or right edge; the B
// sensors start at the old centre height and run to the new top or bottom. For leftTopA that is
// (100, 100 - 11) to (102 - 5, 103 - 11), and for leftTopB (100 - 4, 100) to (102 - 4, 103 - 10).
// Starting at the old position lets a sensor catch an edge crossed during the step.
TEST(PlatformerBody, SensorsRunFromTheOldCentreLineToTheNewOutline)
{
    struct Case {
        const char* name;
        std::int32_t grounded;
        bool extend;
        // Extra length in px at the lower end of the two bottom B sensors; it appears only when
        // the body is grounded and the extension is allowed.
        float ext;
    };
    for (const Case& c : {Case{"airborne", 0, true, 0}, Case{"grounded", 2, true, 8}, Case{"no extension", 2, false, 0}}) {
        SCOPED_TRACE(c.name);
        PhysicalPoint p(Vector2(100, 100), Vector2(2, 3), 1, 1, 0);
        PlatformerBody body(nullptr, &p);
        body.SetWidth(10);
        body.SetHeight(20);
        body.SetMargin({1, 2, 3, 4}); // half width margin 4, top margin 11, bottom margin 4
        body.isGrounded = c.grounded;
        body.canExtendGroundedDetector = c.extend;
        body.Prepare();
        body.Update(); // to (102, 103)
        EXPECT_EQ(Ends(body.leftTopA), Ends(Segment({100, 89}, {97, 92})));
        EXPECT_EQ(Ends(body.leftTopB), Ends(Segment({96, 100}, {98, 93})));
        EXPECT_EQ(Ends(body.rightTopA), Ends(Segment({100, 89}, {107, 92})));
        EXPECT_EQ(Ends(body.rightTopB), Ends(Segment({104, 100}, {106, 93})));
        EXPECT_EQ(Ends(body.leftBottomA), Ends(Segment({100, 104}, {97, 107})));
        EXPECT_EQ(Ends(body.leftBottomB), Ends(Segment({96, 100}, {98, 113 + c.ext})));
        EXPECT_EQ(Ends(body.rightBottomA), Ends(Segment({100, 104}, {107, 107})));
        EXPECT_EQ(Ends(body.rightBottomB), Ends(Segment({104, 100}, {106, 113 + c.ext})));
    }
}

TEST(PlatformerBody, GroundedCounterFollowsTheFloorForFourSteps)
{
    Walker box({100, 90}, {0, 6});
    ASSERT_TRUE(box.Collide({Wall({0, 104}, {200, 104})}));
    EXPECT_EQ(box.body.isGrounded, 4);
    // No collision runs in this loop, so each step takes one from the counter. The repeated 0
    // shows that it stops there instead of going negative.
    for (int expected : {3, 2, 1, 0, 0}) {
        box.body.Prepare();
        box.body.Update();
        EXPECT_EQ(box.body.isGrounded, expected);
    }
}

// The raise of 94 - 96 = -2 is shared between two contacts, so the box moves by -1 to 95 and still
// overlaps the floor by 1 px. The velocity is stopped at once, not halved.
TEST(PlatformerBody, LandingRaisesByHalfThePenetrationAndStopsTheFall)
{
    // From (100, 90) to (100, 96): the bottom is 2 px into the floor at 104, both floor sensors
    // meet it at the same height but only the first raises the highest floor.
    Walker box({100, 90}, {0, 6});
    ASSERT_TRUE(box.Collide({Wall({0, 104}, {200, 104})}));
    EXPECT_FLOAT_EQ(box.point._position.Y, 95);
    EXPECT_EQ(box.point._position.X, 100);
    EXPECT_EQ(box.point._velocity.Y, 0.0f);
    // This is the height of the box's centre when it rests on the floor, 104 - 10, not the height
    // of the floor itself.
    EXPECT_EQ(box.body._highestFloor, 94);
    EXPECT_EQ(box.body.FloorVelocity(), Vector2());
    EXPECT_TRUE(box.records.empty()); // a platformer raises no wall events
    EXPECT_FALSE(box.body.isWallOnLeft || box.body.isWallOnRight || box.body.isRoof);
}

// With y growing downwards, a slope of -0.5 rises to the right. Moving right, 2 is halved to 1 by
// the floor step and then scaled by 1 - 0.5 to 0.5. Moving left goes downhill, so -2 is only
// halved, to -1.
TEST(PlatformerBody, WalkingUpASlopeIsSlowedByItsSteepness)
{
    struct Case {
        float vx, expected;
    };
    for (const Case& c : {Case{2, 0.5f}, Case{-2, -1}}) {
        SCOPED_TRACE(c.vx);
        PhysicalPoint p(Vector2(100, 100), Vector2(c.vx, 0), 1, 1, 0);
        PlatformerBody body(nullptr, &p);
        body.SetWidth(10);
        body.SetHeight(20);
        body.isGrounded = 1;
        body._slope = -0.5f;
        body.Prepare();
        body.Update(); // floor step: halfway to the floor's zero velocity, then the slope step
        EXPECT_FLOAT_EQ(p._velocity.X, c.expected);
        EXPECT_EQ(body.savedVelocity, p._velocity);
        // A counter of 1 is still enough for the floor and slope steps, and the same Update then
        // brings it to 0.
        EXPECT_EQ(body.isGrounded, 0);
    }
}

// Update takes the centre to 103, so the right edge lies at 108, and a contact at x 106 needs a
// correction of 106 - 108 = -2. Both normals give that correction, but only the upright one also
// clears the horizontal velocity and sets the flag; on the slope the body keeps its speed of 3.
TEST(PlatformerBody, AWallStopsAndFlagsOnlyWhenSteep)
{
    struct Case {
        const char* name;
        Vector2 normal;
        bool stops;
    };
    for (const Case& c : {Case{"wall", {-1, 0}, true}, Case{"slope", {-0.6f, -0.8f}, false}}) {
        SCOPED_TRACE(c.name);
        PhysicalPoint p(Vector2(100, 100), Vector2(3, 0), 1, 1, 0);
        PlatformerBody body(nullptr, &p);
        body.SetWidth(10);
        body.SetHeight(20);
        body.Prepare();
        body.Update();
        // Gathers corrections and contact counts over several Process calls, so the second call
        // below would show up as a count of 2 if it were accepted.
        PlatformerBody::Contacts contacts;
        // The right side's outline is 2 px into the obstacle.
        body.ProcessHorizontalCollision(contacts, 1.0f, Vector2(106, 100), c.normal, Vector2());
        EXPECT_EQ(contacts.correction.X, -2.0f);
        EXPECT_EQ(contacts.horizontal, 1);
        EXPECT_EQ(body.isWallOnRight, c.stops);
        EXPECT_EQ(p._velocity.X, c.stops ? 0.0f : 3.0f);
        // An obstacle that does not face this side is ignored.
        body.ProcessHorizontalCollision(contacts, -1.0f, Vector2(94, 100), c.normal, Vector2());
        EXPECT_EQ(contacts.horizontal, 1);
    }
}

// The right edge reaches 106 + 5 = 111, 1 px past the wall at 110. That whole pixel is taken back,
// giving 105, unlike the landing, where only half of the penetration is removed.
TEST(PlatformerBody, RunningIntoAWallThroughTheSensors)
{
    Walker box({100, 100}, {6, 0});
    ASSERT_TRUE(box.Collide({Wall({110, 200}, {110, 0})})); // faces left
    EXPECT_FLOAT_EQ(box.point._position.X, 105);
    EXPECT_EQ(box.point._velocity.X, 0.0f);
    EXPECT_TRUE(box.body.isWallOnRight);
    EXPECT_FALSE(box.body.isWallOnLeft);
}

// Crushing needs two things at once: a gap shorter than the box, here 108 - 92 = 16 against 20,
// and surfaces closing in fast enough. A floor speed of -0.2 is enough and -0.1 is not. A gap of
// exactly 20 leaves room at any of the speeds tried, though the ceiling contact still sets isRoof.
TEST(PlatformerBody, CrushedBetweenARisingFloorAndACeiling)
{
    struct Case {
        const char* name;
        float ceilingY, floorY; // contact heights; the box is 20 high around y 100
        float ceilingSpeed, floorSpeed;
        bool crushed;
    };
    const Case cases[] = {
        {"floor rises fast", 92, 108, 0, -0.2f, true},
        {"floor rises slowly", 92, 108, 0, -0.1f, false},
        {"room to stand", 90, 110, 0, -0.2f, false},
        {"ceiling rising, floor still", 92, 108, -0.5f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicalPoint p(Vector2(100, 100), 1, 1, 0);
        PlatformerBody body(nullptr, &p);
        body.SetWidth(10);
        body.SetHeight(20);
        body.Prepare();
        body.isGrounded = 4;
        PlatformerBody::Contacts contacts;
        // The flag picks the ceiling (true) or the floor (false), and each normal points towards
        // the box. Both contacts go into the same record so that the floor and the ceiling are
        // weighed together.
        body.ProcessVerticalCollision(contacts, true, Vector2(100, c.ceilingY), Vector2(0, 1), Vector2(0, c.ceilingSpeed));
        body.ProcessVerticalCollision(contacts, false, Vector2(100, c.floorY), Vector2(0, -1), Vector2(0, c.floorSpeed));
        EXPECT_TRUE(body.isRoof);
        Vector2 correction, direction;
        ASSERT_TRUE(body.ComputeCollision(contacts, correction, direction));
        // Needs the direction that ComputeCollision has just written, so it has to come after it.
        body.DetectRoofAndFloorCrushed(direction);
        EXPECT_EQ(body.isCrushed, c.crushed);
    }
}

TEST(PlatformerBody, OneWayPlatformsOnlyMeetTheFloorSensors)
{
    // This mask equals the default of platformCollision, which is what makes the body treat the
    // wall as a one-way platform.
    const StaticWallCollider platform = Wall({0, 104}, {200, 104}, CollisionMask::LEVEL_PLATFORM);
    // Jumping up through it: the centre crosses the platform from below, nothing stops it.
    Walker rising({100, 110}, {0, -8});
    EXPECT_FALSE(rising.Collide({platform}));
    EXPECT_EQ(rising.point._position, Vector2(100, 102));
    EXPECT_EQ(rising.point._velocity, Vector2(0, -8));
    // Walking into it from the side at floor height: the wall sensors ignore it.
    Walker sideways({100, 100}, {6, 0});
    // The same geometry as the solid wall that stops a box running at it; only the mask differs,
    // so the mask alone decides that it is passed.
    const StaticWallCollider upright = Wall({110, 200}, {110, 0}, CollisionMask::LEVEL_PLATFORM);
    EXPECT_FALSE(sideways.Collide({upright}));
    EXPECT_FALSE(sideways.body.isWallOnRight);
    // Once the old centre is above it, the floor sensors land on it.
    Walker falling({100, 90}, {0, 6});
    EXPECT_TRUE(falling.Collide({platform}));
    EXPECT_FLOAT_EQ(falling.point._position.Y, 95);
    EXPECT_EQ(falling.body.isGrounded, 4);
}

TEST(PlatformerBody, StandsOnACircleThroughItsBoxForm)
{
    // A static circle whose box form (half side 8) has its top at y 112.
    PhysicalPoint cp(Vector2(100, 120), Vector2(0, -1), 1, 1, 0);
    SinglePointBody circle(nullptr, &cp, 8.0f, 1.0f, false, 1.0f);
    Walker box({100, 96}, {0, 8}); // to (100, 104): the bottom 2 px into the circle's box
    Vector2 out;
    // The corrected position comes back in out. The floor height for the centre is 112 - 10 = 102,
    // less 1 for the circle's upward velocity, so half of 101 - 104 is added to 104 and gives
    // 102.5.
    ASSERT_TRUE(box.body.ComputePlatformerDynamicCollision(circle, out));
    // Both floor sensors meet the top at 112; the floor moves with the circle's velocity (-1).
    EXPECT_FLOAT_EQ(out.Y, 104 + ((112 - 10 - 1) - 104) / 2.0f);
    EXPECT_EQ(box.body.FloorVelocity(), Vector2(0, -1));
    EXPECT_EQ(box.body.isGrounded, 4);
    EXPECT_EQ(cp._position, Vector2(100, 120)); // the circle is not changed

    Walker away({20, 20}, {0, 1});
    EXPECT_FALSE(away.body.ComputePlatformerDynamicCollision(circle, out));
}

// The guard sits on the point: PrepareForThreading on it is enough to make the contact getters,
// AddForce and Reset of the body throw. FloorVelocity stays readable in that state.
TEST(PlatformerBody, ContactStateIsGuarded)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    PlatformerBody body(nullptr, &p);
    p.PrepareForThreading();
    EXPECT_THROW((void)body.IsGrounded(), PhysicsError);
    EXPECT_THROW((void)body.IsRoof(), PhysicsError);
    EXPECT_THROW((void)body.IsWallOnLeft(), PhysicsError);
    EXPECT_THROW((void)body.IsWallOnRight(), PhysicsError);
    EXPECT_THROW((void)body.IsCrushed(), PhysicsError);
    EXPECT_THROW(body.AddForce({1, 0}), PhysicsError);
    EXPECT_THROW(body.Reset(), PhysicsError);
    EXPECT_NO_THROW((void)body.FloorVelocity());
}

TEST(PlatformerBody, BoxAndPointTests)
{
    PhysicalPoint p(Vector2(50, 50), 1, 1, 0);
    PlatformerBody body(nullptr, &p);
    body.SetWidth(6);
    body.SetHeight(8);
    body.Activate();
    // The bounds reach 7 px to each side of the centre and 4.5 px up and down. Being grounded adds
    // 4 px above and below and leaves the width alone.
    EXPECT_EQ(Corners(body.aabb), (Box{43, 45.5f, 57, 54.5f}));
    body.isGrounded = 1;
    body.UpdateAABB();
    EXPECT_EQ(Corners(body.aabb), (Box{43, 41.5f, 57, 58.5f}));
    EXPECT_TRUE(body.ContainsPoint(Vector2(54.9f, 50))); // a circle of the half diagonal, 5
    EXPECT_FALSE(body.ContainsPoint(Vector2(55, 50)));
    Vector2 point, normal;
    // The ray is tested against the box, not the circle used by ContainsPoint: it enters at 50 - 3
    // = 47, where the circle would have given 45.
    ASSERT_TRUE(body.Raycast(Segment({40, 50}, {60, 50}), RaycastMode::NORMAL, Vector2(1, 0), point, normal));
    EXPECT_EQ(point, Vector2(47, 50));
    EXPECT_EQ(normal, Vector2(-1, 0));
}

} // namespace
