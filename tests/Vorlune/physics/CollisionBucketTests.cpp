/*
 * Checks the geometry stored in buckets and static walls, and how corners are derived from pairs
 * of walls. DetectEdge judges one pair, CheckEdgesSelf runs over a bucket's own walls and
 * CheckEdges pairs them with a neighbour's. These passes share a CornerSet, which keeps a corner
 * from being recorded again when another bucket or the reverse order meets it. The bucket that
 * finds a corner first therefore owns it, and the order of the passes decides where it ends up.
 * Smaller tests cover list capacity, debug drawing and the empty span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/collision/StaticWallCollider.h"
#include "engine/math/VorluneVector2Extensions.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// The order of the ends matters: the normal is the direction (x, y) turned to (y, -x), so swapping
// a and b makes the wall face the other way.
StaticWallCollider Wall(Vector2 a, Vector2 b, CollisionMask mask = CollisionMask::LEVEL_BLOCK)
{
    return StaticWallCollider(Segment(a, b), Vector2(), mask);
}

TEST(CollisionBucket, BordersFromColumnAndRow)
{
    // Buckets are 32 px wide and high: column 3 starts at 96 and row 2 at 64. The two indices are
    // kept as passed in.
    CollisionBucket b(3, 2, 23, 70);
    EXPECT_EQ(b.x, 3);
    EXPECT_EQ(b.y, 2);
    EXPECT_EQ(b.index, 23);
    EXPECT_EQ(b.tile00Index, 70);
    EXPECT_EQ(b.left, 96);
    EXPECT_EQ(b.top, 64);
    EXPECT_EQ(b.right, 128);
    EXPECT_EQ(b.bottom, 96);
}

TEST(StaticWallCollider, FacesUpWhenRunningLeftToRight)
{
    const StaticWallCollider w = Wall({0, 0}, {16, 0});
    EXPECT_EQ(w.Normal(), Vector2(0, -1));
    // The box is widened by 0.01 on each side, so a wall parallel to an axis still has a box with
    // some area.
    EXPECT_FLOAT_EQ(w.aabb.minX, -0.01f);
    EXPECT_FLOAT_EQ(w.aabb.minY, -0.01f);
    EXPECT_FLOAT_EQ(w.aabb.maxX, 16.01f);
    EXPECT_FLOAT_EQ(w.aabb.maxY, 0.01f);
    // The slopes are the reciprocals of the wall's extent per axis: 1 / 16 = 0.0625 along x, and
    // infinity along y where the extent is zero.
    EXPECT_EQ(w.Slopes().X, 0.0625f);
    EXPECT_EQ(w.Slopes().Y, inf);
}

TEST(StaticWallCollider, OffsetMovesBothEnds)
{
    const StaticWallCollider w(Segment({0, 0}, {0, 16}), Vector2(32, 48), CollisionMask::LEVEL_BLOCK);
    EXPECT_EQ(w.Start(), Vector2(32, 48));
    EXPECT_EQ(w.End(), Vector2(32, 64));
    EXPECT_EQ(w.Normal(), Vector2(1, 0));
    EXPECT_FLOAT_EQ(w.aabb.minY, 47.99f);
}

TEST(StaticWallCollider, MovingAnEndTurnsTheNormalOnly)
{
    StaticWallCollider w = Wall({0, 0}, {16, 0});
    const auto box = w.aabb;
    // Just the normal follows the new end. The box and the slopes keep their values from
    // construction; recomputed, the x slope would be infinite for this vertical wall.
    w.SetEnd(Vector2(0, 16));
    EXPECT_EQ(w.Normal(), Vector2(1, 0));
    EXPECT_EQ(w.aabb.maxX, box.maxX);
    EXPECT_EQ(w.Slopes().X, 0.0625f);
}

TEST(StaticWallCollider, EqualityIgnoresBoxAndSlopes)
{
    StaticWallCollider a = Wall({0, 0}, {16, 0});
    StaticWallCollider b = a;
    // The box and the slopes are derived data, so changing them leaves two walls equal, while a
    // different mask makes them differ.
    b.aabb.maxX = 99;
    b.slopes = Vector2(1, 1);
    EXPECT_TRUE(a == b);
    b.mask = CollisionMask::LEVEL_PLATFORM;
    EXPECT_FALSE(a == b);
}

// Two walls of a solid block's top-right corner: top (running right) and right side (down).
TEST(CollisionBucket, ConvexCornerOnceWithItsOutwardNormal)
{
    CollisionBucket bucket(0, 0, 0, 0);
    CollisionBucket::CornerSet found;
    // The fractional ends show that a corner is stored cut down to whole pixels: (32.4, 16.7)
    // becomes (32, 16), where rounding would give 17.
    const StaticWallCollider top = Wall({0.4f, 0.7f}, {32.4f, 16.7f});
    const StaticWallCollider side = Wall({32.4f, 16.7f}, {32.4f, 48.7f});
    bucket.DetectEdge(found, top, side);
    ASSERT_EQ(bucket.edges.size(), 1u);
    const CollisionBucket::Edge& e = bucket.edges[0];
    EXPECT_EQ(e.leftSidePosition, Vector2(32, 16));
    EXPECT_EQ(e.rightSidePosition, Vector2(32, 16));
    EXPECT_EQ(e.normalizedPosition, Vector2());
    EXPECT_EQ(e.sortKey, 0.0f);
    EXPECT_TRUE(e.isConvex);
    // The directions are added at full length, so the longer wall weighs more: (32, 16) + (0, 32)
    // = (32, 48), normalised to about (0.55, 0.83). Turned, this gives (0.83, -0.55), pointing up
    // and to the right, out of the block.
    const Vector2 n = Zividuz::Engine::VorluneVector2Extensions::SafeNormalize(
        (top.End() - top.Start()) + (side.End() - side.Start()));
    EXPECT_EQ(e.normal, Vector2(n.Y, -n.X));

    // The same corner seen again, from a neighbouring bucket, is not recorded twice.
    CollisionBucket neighbour(1, 0, 1, 2);
    neighbour.DetectEdge(found, side, top);
    neighbour.DetectEdge(found, top, side);
    EXPECT_TRUE(neighbour.edges.empty());

    // Ends less than 0.1 apart on both axes still join.
    CollisionBucket near(0, 0, 0, 0);
    // A fresh set is needed because the first one already holds the corner at (32, 16) and would
    // suppress this one.
    CollisionBucket::CornerSet nearFound;
    near.DetectEdge(nearFound, top, Wall({32.45f, 16.75f}, {32.45f, 48.7f}));
    ASSERT_EQ(near.edges.size(), 1u);
    EXPECT_EQ(near.edges[0].leftSidePosition, Vector2(32, 16));
}

TEST(CollisionBucket, InsideCornerIsConcave)
{
    CollisionBucket bucket(0, 0, 0, 0);
    // The directions (16, 0) and (0, -16) add up to (16, -16), so the turned normal points up and
    // to the left, into the open space between floor and wall.
    CollisionBucket::CornerSet found;
    // A floor running right, then a wall rising from its end with its solid side to the right.
    bucket.DetectEdge(found, Wall({0, 16}, {16, 16}), Wall({16, 16}, {16, 0}));
    ASSERT_EQ(bucket.edges.size(), 1u);
    EXPECT_FALSE(bucket.edges[0].isConvex);
    EXPECT_FLOAT_EQ(bucket.edges[0].normal.X, -std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(bucket.edges[0].normal.Y, -std::sqrt(0.5f));
}

TEST(CollisionBucket, NoCornerWhereWallsDoNotTrulyMeet)
{
    struct Case {
        const char* name;
        StaticWallCollider a, b;
    };
    // The gap must be below 0.1, so exactly 0.1 does not join, and collinear walls form no corner
    // even where they touch. A platform rules the pair out in either position.
    const Case cases[] = {
        {"straight continuation", Wall({0, 0}, {16, 0}), Wall({16, 0}, {32, 0})},
        {"ends 0.1 apart", Wall({0, 0}, {16, 0}), Wall({16.1f, 0}, {16.1f, 16})},
        {"not joined", Wall({0, 0}, {16, 0}), Wall({0, 5}, {0, 16})},
        {"platform", Wall({0, 0}, {16, 0}, CollisionMask::LEVEL_PLATFORM), Wall({16, 0}, {16, 16})},
        {"platform second", Wall({0, 0}, {16, 0}), Wall({16, 0}, {16, 16}, CollisionMask::LEVEL_PLATFORM)},
        {"pipe", Wall({0, 0}, {16, 0}, CollisionMask::PIPE_BLOCK), Wall({16, 0}, {16, 16})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionBucket bucket(0, 0, 0, 0);
        CollisionBucket::CornerSet found;
        bucket.DetectEdge(found, c.a, c.b);
        EXPECT_TRUE(bucket.edges.empty());
        // A rejected pair must not enter the set either, or it would hide a true corner found
        // later at the same place.
        EXPECT_TRUE(found.empty());
    }
}

TEST(CollisionBucket, WaterBlocksMakeCorners)
{
    CollisionBucket bucket(0, 0, 0, 0);
    CollisionBucket::CornerSet found;
    bucket.DetectEdge(found, Wall({0, 0}, {16, 0}, CollisionMask::WATER_BLOCK), Wall({16, 0}, {16, 16}));
    EXPECT_EQ(bucket.edges.size(), 1u);
}

TEST(CollisionBucket, EdgePassesOverOwnAndNeighbouringWalls)
{
    TestGrid grid(2, 1);
    // Two solid tiles side by side across the bucket border share two corners.
    grid.SetSolidTile(1, 0, CollisionMask::LEVEL_BLOCK);
    grid.SetSolidTile(2, 0, CollisionMask::LEVEL_BLOCK);
    CollisionBucket& left = *grid.GetBucket(0, 0);
    CollisionBucket& right = *grid.GetBucket(1, 0);
    CollisionBucket::CornerSet found;
    // Tiles are 16 px wide, so the left one covers x = 16..32 and the right one 32..48. Passing
    // over the left bucket first gives it the two shared corners.
    left.CheckEdgesSelf(found);
    EXPECT_EQ(left.edges.size(), 4u);
    right.CheckEdgesSelf(found);
    EXPECT_EQ(right.edges.size(), 2u); // (32, 0) and (32, 16) belong to the left bucket already
    left.CheckEdges(found, &right);
    // A null neighbour is accepted and adds nothing, so a caller at the rim of the grid can pass
    // on a missing bucket.
    left.CheckEdges(found, nullptr);
    EXPECT_EQ(left.edges.size(), 4u);
    EXPECT_EQ(found.size(), 6u);
}

TEST(CollisionBucket, CornerAcrossTheBucketBorderGoesToTheCheckingBucket)
{
    CollisionBucket left(0, 0, 0, 0), right(1, 0, 1, 2);
    // Each bucket holds a single wall, so the passes over their own walls find no pair; the corner
    // at (32, 16) shows up once the two lists are compared.
    left.staticWalls.push_back(Wall({16, 16}, {32, 16}));
    right.staticWalls.push_back(Wall({32, 16}, {32, 32}));
    CollisionBucket::CornerSet found;
    left.CheckEdgesSelf(found);
    right.CheckEdgesSelf(found);
    EXPECT_TRUE(left.edges.empty());
    left.CheckEdges(found, &right);
    ASSERT_EQ(left.edges.size(), 1u);
    EXPECT_EQ(left.edges[0].leftSidePosition, Vector2(32, 16));
    // The reverse check meets the same corner, but the shared set already has it.
    right.CheckEdges(found, &left);
    EXPECT_TRUE(right.edges.empty());
}

TEST(CollisionBucket, EnsureCapacityKeepsTheList)
{
    CollisionBucket b(0, 0, 0, 0);
    b.objects.push_back(nullptr);
    // Capacity is reserved without resizing: the list keeps its one entry, and no empty entries
    // appear that a loop over objects would visit.
    b.EnsureCapacity(500);
    EXPECT_GE(b.objects.capacity(), 500u);
    EXPECT_EQ(b.objects.size(), 1u);
}

TEST(CollisionBucket, DrawsItsFourBordersInGreen)
{
    RecordingDraw draw;
    CollisionBucket(1, 1, 0, 0).DrawDebug(draw);
    ASSERT_EQ(draw.lines.size(), 4u);
    EXPECT_EQ(draw.lines[0].a, Vector2(32, 32));
    EXPECT_EQ(draw.lines[0].b, Vector2(64, 32));
    EXPECT_EQ(draw.lines[1].a, Vector2(32, 64));
    EXPECT_EQ(draw.lines[3].b, Vector2(64, 64));
    for (const DrawnLine& l : draw.lines)
        EXPECT_EQ(l.color, Framework::Color::Green());
}

TEST(BucketSpan, NoneIsEmptyAndComparesByValue)
{
    // The last index of -1 lies below the first index of 0, which makes the span empty. {0, 0, 0,
    // 0} is not empty, as it covers the one bucket (0, 0).
    EXPECT_TRUE(BucketSpan::None().IsEmpty());
    EXPECT_EQ(BucketSpan::None(), (BucketSpan{0, -1, 0, -1}));
    EXPECT_NE(BucketSpan::None(), (BucketSpan{0, 0, 0, 0}));
    EXPECT_EQ((BucketSpan{1, 2, 3, 4}).GetHashCode(), (BucketSpan{1, 2, 3, 4}).GetHashCode());
}

} // namespace
