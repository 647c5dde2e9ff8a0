#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"

using namespace PhysicsTesting;
using Zividuz::Engine::AABB;
using Zividuz::Engine::Segment;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(AABBUtils, BucketSpanByTruncationClampedToTheGrid)
{
    struct Case {
        const char* name;
        AABB box;
        BucketSpan expected;
    };
    const Case cases[] = {
        {"worked example", {-10, 40, 70, 63}, {0, 2, 1, 1}},
        {"left of the grid, two rows", {-40, 10, 20, 50}, {0, 0, 0, 1}},
        {"last bucket clamped", {300, 300, 400, 1000}, {9, 9, 9, 9}},
        {"wholly left of the grid", {-100, 0, -40, 10}, {0, -2, 0, 0}},
        {"wholly below the grid", {0, 400, 10, 410}, {0, 0, 12, 9}},
        {"far outside the integers", {-1e20f, -1e20f, 1e20f, 1e20f}, {0, 9, 0, 9}},
        {"NaN", {nan, 0, 10, 10}, BucketSpan::None()},
        {"infinite", {0, 0, inf, 10}, BucketSpan::None()},
        {"inverted infinite", {inf, inf, -inf, -inf}, BucketSpan::None()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BucketSpan span = AABBUtils::GetBucketSpan(c.box, 10, 10);
        EXPECT_EQ(span, c.expected);
    }
}

TEST(AABBUtils, SweptBoxOfAPointGrowsByHalfTheSize)
{
    PhysicalPoint p(Vector2(10, 20), 1, 1, 0);
    p.MoveTo(Vector2(14, 16));
    AABB box;
    AABBUtils::Update(box, p, 6.0f, 2.0f);
    EXPECT_EQ(Corners(box), (Box{7, 15, 17, 21}));
    AABBUtils::Update(box, p, 1.0f);
    EXPECT_EQ(Corners(box), (Box{9, 15, 15, 21}));

    p.PrepareForThreading();
    EXPECT_THROW(AABBUtils::Update(box, p, 1.0f), PhysicsError);
    EXPECT_THROW(AABBUtils::Update(box, p, 1.0f, 1.0f), PhysicsError);
    AABBUtils::ThreadUpdate(box, p, 2.0f);
    EXPECT_EQ(Corners(box), (Box{8, 14, 16, 22}));
    AABBUtils::ThreadUpdate(box, p, 6.0f, 2.0f);
    EXPECT_EQ(Corners(box), (Box{7, 15, 17, 21}));
}

TEST(AABBUtils, BoxOfSeveralPoints)
{
    PhysicalPoint a(Vector2(0, 0), 1, 1, 0), b(Vector2(10, -5), 1, 1, 0);
    const PhysicalPoint* points[] = {&a, &b};
    AABB box;
    AABBUtils::Update(box, points, 1.0f);
    EXPECT_EQ(Corners(box), (Box{-1, -6, 11, 1}));

    AABBUtils::Update(box, std::span<const PhysicalPoint* const>(), 1.0f);
    EXPECT_EQ(box.minX, inf);
    EXPECT_EQ(box.minY, inf);
    EXPECT_EQ(box.maxX, -inf);
    EXPECT_EQ(box.maxY, -inf);

    b.PrepareForThreading();
    EXPECT_THROW(AABBUtils::Update(box, points, 1.0f), PhysicsError);
}

TEST(AABBUtils, SegmentBoxAndOverlapWithBordersIncluded)
{
    AABB box;
    AABBUtils::Update(box, Segment({10, 0}, {0, 5}));
    EXPECT_EQ(Corners(box), (Box{0, 0, 10, 5}));
    EXPECT_TRUE(AABBUtils::CanCollideWithSegment(AABB(10, 5, 12, 7), Segment({0, 0}, {10, 5})));
    EXPECT_FALSE(AABBUtils::CanCollideWithSegment(AABB(10.5f, 5, 12, 7), Segment({0, 0}, {10, 5})));
}

TEST(AABBUtils, TurnedRectangleAboutItsPivot)
{
    AABB box;
    // A 4 × 2 rectangle pivoting at its position (10, 20) with the pivot at its centre: a
    // quarter turn gives a 2 × 4 box around the pivot.
    AABBUtils::Update(box, Zividuz::Engine::FloatRect(10, 20, 4, 2), std::acos(-1.0f) / 2);
    EXPECT_NEAR(box.minX, 9, 1e-5);
    EXPECT_NEAR(box.maxX, 11, 1e-5);
    EXPECT_NEAR(box.minY, 18, 1e-5);
    EXPECT_NEAR(box.maxY, 22, 1e-5);
    // With the pivot at the top-left corner and no turn, the box is the rectangle itself.
    AABBUtils::Update(box, Zividuz::Engine::FloatRect(10, 20, 4, 2), 0.0f, Vector2(0, 0), false);
    EXPECT_EQ(Corners(box), (Box{10, 20, 14, 22}));
}

TEST(AABBUtils, DrawsTheBoxAsARectangle)
{
    RecordingDraw draw;
    AABBUtils::DrawDebug(AABB(1, 2, 4, 8), draw);
    AABBUtils::DrawDebug(AABB(1, 2, 4, 8), draw, Framework::Color::Blue());
    ASSERT_EQ(draw.rects.size(), 2u);
    EXPECT_EQ(draw.rects[0].a, Vector2(1, 2));
    EXPECT_EQ(draw.rects[0].b, Vector2(3, 6));
    EXPECT_EQ(draw.rects[0].color, Framework::Color::Red());
    EXPECT_EQ(draw.rects[1].color, Framework::Color::Blue());
}

} // namespace
