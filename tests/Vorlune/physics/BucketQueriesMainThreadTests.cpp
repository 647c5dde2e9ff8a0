#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "PhysicsTestSupport.h"
#include "engine/objects/GameObject.h"
#include "physics/bodies/SinglePointBody.h"

using namespace PhysicsTesting;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::Segment;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

constexpr CollisionMask CHARACTER = CollisionMask::CHARACTER;
constexpr CollisionMask RAGDOLL = CollisionMask::RAGDOLL;
constexpr CollisionMask NONE = CollisionMask::NONE;
constexpr CollisionMask BLOCK = CollisionMask::LEVEL_BLOCK;

struct QueryWorld {
    TestHost host;
    TestGrid grid{4, 4};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<Body>> bodies;

    QueryWorld() { world.SetLevel(&grid); }
    template <class B = ProbeBody>
    B& Add(Vector2 at, float size, CollisionMask flags, CollisionMask collideWith = NONE)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        std::unique_ptr<B> body;
        if constexpr (std::is_same_v<B, SinglePointBody>)
            body = std::make_unique<B>(&world, points.back().get(), size, 1.0f, false, 1.0f);
        else
            body = std::make_unique<B>(&world, points.back().get(), size);
        body->collisionFlags = flags;
        body->collideWith = collideWith;
        body->Activate();
        B& b = *body;
        bodies.push_back(std::move(body));
        return b;
    }
    bool AnyMarked() const
    {
        for (const auto& b : bodies)
            if (b->isProcessed)
                return true;
        return false;
    }
};

const BucketSpan all{0, 3, 0, 3};
const BucketSpan topLeftFour{0, 1, 0, 1};

TEST(BucketQueries, PlainAndUniqueBodyListsInVisitingOrder)
{
    QueryWorld q;
    Body& corner = q.Add({32, 32}, 4, CHARACTER); // buckets (0..1, 0..1)
    Body& right = q.Add({48, 16}, 2, RAGDOLL);    // (1, 0)
    Body& below = q.Add({16, 48}, 2, CHARACTER);  // (0, 1)
    std::vector<Body*> found{&right};
    q.world.QueryBucket(topLeftFour, found);
    EXPECT_EQ(found, (std::vector<Body*>{&corner, &corner, &right, &corner, &below, &corner}));
    q.world.QueryBucketUnique(topLeftFour, found);
    EXPECT_EQ(found, (std::vector<Body*>{&corner, &right, &below}));
    EXPECT_FALSE(q.AnyMarked());
    q.world.QueryBucketUnique(BucketSpan::None(), found);
    EXPECT_TRUE(found.empty());
}

TEST(BucketQueries, FilteredUniqueFormsPullTheLastEntryIntoADroppedPlace)
{
    // First encounter order: a (ragdoll), b, c, d (characters). Filtering by CHARACTER drops a;
    // the last entry d takes its place and is examined next: d, b, c.
    QueryWorld q;
    Body& a = q.Add({8, 8}, 2, RAGDOLL, CHARACTER);
    Body& b = q.Add({40, 8}, 2, CHARACTER);
    Body& c = q.Add({72, 8}, 2, CHARACTER);
    Body& d = q.Add({8, 40}, 2, CHARACTER);
    std::vector<Body*> found;
    q.world.QueryBucketUnique(all, CHARACTER, found);
    EXPECT_EQ(found, (std::vector<Body*>{&d, &b, &c}));
    EXPECT_FALSE(q.AnyMarked());

    // Drops in a row: with RAGDOLL only a stays.
    q.world.QueryBucketUnique(all, RAGDOLL, found);
    EXPECT_EQ(found, std::vector<Body*>{&a});

    // The body form leaves out the asking body (a) and keeps those it may collide with.
    q.world.QueryBucketUnique(all, a, found);
    EXPECT_EQ(found, (std::vector<Body*>{&d, &b, &c}));
    // Asked by b (collides with nothing, a character): only a, which collides with characters.
    q.world.QueryBucketUnique(all, b, found);
    EXPECT_EQ(found, std::vector<Body*>{&a});
    EXPECT_FALSE(q.AnyMarked());
}

TEST(BucketQueries, EdgesAndWallsInVisitingOrder)
{
    QueryWorld q;
    q.grid.SetSolidTile(2, 0, BLOCK);  // bucket (1, 0)
    q.grid.SetSolidTile(0, 2, CollisionMask::LEVEL_PLATFORM); // bucket (0, 1)
    CollisionBucket::Edge e1, e2;
    e1.leftSidePosition = {40, 0};
    e2.leftSidePosition = {0, 40};
    q.grid.GetBucket(1, 0)->edges.push_back(e1);
    q.grid.GetBucket(0, 1)->edges.push_back(e2);
    std::vector<CollisionBucket::Edge> edges{e1};
    std::vector<StaticWallCollider> walls;
    q.world.QueryBucketEdges(topLeftFour, edges);
    EXPECT_EQ(edges, (std::vector<CollisionBucket::Edge>{e1, e2}));
    q.world.QueryBucketWallsAndEdges(topLeftFour, walls, edges);
    ASSERT_EQ(walls.size(), 8u); // no mask: the platform's walls too
    EXPECT_EQ(walls[0].mask, BLOCK);
    EXPECT_EQ(walls[4].mask, CollisionMask::LEVEL_PLATFORM);
    EXPECT_EQ(edges.size(), 2u);
    q.world.QueryBucketEdges(BucketSpan{2, 3, 2, 3}, edges);
    EXPECT_TRUE(edges.empty());
}

