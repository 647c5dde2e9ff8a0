/*
 * Checks ray casts through a level divided into buckets of 32 px, and the ordering of their
 * results. A cast walks the buckets along the ray, tries the walls and, if the mask asks, the
 * bodies listed there, and gives the nearest hit, a list of hits or a plain yes or no. The tests
 * place walls straight into chosen buckets, so the order of a list reveals the walk. Casts are
 * allowed only while the main thread owns the bodies, which ends at Update and returns with
 * SynchronizeWithMainThread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "PhysicsTestSupport.h"
#include "alloc/AllocationCounter.h"
#include "physics/PhysicsError.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

constexpr CollisionMask BLOCK = CollisionMask::LEVEL_BLOCK;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The member order matters: the world is built on the host and is handed the grid's address, and
// the bodies point at both the world and the points. Destruction runs backwards, so the bodies go
// before what they refer to.
struct RayWorld {
    TestHost host;
    TestGrid grid;
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<SinglePointBody>> bodies;

    // The default grid of 5 × 4 buckets covers 160 × 128 px.
    explicit RayWorld(std::int32_t w = 5, std::int32_t h = 4) : grid(w, h) { world.SetLevel(&grid); }

    // The point and the body live on the heap, so the returned reference and the body's pointer to
    // its point stay valid when later calls make the vectors grow.
    SinglePointBody& Circle(Vector2 at, float radius, CollisionMask flags = CollisionMask::CHARACTER)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<SinglePointBody>(&world, points.back().get(), radius, 1.0f, false, 1.0f));
        bodies.back()->collisionFlags = flags;
        bodies.back()->Activate();
        return *bodies.back();
    }
    // Lists the wall in the one bucket named, wherever its ends lie. Nothing is split or sorted,
    // so the tests control both the bucket and the order within it.
    void Wall(std::int32_t bx, std::int32_t by, Vector2 from, Vector2 to)
    {
        grid.GetBucket(bx, by)->staticWalls.emplace_back(Segment(from, to), Vector2(), BLOCK);
    }
};

// Which buckets a ray visits, in order: every bucket gets a short wall facing the ray that crosses
// it at a place of its own (a wall is hit from any bucket it is listed in), so each visited
// bucket gives one hit telling which bucket it was.
std::vector<std::int32_t> Visited(Vector2 start, Vector2 end)
{
    RayWorld r;
    const Vector2 d = end - start;
    const Vector2 dir = Vector2::Normalize(d);
    const Vector2 e(dir.Y, -dir.X); // a wall along e faces -dir
    const std::int32_t count = r.grid.BucketsW() * r.grid.BucketsH();
    for (std::int32_t i = 0; i < count; ++i) {
        // Bucket i has its wall at the fraction 0.1 + 0.01 * i of the ray, so bucket 7 is crossed
        // at 0.17. With 20 buckets the last lies at 0.29, well inside the ray.
        const Vector2 p = start + d * (0.1f + 0.01f * float(i));
        r.Wall(i % r.grid.BucketsW(), i / r.grid.BucketsW(), p - e * 5.0f, p + e * 5.0f);
    }
    std::vector<RaycastResult> hits;
    // The list must stay unsorted: the walls lie along the ray in order of bucket number, so
    // sorting by distance would hide the order of the walk.
    r.world.Raycast(Segment(start, end), hits, false);
    std::vector<std::int32_t> visited;
    for (const RaycastResult& h : hits) {
        // Projects the hit back onto the ray to recover its fraction, then undoes the formula
        // above: 0.17 gives (0.17 - 0.1) / 0.01 = 7. Rounding absorbs the float error.
        const float t = Vector2::Dot(h.point - start, d) / d.LengthSquared();
        visited.push_back(std::int32_t(std::lround((t - 0.1f) / 0.01f)));
    }
    return visited;
}

TEST(Raycast, GridWalkVisitsTheBucketsTheRayCrosses)
{
    // Bucket numbers on the 5 × 4 grid are column + 5 × row.
    struct Case {
        const char* what;
        Vector2 start, end;
        std::vector<std::int32_t> buckets;
    };
    // In the diagonal case the ray reaches x 32 at y 24, then y 32 at x 48, then x 64 at y 40,
    // which gives buckets 0, 1, 6 and 7. A ray ending exactly on a border still visits the bucket
    // beyond it, and one that leaves the grid simply ends there.
    const Case cases[] = {
        {"right along row 0", {10, 10}, {100, 10}, {0, 1, 2, 3}},
        {"left along row 0", {100, 10}, {10, 10}, {3, 2, 1, 0}},
        {"up along column 0", {10, 100}, {10, 10}, {15, 10, 5, 0}},
        {"down and right, column first", {16, 16}, {80, 48}, {0, 1, 6, 7}},
        {"end in the start bucket", {2, 10}, {30, 20}, {0}},
        {"leaving the grid", {150, 10}, {400, 10}, {4}},
        {"ending exactly on a column border", {10, 10}, {32, 10}, {0, 1}},
        {"ending exactly on a row border", {10, 10}, {10, 32}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Visited(c.start, c.end), c.buckets);
    }
}

TEST(Raycast, EmptyLevelAndRaysThatHitNothing)
{
    RayWorld r;
    // This wall faces left at x 20, so several of the rays along y 10 would hit it if their bad
    // start or end were not refused first.
    r.Wall(0, 0, {20, 20}, {20, 0});
    struct Case {
        const char* what;
        Vector2 start, end;
    };
    const Case cases[] = {
        {"nothing on the way", {10, 50}, {100, 50}},
        {"start left of the grid", {-10, 10}, {100, 10}},
        {"start below the grid", {10, 200}, {10, 10}},
        {"zero direction", {10, 10}, {10, 10}},
        {"NaN end", {10, 10}, {nan, 10}},
        {"NaN start", {nan, 10}, {100, 10}},
        {"infinite end", {10, 10}, {inf, 10}},
        {"infinite start", {-inf, 10}, {100, 10}},
        {"start past the integer range", {1e30f, 10}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list and the single result start with an old hit, to show that a cast that finds
        // nothing clears them instead of leaving stale data.
        std::vector<RaycastResult> hits{RaycastResult{{1, 1}, {0, 1}, 2, nullptr}};
        EXPECT_FALSE(r.world.Raycast(Segment(c.start, c.end), hits, false));
        EXPECT_TRUE(hits.empty());
        RaycastResult result{{1, 1}, {0, 1}, 2, nullptr};
        EXPECT_FALSE(r.world.Raycast(Segment(c.start, c.end), result));
        EXPECT_EQ(result, RaycastResult{});
        EXPECT_FALSE(r.world.RaycastHits(Segment(c.start, c.end), CollisionMask::LEVEL_ALL));
    }
    // A world that was never given a level finds nothing and does not fail.
    TestHost host;
    PhysicsSystem noLevel(host);
    RaycastResult result;
    EXPECT_FALSE(noLevel.Raycast(Segment({10, 10}, {100, 10}), result));
}

// A face counts only when the ray runs against its normal. The ray from (24, 24) leaves through
// the top face from behind and passes, and rays parallel to a face miss it even when they lie
// exactly on it.
TEST(Raycast, WallsAreHitFromTheirFaceOnly)
{
    RayWorld r;
    r.grid.SetSolidTile(1, 1, BLOCK); // x and y 16..32
    struct Case {
        const char* what;
        Vector2 start, end;
        bool hit;
        Vector2 point, normal;
    };
    const Case cases[] = {
        {"down onto the top face", {24, 0}, {24, 20}, true, {24, 16}, {0, -1}},
        {"left onto the right face", {60, 20}, {10, 20}, true, {32, 20}, {1, 0}},
        {"up out of the solid", {24, 24}, {24, 0}, false, {}, {}},
        {"along the top face", {18, 16}, {30, 16}, false, {}, {}},
        {"parallel in front of the top face", {0, 15}, {40, 15}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastResult result;
        ASSERT_EQ(r.world.Raycast(Segment(c.start, c.end), result), c.hit);
        EXPECT_EQ(r.world.RaycastHits(Segment(c.start, c.end), CollisionMask::LEVEL_ALL), c.hit);
        if (!c.hit)
            continue;
        EXPECT_EQ(result.point, c.point);
        EXPECT_EQ(result.normal, c.normal);
        EXPECT_FLOAT_EQ(result.sqrDistance, (c.point - c.start).LengthSquared());
        // A null body marks a hit on a wall.
        EXPECT_EQ(result.body, nullptr);
    }
}

// The ray meets the front circle at 8 - 4 = 4, the tile at 16 and the far circle at 36. The cast
// without a mask ignores bodies, so it reports the tile although a circle is nearer.
TEST(Raycast, BodiesOnlyWhenTheMaskAsksAndTheNearestHitWins)
{
    RayWorld r;
    r.grid.SetSolidTile(1, 1, BLOCK); // top face at y 16, bucket (0,0)
    SinglePointBody& front = r.Circle({24, 8}, 4);    // in front of the face
    SinglePointBody& behind = r.Circle({24, 40}, 4);  // beyond it, bucket (0,1)
    const Segment ray({24, 0}, {24, 60});
    RaycastResult result;

    ASSERT_TRUE(r.world.Raycast(ray, result)); // LEVEL_ALL: walls only
    EXPECT_EQ(result.point, Vector2(24, 16));

    ASSERT_TRUE(r.world.Raycast(ray, CollisionMask::LEVEL_ALL | CollisionMask::CHARACTER, result));
    EXPECT_EQ(result.body, &front);
    EXPECT_EQ(result.point, Vector2(24, 4));
    EXPECT_EQ(result.normal, Vector2(0, -1));
    EXPECT_FLOAT_EQ(result.sqrDistance, 16.0f);
    // The single-result cast stopped after the bucket of the wall hit: the far body was not tried.
    EXPECT_EQ(r.world.TmpRaycasts().size(), 2u);
    EXPECT_FALSE(r.world.RaycastHits(Segment({60, 0}, {60, 60}), CollisionMask::CHARACTER));
    EXPECT_TRUE(r.world.RaycastHits(ray, CollisionMask::CHARACTER));

    std::vector<RaycastResult> hits;
    // With only CHARACTER in the mask the tile no longer ends the search, and a list cast goes on
    // to the end of the ray, so both circles are found.
    ASSERT_TRUE(r.world.Raycast(ray, CollisionMask::CHARACTER, hits, true));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, &front);
    EXPECT_EQ(hits[1].body, &behind);
    // The mark on a body must be down again after the casts, for bodies that were hit as for those
    // passed by.
    for (const auto& body : r.bodies)
        EXPECT_FALSE(body->isProcessed);
}

// The circle spans 26 to 38 on both axes, across the corner where four buckets meet. The ray at y
// 30 passes through two of them, so without the check the same body would be reported twice.
TEST(Raycast, ABodyInSeveralBucketsIsTriedOnce)
{
    RayWorld r;
    SinglePointBody& wide = r.Circle({32, 32}, 6); // listed in four buckets
    std::vector<RaycastResult> hits;
    ASSERT_TRUE(r.world.Raycast(Segment({0, 30}, {150, 30}), CollisionMask::CHARACTER, hits, false));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, &wide);
    EXPECT_FALSE(wide.isProcessed);
}

// Unsorted, hits follow the walk from bucket to bucket and, within a bucket, the order of its
// list: 25 comes before 15 because it was added first. The second cast reuses the same vector and
// still gives three hits, so old contents are replaced, not added to.
TEST(Raycast, ListCastKeepsBucketOrderUnlessSorted)
{
    RayWorld r;
    r.Wall(0, 0, {25, 20}, {25, 0}); // listed first, farther
    r.Wall(0, 0, {15, 20}, {15, 0});
    r.Wall(1, 0, {40, 20}, {40, 0});
    const Segment ray({5, 10}, {100, 10});
    std::vector<RaycastResult> hits;
    ASSERT_TRUE(r.world.Raycast(ray, hits, false));
    std::vector<float> xs;
    for (const RaycastResult& h : hits)
        xs.push_back(h.point.X);
    EXPECT_EQ(xs, (std::vector<float>{25, 15, 40}));
    ASSERT_TRUE(r.world.Raycast(ray, RaycastMode::NORMAL, hits, true));
    xs.clear();
    for (const RaycastResult& h : hits)
        xs.push_back(h.point.X);
    EXPECT_EQ(xs, (std::vector<float>{15, 25, 40}));
}

TEST(Raycast, SortedListsKeepEquallyNearHitsInOrderAtEveryLength)
{
    // Few distinct distances, so most hits tie; each hit's point.X tells its place in the list.
    std::uint32_t state = 7;
    std::vector<RaycastResult> scratch;
    for (std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 257u}) {
        std::vector<RaycastResult> hits;
        for (std::size_t i = 0; i < n; ++i) {
            // Unsigned overflow wraps, so the sequence is the same on each run. The shift by 29
            // keeps the top three bits, a distance from 0 to 7; among 257 hits at least 33 must
            // therefore share one.
            state = state * 1664525u + 1013904223u;
            hits.push_back({{float(i), 0}, {0, 1}, float(state >> 29), nullptr});
        }
        std::vector<RaycastResult> expected = hits;
        // The standard stable sort serves as the reference: equal distances must keep their first
        // order, which the X values make visible.
        std::stable_sort(expected.begin(), expected.end(), RaycastResult::comparison);
        PhysicsSystem::SortNearestFirst(hits, scratch);
        EXPECT_EQ(hits, expected) << n << " hits";
    }
}

TEST(Raycast, SortedListCastAllocatesNothingOnceWarm)
{
    // 40 walls across the ray and a body among them: more hits than one sorted run.
    RayWorld r(8, 2);
    for (int i = 0; i < 40; ++i) {
        // The walls are added from x 250 down to 16, the farthest first, so the list within a
        // bucket runs against the wanted order and the sort has real work to do.
        const float x = 250.0f - 6.0f * float(i);
        r.Wall(std::int32_t(x) / 32, 0, {x, 20}, {x, 0});
    }
    r.Circle({100, 10}, 4);
    const Segment ray({5, 10}, {255, 10});
    std::vector<RaycastResult> hits;
    ASSERT_TRUE(r.world.Raycast(ray, CollisionMask::ALL, hits, true));
    ASSERT_EQ(hits.size(), 41u);
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), RaycastResult::comparison));
    // The circle is met at 100 - 4 = 96. The walls before it stand at 16, 22 and so on up to 94,
    // which makes 14, so the circle has index 14.
    EXPECT_EQ(hits[14].body, r.bodies[0].get()); // behind the walls from 16 to 94 px
    // Created after the first cast, so that the growth of the vectors to their full size is not
    // counted; the later casts must manage with that memory.
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
        r.world.Raycast(ray, CollisionMask::ALL, hits, true);
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_EQ(hits.size(), 41u);
}

TEST(Raycast, RefusedWhileTheCollisionThreadOwnsTheBodiesAndCounted)
{
    RayWorld r;
    RaycastResult result;
    r.world.Raycast(Segment({10, 10}, {100, 10}), result);
    r.world.Update();
    try {
        r.world.Raycast(Segment({10, 10}, {100, 10}), result);
        FAIL() << "no refusal";
    } catch (const PhysicsError& e) {
        EXPECT_STREQ(e.what(), "Can't call raycast while physics are being computed in a separate thread.");
    }
    // The refused cast counts too: one before Update and one after make 2. The count goes on
    // across Update and returns to 0 in SynchronizeWithMainThread.
    EXPECT_EQ(r.world.Raycasts(), 2);
    r.world.SynchronizeWithMainThread();
    EXPECT_EQ(r.world.Raycasts(), 0);
}

// The order looks at the distance alone, while equality compares the other fields as well, so
// nearA and nearB compare as 0 and are still unequal. In a tie ChooseClosest keeps the earlier
// entry, and an empty list gives a default result. Equality also treats two NaN distances as the
// same.
TEST(RaycastResult, ClosestOrderAndEquality)
{
    const RaycastResult far{{9, 0}, {1, 0}, 81, nullptr};
    const RaycastResult nearA{{2, 0}, {1, 0}, 4, nullptr};
    const RaycastResult nearB{{0, 2}, {0, 1}, 4, nullptr};
    const std::vector<RaycastResult> list{far, nearA, nearB};
    EXPECT_EQ(RaycastResult::ChooseClosest(list), nearA);
    EXPECT_EQ(RaycastResult::ChooseClosest({}), RaycastResult{});
    EXPECT_TRUE(RaycastResult::comparison(nearA, far));
    EXPECT_EQ(far.CompareTo(nearA), 1);
    EXPECT_EQ(nearA.CompareTo(nearB), 0);
    EXPECT_NE(nearA, nearB);
    const RaycastResult a{{1, 1}, {0, 1}, nan, nullptr};
    EXPECT_EQ(a, a);
}

} // namespace
