/*
 * Checks how a pair of bodies, or a body and walls, is resolved once the routines are called
 * directly, without a physics world. Kit builds bodies on their own points and sets by hand the
 * state a running world would otherwise supply. A routine reads positions and velocities from the
 * bodies' centres, writes new velocities there, and adds position changes to separate output
 * vectors. The return value tells whether the bodies touch, which can be true although nothing is
 * moved. The tests go from the dispatch by kind to circles, boxes, segments and water.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "PhysicsTestSupport.h"
#include "physics/collision/CollisionRoutines.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"

using namespace PhysicsTesting;
using Zividuz::Physics::Bodies::PlatformerBody;
using Zividuz::Physics::Bodies::SegmentBody;
using Zividuz::Physics::Bodies::SinglePointBody;
using Zividuz::Physics::Bodies::WaterBody;
using Routines = Body::CollisionRoutines;

namespace {

// Compares per axis with an absolute tolerance, since normalising and the trigonometric push leave
// small rounding errors. The label names the table row that failed.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what = "")
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
}

// Bodies without a world, each on its own point.
struct Kit {
    // Declared before bodies so that the points outlive the bodies that refer to them. The
    // unique_ptr elements keep each address fixed while the vectors grow.
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<Body>> bodies;

    PhysicalPoint& Point(Vector2 at, Vector2 velocity, float mass)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, velocity, mass, 1.0f, 0.0f));
        return *points.back();
    }
    // Sets the dynamic state directly because no world is there to do it. A static body gets index
    // -1; for dynamic ones the index matters where two centres coincide, as it sets the direction
    // of the push. The reference is taken before the move and stays valid, since just the
    // ownership changes hands.
    template <class T>
    T& Keep(std::unique_ptr<T> body, bool dynamic, std::int32_t index)
    {
        T& b = *body;
        b.isDynamic = dynamic;
        b.dynamicIndex = dynamic ? index : -1;
        bodies.push_back(std::move(body));
        return b;
    }
    SinglePointBody& Circle(Vector2 at, float radius, Vector2 velocity = {}, bool dynamic = true, float mass = 1,
                            std::int32_t index = 0)
    {
        return Keep(std::make_unique<SinglePointBody>(nullptr, &Point(at, velocity, mass), radius, 1.0f, false, 1.0f),
                    dynamic, index);
    }
    // 8 × 6: a collider radius of exactly 5.
    PlatformerBody& Box(Vector2 at, Vector2 velocity = {}, bool dynamic = true, float mass = 1,
                        std::int32_t index = 0, float width = 8, float height = 6)
    {
        auto body = std::make_unique<PlatformerBody>(nullptr, &Point(at, velocity, mass));
        // The collider radius is half the diagonal: for 8 × 6 it is the root of 4² + 3², which is
        // 5.
        body->SetWidth(width);
        body->SetHeight(height);
        return Keep(std::move(body), dynamic, index);
    }
    // extent is half the length, so 10 gives a segment of 20 px centred on its point.
    // ComputeExtents must run before the segment is used, as it places the ends for the given
    // normal.
    SegmentBody& Line(Vector2 at, Vector2 normal, float extent, bool dynamic = false)
    {
        auto body = std::make_unique<SegmentBody>(nullptr, &Point(at, {}, 1), extent);
        body->ComputeExtents(normal);
        return Keep(std::move(body), dynamic, 0);
    }
    // The position is the centre of the water, so (0, 32) with 64 × 64 spans y = 0 to 64. The box
    // is updated by hand because no world step does it here.
    WaterBody& Water(Vector2 at, float width, float height, bool dynamic = false)
    {
        auto body = std::make_unique<WaterBody>(nullptr, &Point(at, {}, 1), width, height);
        body->ThreadUpdateAABB();
        return Keep(std::move(body), dynamic, 0);
    }
};

TEST(CollisionRoutines, DispatchOnTheOrderedPairOfKinds)
{
    enum Kind { PLATFORMER, CIRCLE, WATER, SEGMENT };
    // Water and segment are made dynamic here, so that no pair is turned away merely for having
    // two static bodies.
    auto make = [](Kit& kit, Kind kind, Vector2 at) -> Body& {
        switch (kind) {
        case PLATFORMER: return kit.Box(at);
        case CIRCLE: return kit.Circle(at, 4);
        case WATER: return kit.Water(at, 64, 64, true);
        default: return kit.Line(at, {1, 0}, 10, true);
        }
    };
    struct Case {
        Kind a, b;
        int code;
        bool touches;
    };
    // The code joins a low part from the first body (platformer 1, circle 2, water 3, segment 4)
    // with a high part from the second (16, 32, 48, 64). A circle followed by a platformer is 2 |
    // 16 = 18, the reverse order 1 | 32 = 33. The four pairs made of water and segments have no
    // contact, even though they overlap here.
    const Case cases[] = {
        {PLATFORMER, PLATFORMER, 17, true}, {CIRCLE, PLATFORMER, 18, true}, {WATER, PLATFORMER, 19, true},
        {SEGMENT, PLATFORMER, 20, true},    {PLATFORMER, CIRCLE, 33, true}, {CIRCLE, CIRCLE, 34, true},
        {WATER, CIRCLE, 35, true},          {SEGMENT, CIRCLE, 36, true},    {PLATFORMER, WATER, 49, true},
        {CIRCLE, WATER, 50, true},          {WATER, WATER, 51, false},      {SEGMENT, WATER, 52, false},
        {PLATFORMER, SEGMENT, 65, true},    {CIRCLE, SEGMENT, 66, true},    {WATER, SEGMENT, 67, false},
        {SEGMENT, SEGMENT, 68, false},
    };
    for (const Case& c : cases) {
        Kit kit;
        Body& a = make(kit, c.a, {0, 0});
        Body& b = make(kit, c.b, {3, 0});
        EXPECT_EQ(int(a.collisionTypeA) | int(b.collisionTypeB), c.code);
        // The outputs start as copies of the centres, because the routines add their moves to
        // them.
        Vector2 outA = a.center->_position, outB = b.center->_position;
        EXPECT_EQ(Routines::ProcessCollision(a, b, outA, outB), c.touches) << c.code;
    }
    // A body that is not the kind its code names, and the kind NONE, touch nothing.
    Kit kit;
    PhysicalPoint& p = kit.Point({0, 0}, {}, 1);
    ProbeBody probe(nullptr, &p);
    probe.isDynamic = true;
    Body& circle = kit.Circle({1, 0}, 4);
    Vector2 outA, outB;
    EXPECT_FALSE(Routines::ProcessCollision(probe, circle, outA, outB));
    EXPECT_FALSE(Routines::ProcessCollision(circle, probe, outA, outB));
    // The circle is passed second below, so its collisionTypeB is the part that counts. With NONE
    // there, the two overlapping circles no longer reach the circle routine.
    circle.collisionTypeB = BodyType::NONE;
    EXPECT_FALSE(Routines::ProcessCollision(kit.Circle({2, 0}, 4), circle, outA, outB));
}

TEST(CollisionRoutines, WallPassByKind)
{
    Kit kit;
    const std::vector<StaticWallCollider> floor{
        StaticWallCollider(Zividuz::Engine::Segment({-50, 10}, {50, 10}), Vector2(), CollisionMask::LEVEL_BLOCK)};
    std::vector<WallCollision> records, scratch;
    // The circle reaches down to y = 11, 1 px past the floor at 10, so a contact is certain.
    SinglePointBody& circle = kit.Circle({0, 7}, 4, {0, 1});
    circle.ThreadUpdateAABB();
    EXPECT_TRUE(Routines::ProcessWallCollision(circle, floor, records, scratch));
    EXPECT_EQ(records.size(), 1u);
    // Both the water and the segment overlap the floor as well, so they are turned away by their
    // kind and not by distance. The record count checked below must stay at the circle's one.
    WaterBody& water = kit.Water({0, 0}, 64, 64, true);
    SegmentBody& line = kit.Line({0, 10}, {0, -1}, 20, true);
    EXPECT_FALSE(Routines::ProcessWallCollision(water, floor, records, scratch));
    EXPECT_FALSE(Routines::ProcessWallCollision(line, floor, records, scratch));
    EXPECT_EQ(records.size(), 1u);
}

TEST(CollisionRoutines, CirclesOnOneCentreArePushedApartOnlyWithSponge)
{
    for (const float sponge : {0.0f, 1.0f}) {
        Kit kit;
        SinglePointBody& a = kit.Circle({5, 5}, 4, {}, true, 1, 1);
        SinglePointBody& b = kit.Circle({5, 5}, 4, {}, true, 1, 2);
        a.sponge = b.sponge = sponge;
        Vector2 outA(5, 5), outB(5, 5);
        EXPECT_TRUE(Routines::SphereCollision(a, b, outA, outB));
        // With coinciding centres there is no direction to separate along, so it is derived from
        // the dynamic indices: 2.1 × B's index + 13.1 × A's index, here 4.2 + 13.1 = 17.3 radians.
        // The push is a unit change of velocity, opposite for the two bodies, and the positions
        // stay. Using the indices makes the result repeatable.
        const float theta = 2.1f * 2 + 13.1f * 1;
        const Vector2 push = sponge > 0 ? Vector2(std::cos(theta), std::sin(theta)) : Vector2();
        ExpectNear(a.center->_velocity, push, "a");
        ExpectNear(b.center->_velocity, -push, "b");
        EXPECT_EQ(outA, Vector2(5, 5));
        EXPECT_EQ(outB, Vector2(5, 5));
    }
}

TEST(CollisionRoutines, TwoDynamicCircles)
{
    struct Case {
        const char* what;
        float mA, mB;
        Vector2 vA, vB;
        float restitution, sponge, repel;
        Vector2 newVA, newVB, moveA, moveB;
    };
    // A at (0, 0), B at (6, 0), radii 4: n = (1, 0), penetration 2.
    const Case cases[] = {
        // Equal masses: only the normal parts change, vA += s(eG − H); the repel share moves both.
        {"equal, approaching", 1, 1, {1, 0}, {-1, 0}, 0.5f, 1, 0.1f, {-0.5f, 0}, {0.5f, 0}, {-0.1f, 0}, {0.1f, 0}},
        {"equal, moving apart", 1, 1, {-1, 0}, {1, 0}, 0.5f, 1, 0.1f, {-1, 0}, {1, 0}, {-0.1f, 0}, {0.1f, 0}},
        {"equal, half sponge", 1, 1, {1, 0}, {-1, 0}, 0, 0.5f, 0, {0.5f, 0}, {-0.5f, 0}, {}, {}},
        // Masses 1 and 3: elastic exchange gives −1 and 1; without restitution both share 0.5.
        {"elastic", 1, 3, {2, 0}, {0, 0}, 1, 1, 0, {-1, 0}, {1, 0}, {}, {}},
        {"inelastic", 1, 3, {2, 0}, {0, 0}, 0, 1, 0, {0.5f, 0}, {0.5f, 0}, {}, {}},
        // The tangential relative motion goes: both keep the centre of mass's 0.25.
        {"tangential", 1, 3, {2, 1}, {0, 0}, 1, 1, 0, {-1, 0.25f}, {1, 0.25f}, {}, {}},
        {"repel by mass", 1, 3, {-1, 0}, {0, 0}, 1, 1, 1, {-1, 0}, {0, 0}, {-1.5f, 0}, {0.5f, 0}},
        {"no sponge", 1, 3, {2, 0}, {0, 0}, 1, 0, 1, {2, 0}, {0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        Kit kit;
        SinglePointBody& a = kit.Circle({0, 0}, 4, c.vA, true, c.mA);
        SinglePointBody& b = kit.Circle({6, 0}, 4, c.vB, true, c.mB);
        a.restitution = b.restitution = c.restitution;
        a.sponge = b.sponge = c.sponge;
        a.repel = b.repel = c.repel;
        b.restitution += 1; // the smaller of the two counts
        b.sponge += 1;
        b.repel += 1;
        // The outputs deliberately differ from the centres at (0, 0) and (6, 0). This shows that
        // contact is computed from the centres and that the moves are added to whatever the
        // outputs hold.
        Vector2 outA(10, 10), outB(20, 20);
        EXPECT_TRUE(Routines::SphereCollision(a, b, outA, outB)) << c.what;
        ExpectNear(a.center->_velocity, c.newVA, c.what);
        ExpectNear(b.center->_velocity, c.newVB, c.what);
        ExpectNear(outA - Vector2(10, 10), c.moveA, c.what);
        ExpectNear(outB - Vector2(20, 20), c.moveB, c.what);
    }
}

TEST(CollisionRoutines, CircleAgainstAStaticCircle)
{
    // A dynamic circle at (0, 0) moving at 2 into a static one at (6, 0): penetration 2,
    // restitution 0.5: J = 1.5 × sponge × 2.
    for (const float sponge : {1.0f, 0.0f}) {
        Kit kit;
        SinglePointBody& a = kit.Circle({0, 0}, 4, {2, 0});
        // The wall moves along its own surface at 3. That motion must neither carry over to the
        // circle nor be changed by the contact.
        SinglePointBody& wall = kit.Circle({6, 0}, 4, {0, 3}, false);
        wall.sponge = sponge;
        Vector2 outA(0, 0), outB(6, 0);
        EXPECT_TRUE(Routines::SphereCollision(a, wall, outA, outB));
        // With sponge 1 the output moves by the penetration plus J, 2 + 3 = 5, and the velocity
        // drops by J from 2 to -1. With sponge 0 both stay, although the routine still returns
        // true.
        ExpectNear(outA, Vector2(-5 * sponge, 0));
        ExpectNear(a.center->_velocity, Vector2(2 - 3 * sponge, 0));
        EXPECT_EQ(outB, Vector2(6, 0));
        EXPECT_EQ(wall.center->_velocity, Vector2(0, 3));
    }
    // The same with the static one first.
    Kit kit;
    SinglePointBody& wall = kit.Circle({0, 0}, 4, {}, false);
    SinglePointBody& b = kit.Circle({6, 0}, 4, {-2, 0});
    Vector2 outA(0, 0), outB(6, 0);
    EXPECT_TRUE(Routines::SphereCollision(wall, b, outA, outB));
    // The mirror image of the case above: from 6 the circle is moved by 2 + 3 to 11, and its
    // velocity goes from -2 to 1.
    ExpectNear(outB, Vector2(11, 0));
    ExpectNear(b.center->_velocity, Vector2(1, 0));
    EXPECT_EQ(outA, Vector2(0, 0));
}

TEST(CollisionRoutines, CirclesThatDoNotTouch)
{
    Kit kit;
    SinglePointBody& a = kit.Circle({0, 0}, 4, {1, 0});
    SinglePointBody& apart = kit.Circle({8, 0}, 4, {-1, 0}); // borders touching is no contact
    SinglePointBody& still = kit.Circle({6, 0}, 4, {}, false);
    // Two overlapping circles without mass have a total mass of zero, which leaves nothing to
    // share an impulse by, so the pair counts as no contact.
    SinglePointBody& weightless = kit.Circle({6, 0}, 4, {}, true, 0);
    SinglePointBody& weightlessToo = kit.Circle({0, 0}, 4, {}, true, 0);
    Vector2 outA, outB;
    EXPECT_FALSE(Routines::SphereCollision(a, apart, outA, outB));
    // Made static just here, since the check against the distant circle above needs a dynamic one.
    // Two static bodies overlapping by 2 px are not a contact.
    a.isDynamic = false;
    EXPECT_FALSE(Routines::SphereCollision(a, still, outA, outB));
    EXPECT_FALSE(Routines::SphereCollision(weightlessToo, weightless, outA, outB));
    EXPECT_EQ(apart.center->_velocity, Vector2(-1, 0));
}

TEST(CollisionRoutines, BoxesCollideAsCircles)
{
    struct Case {
        const char* what;
        bool dynA, dynB;
        float mB;
        Vector2 vA, vB;
        Vector2 newVA, newVB, moveA, moveB;
    };
    // Boxes 8 × 6 (collider radius 5) at (0, 0) and (7, 0): n = (1, 0), penetration 3.
    const Case cases[] = {
        {"equal masses", true, true, 1, {1, 1}, {-1, 0}, {0, 1}, {0, 0}, {-1.5f, 0}, {1.5f, 0}},
        {"equal, moving apart", true, true, 1, {-1, 0}, {1, 0}, {-1, 0}, {1, 0}, {-1.5f, 0}, {1.5f, 0}},
        {"masses 1 and 3", true, true, 3, {2, 0}, {0, 0}, {0.5f, 0}, {0.5f, 0}, {-2.25f, 0}, {0.75f, 0}},
        {"only A", true, false, 1, {2, 1}, {5, 5}, {0, 1}, {5, 5}, {-5, 0}, {}},
        {"only B", false, true, 1, {5, 5}, {-2, 1}, {5, 5}, {0, 1}, {}, {5, 0}},
    };
    for (const Case& c : cases) {
        Kit kit;
        PlatformerBody& a = kit.Box({0, 0}, c.vA, c.dynA, 1);
        PlatformerBody& b = kit.Box({7, 0}, c.vB, c.dynB, c.mB);
        Vector2 outA, outB;
        EXPECT_TRUE(Routines::PlatformerCollision(a, b, outA, outB)) << c.what;
        ExpectNear(a.center->_velocity, c.newVA, c.what);
        ExpectNear(b.center->_velocity, c.newVB, c.what);
        ExpectNear(outA, c.moveA, c.what);
        ExpectNear(outB, c.moveB, c.what);
    }
}

TEST(CollisionRoutines, BoxGhostsCentresAndMisses)
{
    Kit kit;
    // The indices 3 and 5 set the angle of the push tested further down.
    PlatformerBody& a = kit.Box({0, 0}, {1, 0}, true, 1, 3);
    PlatformerBody& b = kit.Box({7, 0}, {-1, 0}, true, 1, 5);
    a.collisionFlags = CollisionMask::CHARACTER;
    b.collisionFlags = CollisionMask::RAGDOLL;
    a.ghostCollision = CollisionMask::RAGDOLL;
    Vector2 outA, outB;
    // A ghost only when each body's categories meet the other's ghost mask.
    EXPECT_TRUE(Routines::PlatformerCollision(a, b, outA, outB));
    EXPECT_EQ(a.center->_velocity, Vector2(0, 0));
    b.ghostCollision = CollisionMask::CHARACTER;
    // A's speed and output are reset, so that an unwanted response would show. With both ghost
    // masks matching, the contact is reported but has no effect.
    a.center->_velocity = Vector2(1, 0);
    outA = Vector2();
    EXPECT_TRUE(Routines::PlatformerCollision(a, b, outA, outB));
    EXPECT_EQ(a.center->_velocity, Vector2(1, 0));
    EXPECT_EQ(outA, Vector2());
    // On one centre: the push of the circles, without a sponge test.
    b.ghostCollision = CollisionMask::NONE;
    b.center->_position = a.center->_position;
    b.center->_velocity = Vector2(-1, 0);
    EXPECT_TRUE(Routines::PlatformerCollision(a, b, outA, outB));
    const float theta = 2.1f * 5 + 13.1f * 3;
    ExpectNear(a.center->_velocity, Vector2(1 + std::cos(theta), std::sin(theta)));
    ExpectNear(b.center->_velocity, Vector2(-1 - std::cos(theta), -std::sin(theta)));
    // The distance of 10 equals the sum of the two radii of 5, and touching borders are no
    // contact.
    b.center->_position = Vector2(10, 0);
    EXPECT_FALSE(Routines::PlatformerCollision(a, b, outA, outB));
    // Moved back into overlap, so the refusal that follows comes from both boxes being static.
    b.center->_position = Vector2(7, 0);
    a.isDynamic = b.isDynamic = false;
    EXPECT_FALSE(Routines::PlatformerCollision(a, b, outA, outB));
}

TEST(CollisionRoutines, SegmentContacts)
{
    // A one-sided segment through (0, 0) facing up (normal (0, −1)), 20 px long.
    struct Case {
        const char* what;
        Vector2 at, velocity;
        bool doubleSided;
        bool touches;
        Vector2 move, newVelocity;
    };
    // Worked for a circle of radius 4 at y = 3: a one-sided segment pushes it through to its
    // front, 3 + 4 = 7 px up, while a two-sided one pushes it out on the side where it is, 4 - 3 =
    // 1 px down. Past an end and behind the face, the one-sided segment reports contact without a
    // response. At y = -4 the distance equals the radius and there is no contact.
    const Case cases[] = {
        // Coming down at 2 with restitution 0.2: pushed to the face, J = 2 × 1.2.
        {"from the front", {0, -3}, {0, 2}, false, true, {0, -1 - 2.4f}, {0, -0.4f}},
        {"from behind, one-sided", {0, 3}, {0, 0}, false, true, {0, -7}, {0, 0}},
        {"from behind, two-sided", {0, 3}, {0, 0}, true, true, {0, 1}, {0, 0}},
        {"beyond an end, behind", {12, 1}, {0, -1}, false, true, {}, {0, -1}},
        {"out of reach", {0, -4}, {0, 2}, false, false, {}, {0, 2}},
    };
    for (const Case& c : cases) {
        Kit kit;
        SegmentBody& line = kit.Line({0, 0}, {0, -1}, 10);
        line.isDoubleSided = c.doubleSided;
        SinglePointBody& circle = kit.Circle(c.at, 4, c.velocity);
        circle.restitution = 0.2f;
        Vector2 out = c.at;
        EXPECT_EQ(Routines::SegmentSphereCollision(line, circle, out), c.touches) << c.what;
        ExpectNear(out - c.at, c.move, c.what);
        ExpectNear(circle.center->_velocity, c.newVelocity, c.what);
        // The segment must stay where it is: the response goes entirely to the circle.
        EXPECT_EQ(line.center->_position, Vector2()) << c.what;
    }
    // A platformer counts as restitution 0.5; static bodies and a segment without sponge only touch.
    Kit kit;
    SegmentBody& line = kit.Line({0, 0}, {0, -1}, 10);
    // The radius of 5 at a distance of 4 gives a penetration of 1. With restitution 0.5 the
    // impulse is 2 × 1.5 = 3, so the box ends at -4 - 1 - 3 = -8 with a velocity of 2 - 3 = -1.
    PlatformerBody& box = kit.Box({0, -4}, {0, 2});
    Vector2 out(0, -4);
    EXPECT_TRUE(Routines::ProcessCollision(line, box, line.center->_position, out));
    ExpectNear(out, Vector2(0, -5 - 3));
    ExpectNear(box.center->_velocity, Vector2(0, -1));
    // The static circle comes first in the call and the segment second, the reverse of the box
    // above, so both orders of the pair are covered.
    SinglePointBody& still = kit.Circle({0, -3}, 4, {0, 2}, false);
    out = Vector2(0, -3);
    EXPECT_TRUE(Routines::ProcessCollision(still, line, out, line.center->_position));
    // Set after the static case, so that each of the two reasons for not responding is tested on
    // its own. The moving circle overlaps by 1 px and still keeps its position and velocity.
    line.sponge = 0;
    SinglePointBody& moving = kit.Circle({0, -3}, 4, {0, 2});
    EXPECT_TRUE(Routines::ProcessCollision(moving, line, out, line.center->_position));
    EXPECT_EQ(out, Vector2(0, -3));
    EXPECT_EQ(still.center->_velocity, Vector2(0, 2));
    EXPECT_EQ(moving.center->_velocity, Vector2(0, 2));
}

TEST(CollisionRoutines, FluidBuoyancyDragAndSplash)
{
    // Water from (−32, 0) to (32, 64); a circle of radius 4 fully under: 8 × 8 px, area 0.25.
    struct Case {
        const char* what;
        Vector2 at, velocity;
        float mass, buoyancyCoef;
        bool reports;
        Vector2 newVelocity;
        float depth;
        bool splashes;
    };
    // Areas count in units of 16 × 16 px, so 8 × 8 px is 64 / 256 = 0.25. The drag of 1.125 is
    // scaled by 0.05, which takes 0.05625 off the sinking speed of 3.
    const Case cases[] = {
        {"resting", {0, 8}, {0, 0}, 2, 1, true, {0, 0}, 8, true},
        {"double buoyancy", {0, 8}, {0, 0}, 2, 2, true, {0, 0}, 8, true},
        // speed 3: drag = min(3, 0.5 × 9 × 0.25 / 1) = 1.125, times −0.05 along the motion.
        {"sinking", {0, 8}, {0, 3}, 1, 1, true, {0, 3 - 0.05625f}, 8, true},
        {"deep, no events", {0, 40}, {0, 0}, 1, 1, false, {0, 0}, 40, false},
    };
    for (const Case& c : cases) {
        Kit kit;
        WaterBody& water = kit.Water({0, 32}, 64, 64);
        // The return value follows this flag: water that does not report events still applies
        // buoyancy and records the depth, but the call returns false.
        water.reportCollisionEvents = c.reports;
        SinglePointBody& circle = kit.Circle(c.at, 4, c.velocity, true, c.mass);
        circle._buoyancyCoef = c.buoyancyCoef;
        Vector2 out = c.at;
        EXPECT_EQ(Routines::ProcessCollision(circle, water, out, water.center->_position), c.reports) << c.what;
        // Buoyancy is a force directed up that depends on area and coefficient but not on mass:
        // for a coefficient of 1 it is 0.8 × 0.25 × 0.08 = 0.016. The wave force added in the next
        // check does grow with mass.
        const Vector2 buoyancy(0, -0.8f * 0.25f * 0.08f * c.buoyancyCoef);
        ExpectNear(circle.center->_force, buoyancy + water.GetWave(c.at) * c.mass * 0.02f, c.what);
        ExpectNear(circle.center->_velocity, c.newVelocity, c.what);
        // Depth is the distance from the surface at y = 0 down to the body's centre, so it equals
        // the y of the test position.
        EXPECT_EQ(circle._fluidSubmergence.depth, c.depth) << c.what;
        EXPECT_EQ(circle._fluidSubmergence.fluidType, FluidType::WATER) << c.what;
        // A splash shows as at least one wave point away from zero. It needs vertical motion, so a
        // body at rest in the water leaves the surface flat.
        const bool splashed = std::any_of(water.wavePoints.begin(), water.wavePoints.end(), [](float h) { return h != 0; });
        EXPECT_EQ(splashed, c.splashes && c.velocity.Y != 0) << c.what;
        EXPECT_EQ(out, c.at) << c.what;
    }
    // A platformer's box is its width × height; the deepest submergence of the step is kept.
    Kit kit;
    WaterBody& water = kit.Water({0, 32}, 64, 64);
    PlatformerBody& box = kit.Box({0, 40}, {}, true, 1, 0, 16, 32); // 16 × 32 under water: area 2
    // Deeper than the 40 this contact would give, so the stored 50 has to survive. Overwriting it
    // would let the last fluid touched win over the deepest one.
    box._fluidSubmergence.depth = 50;
    Vector2 out(0, 40);
    // The water comes first here, unlike in the table above, so the swimmer has to be recognised
    // in either position.
    EXPECT_TRUE(Routines::ProcessCollision(water, box, water.center->_position, out));
    ExpectNear(box.center->_force, Vector2(0, -0.8f * 2 * 0.08f) + water.GetWave(out) * 0.02f);
    EXPECT_EQ(box._fluidSubmergence.depth, 50);
}

TEST(CollisionRoutines, StaticSwimmerIsLeftAlone)
{
    Kit kit;
    // The water is dynamic and the swimmer static, so the pair is processed and contact reported,
    // but no force, drag or submergence reaches the swimmer.
    WaterBody& water = kit.Water({0, 32}, 64, 64, true);
    SinglePointBody& circle = kit.Circle({0, 8}, 4, {0, 3}, false);
    Vector2 out(0, 8);
    EXPECT_TRUE(Routines::ProcessCollision(water, circle, water.center->_position, out));
    EXPECT_EQ(circle.center->_force, Vector2());
    EXPECT_EQ(circle.center->_velocity, Vector2(0, 3));
    // The depth still has its initial -1, which differs from the 0 of a centre exactly at the
    // surface.
    EXPECT_EQ(circle._fluidSubmergence.depth, -1);
}

} // namespace