TEST(BucketQueries, EmptyBuckets)
{
    QueryWorld q;
    q.grid.SetSolidTile(2, 0, BLOCK); // bucket (1, 0)
    q.Add({16, 48}, 2, CHARACTER);    // bucket (0, 1)
    struct Case {
        const char* what;
        Vector2 point;
        CollisionMask mask;
        bool empty;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"nothing there", {16, 16}, CollisionMask::ALL, true},
        {"a wall meeting the mask", {48, 16}, CollisionMask::LEVEL_SOLID, false},
        {"a wall of another kind", {48, 16}, CHARACTER, true},
        {"a body meeting the mask", {16, 48}, CHARACTER, false},
        {"a body of another kind", {16, 48}, RAGDOLL, true},
        {"outside the grid", {-1, 16}, CHARACTER, false},
        {"NaN", {nan, 16}, CHARACTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(q.world.IsBucketEmpty(c.point, c.mask), c.empty);
    }
    EXPECT_TRUE(q.world.AreBucketsEmpty(BucketSpan{0, 0, 0, 0}, CollisionMask::ALL));
    EXPECT_FALSE(q.world.AreBucketsEmpty(topLeftFour, CHARACTER));
    EXPECT_FALSE(q.world.AreBucketsEmpty(topLeftFour, BLOCK));
    EXPECT_TRUE(q.world.AreBucketsEmpty(topLeftFour, RAGDOLL));
    EXPECT_TRUE(q.world.AreBucketsEmpty(BucketSpan::None(), CollisionMask::ALL));
}

TEST(BucketQueries, PointObscuredByTheFirstContainingBodyOfAnotherOwner)
{
    QueryWorld q;
    GameObject owner, other;
    SinglePointBody& first = q.Add<SinglePointBody>({20, 20}, 6, CHARACTER);
    SinglePointBody& second = q.Add<SinglePointBody>({22, 20}, 6, CHARACTER);
    q.Add<SinglePointBody>({20, 20}, 6, RAGDOLL);
    first.userData = &owner;
    second.userData = &other;
    EXPECT_EQ(q.world.IsPointObscured({21, 20}, CHARACTER, nullptr), &first);
    EXPECT_EQ(q.world.IsPointObscured({21, 20}, CHARACTER, &owner), &second);
    EXPECT_EQ(q.world.IsPointObscured({27, 20}, CHARACTER, nullptr), &second); // outside first
    second.userData = &owner;
    EXPECT_EQ(q.world.IsPointObscured({21, 20}, CHARACTER, &owner), nullptr);
    EXPECT_EQ(q.world.IsPointObscured({21, 20}, CollisionMask::DESTRUCTIBLE, nullptr), nullptr);
    EXPECT_EQ(q.world.IsPointObscured({500, 20}, CHARACTER, nullptr), nullptr);
}

TEST(BucketQueries, BoxObscuredBordersIncluded)
{
    QueryWorld q;
    q.Add({40, 40}, 4, CHARACTER); // box 36..44, in four buckets
    struct Case {
        const char* what;
        Vector2 point;
        float extent;
        CollisionMask mask;
        bool obscured;
    };
    const Case cases[] = {
        {"overlapping", {30, 30}, 8, CHARACTER, true},
        {"touching the border", {28, 40}, 8, CHARACTER, true},
        {"just apart", {27.9f, 40}, 8, CHARACTER, false},
        {"another kind", {30, 30}, 8, RAGDOLL, false},
        {"mask NONE accepts any body", {30, 30}, 8, NONE, true},
        {"partly off the grid", {-4, -4}, 60, CHARACTER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(q.world.IsBoxObscured(c.point, c.extent, c.mask, nullptr), c.obscured);
        EXPECT_FALSE(q.AnyMarked());
    }
}

TEST(BucketQueries, WallsTouchingACircle)
{
    QueryWorld q;
    // A wall from (0, 16) to (16, 16), alone in bucket (0, 0).
    q.grid.GetBucket(0, 0)->staticWalls.emplace_back(Segment({0, 16}, {16, 16}), Vector2(), BLOCK);
    struct Case {
        const char* what;
        Vector2 point;
        float radius;
        CollisionMask mask;
        bool touches;
    };
    const Case cases[] = {
        {"across the wall", {8, 12}, 5, BLOCK, true},
        {"boxes overlap, circle short of the end", {20, 19}, 4, BLOCK, false},
        {"circle over the end", {20, 19}, 6, BLOCK, true},
        {"another kind", {8, 12}, 5, CHARACTER, false},
        {"circle in the next bucket reaching back", {40, 16}, 30, BLOCK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(q.world.ContainsWalls(c.point, c.radius, c.mask), c.touches);
    }
}

TEST(BucketQueries, NoLevelFindsNothing)
{
    TestHost host;
    PhysicsSystem world(host);
    std::vector<Body*> bodies{nullptr};
    world.QueryBucketUnique(all, bodies);
    EXPECT_TRUE(bodies.empty());
    EXPECT_FALSE(world.IsBucketEmpty({1, 1}, CHARACTER));
    EXPECT_EQ(world.IsPointObscured({1, 1}, CHARACTER, nullptr), nullptr);
    EXPECT_FALSE(world.IsBoxObscured({1, 1}, 4, NONE, nullptr));
    EXPECT_FALSE(world.ContainsWalls({1, 1}, 4, CollisionMask::ALL));
}

} // namespace
