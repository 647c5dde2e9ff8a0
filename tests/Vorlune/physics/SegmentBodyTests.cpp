/*
 * Checks a line-shaped body that sits on a physical point: how its normal decides the end points
 * and the box, how moving sets the velocity, and when rays and forces act on it. The bodies are
 * built without a physics system and driven by direct calls, so no world step or collision pass
 * takes part.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "physics/bodies/SegmentBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::SegmentBody;

namespace {

TEST(SegmentBody, APointUntilARotationIsSet)
{
    PhysicalPoint p(Vector2(50, 50), 1, 1, 0);
    SegmentBody body(nullptr, &p, 10.0f);
    EXPECT_EQ(body.collisionTypeA, BodyType::SEGMENT_BODY_A);
    EXPECT_EQ(body.normal, Vector2(1, 0));
    EXPECT_EQ(body.sponge, 1.0f);
    EXPECT_FALSE(body.isDoubleSided);
    // The normal is already (1, 0) here, but the extent stays zero until a rotation is applied, so
    // both boxes below are only margins around the centre.
    EXPECT_EQ(body.extent2D, Vector2());
    body.Activate();
    EXPECT_EQ(Corners(body.aabb), (Box{48, 48, 52, 52})); // 4 px wide on the main thread
    body.ThreadUpdateAABB();
    EXPECT_EQ(Corners(body.aabb), (Box{46, 48, 54, 52}));

    body.SetRotation(Vector2(0, -1));
    // The half extent is the normal turned a quarter and scaled by the length argument: (x, y)
    // gives (-y, x) × 10. The ends are the centre plus and minus it, x 60 and 40, and the box adds
    // 2 px on every side.
    EXPECT_EQ(body.extent2D, Vector2(10, 0)); // a horizontal line whose normal points up
    EXPECT_EQ(Ends(body.InterpolateSegment(1.0f)), Ends(Segment({60, 50}, {40, 50})));
    EXPECT_EQ(Corners(body.aabb), (Box{38, 48, 62, 52}));
}

TEST(SegmentBody, MovingWithANormalTurnsFirst)
{
    PhysicalPoint p(Vector2(0, 0), 1, 1, 0);
    SegmentBody body(nullptr, &p, 5.0f);
    body.TeleportTo(Vector2(10, 10), Vector2(1, 0));
    EXPECT_EQ(body.extent2D, Vector2(0, 5));
    EXPECT_EQ(Corners(body.aabb), (Box{8, 3, 12, 17}));
    body.MoveTo(Vector2(12, 10), Vector2(0, 1));
    EXPECT_EQ(body.extent2D, Vector2(-5, 0));
    // MoveTo leaves the way to the target as velocity, 12 - 10 = 2 along x.
    EXPECT_EQ(p._velocity, Vector2(2, 0));
}

TEST(SegmentBody, RaysHitASingleSidedLineFromItsFaceOnly)
{
    PhysicalPoint p(Vector2(50, 50), 1, 1, 0);
    SegmentBody body(nullptr, &p, 10.0f);
    body.ComputeExtents(Vector2(0, -1)); // faces up
    Vector2 point, normal;
    EXPECT_TRUE(body.Raycast(Segment({50, 30}, {50, 70}), point, normal));
    EXPECT_EQ(point, Vector2(50, 50));
    EXPECT_EQ(normal, Vector2(0, -1));
    // This ray travels in the direction of the normal, so it meets the back of the line.
    EXPECT_FALSE(body.Raycast(Segment({50, 70}, {50, 30}), point, normal));

    body.isDoubleSided = true;
    ASSERT_TRUE(body.Raycast(Segment({50, 70}, {50, 30}), RaycastMode::NORMAL, Vector2(), point, normal));
    EXPECT_EQ(normal, Vector2(0, 1)); // turned towards the ray
    ASSERT_TRUE(body.RaycastBox(Segment({50, 30}, {50, 70}), RaycastMode::NORMAL, Vector2(), point, normal));
    EXPECT_EQ(normal, Vector2(0, -1));
    // Parallel to the line: it collapses to its centre and is not hit.
    EXPECT_FALSE(body.Raycast(Segment({30, 50}, {70, 50}), point, normal));
}

TEST(SegmentBody, ForcesOnlyWhileDynamicAndNoShape)
{
    PhysicalPoint p(Vector2(50, 50), 1, 1, 0);
    SegmentBody body(nullptr, &p, 10.0f);
    body.AddForce(Vector2(1, 0));
    // On a static body the force is dropped silently.
    EXPECT_EQ(p._force, Vector2());
    body.isDynamic = true;
    body.AddForce(Vector2(1, 0));
    EXPECT_EQ(p._force, Vector2(1, 0));
    EXPECT_FALSE(body.ContainsPoint(Vector2(50, 50)));
}

} // namespace
