/*
 * Checks which bodies and static walls a bucket query returns, in what order, and which pairs of
 * bodies may collide. The body tests build a QueryWorld, a 4 × 4 grid attached to a physics world,
 * add probe bodies and query with the asking body's own bucketSpan. The wall test fills the bucket
 * lists by hand and queries with explicit spans. Several result lists are handed over non-empty,
 * which pins that a query replaces the old content instead of appending to it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PhysicsTestSupport.h"
#include "engine/objects/GameObject.h"
#include "physics/collision/BucketQueries.h"

using namespace PhysicsTesting;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::Segment;

namespace {

constexpr CollisionMask CHARACTER = CollisionMask::CHARACTER;
constexpr CollisionMask RAGDOLL = CollisionMask::RAGDOLL;
constexpr CollisionMask NONE = CollisionMask::NONE;

// Members are destroyed in reverse order of declaration, so the bodies go before the points and
// the world they were given pointers to. Keep that order when adding a member.
struct QueryWorld {
    TestHost host;
    TestGrid grid{4, 4};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<ProbeBody>> bodies;

    QueryWorld() { world.SetLevel(&grid); }
    // The point is made first because the body takes a raw pointer to it. Both are held through
    // unique_ptr, so references returned earlier stay valid when the vectors grow. The tests read
    // bucketSpan right after this call without stepping the world, so they rely on Activate to
    // have entered the body in its buckets.
    ProbeBody& Add(Vector2 at, float half, CollisionMask flags, CollisionMask collideWith)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<ProbeBody>(&world, points.back().get(), half));
        ProbeBody& b = *bodies.back();
        b.collisionFlags = flags;
        b.collideWith = collideWith;
        b.Activate();
        return b;
    }
};

TEST(BucketQueries, BodiesOncePerBucketRowByRowWithoutTheAskingBody)
{
    QueryWorld q;
    ProbeBody& asking = q.Add({32, 32}, 4, CHARACTER, CHARACTER); // buckets (0..1, 0..1)
    ProbeBody& corner = q.Add({33, 33}, 4, CHARACTER, NONE);      // the same four buckets
    ProbeBody& right = q.Add({48, 16}, 2, CHARACTER, NONE);       // bucket (1, 0)
    ProbeBody& below = q.Add({16, 48}, 2, CHARACTER, NONE);       // bucket (0, 1)
    q.Add({100, 100}, 2, CHARACTER, NONE);                        // bucket (3, 3), outside the span
    // The asking body is in the list beforehand and also in the queried buckets; it must be absent
    // from the result on both counts.
    std::vector<Body*> found{&asking};
    q.world.QueryBucket(asking.bucketSpan, asking, found);
    // Row 0: (0,0) corner; (1,0) corner, right. Row 1: (0,1) corner, below; (1,1) corner.
    EXPECT_EQ(found, (std::vector<Body*>{&corner, &corner, &right, &corner, &below, &corner}));
}

TEST(BucketQueries, CategoriesInEitherDirectionAndTheSameOwnerRule)
{
    GameObject owner, other;
    struct Case {
        const char* what;
        CollisionMask aFlags, aWith, bFlags, bWith;
        GameObject* aOwner;
        GameObject* bOwner;
        bool aSameOwnerRule, bSameOwnerRule;
        bool found;
    };
    // One mask meeting the other body's category is enough, in whichever direction. The owner rule
    // then drops the pair if at least one of the two asks for it and the owner pointers are equal,
    // as two null pointers are.
    const Case cases[] = {
        {"a collides with b's category", RAGDOLL, CHARACTER, CHARACTER, NONE, nullptr, nullptr, false, false, true},
        {"b collides with a's category", RAGDOLL, NONE, CHARACTER, RAGDOLL, nullptr, nullptr, false, false, true},
        {"no category met", RAGDOLL, RAGDOLL, CHARACTER, CHARACTER, nullptr, nullptr, false, false, false},
        {"same owner, nobody asks", CHARACTER, CHARACTER, CHARACTER, CHARACTER, &owner, &owner, false, false, true},
        {"same owner, a asks", CHARACTER, CHARACTER, CHARACTER, CHARACTER, &owner, &owner, true, false, false},
        {"same owner, b asks", CHARACTER, CHARACTER, CHARACTER, CHARACTER, &owner, &owner, false, true, false},
        {"two absent owners count as shared", CHARACTER, CHARACTER, CHARACTER, CHARACTER, nullptr, nullptr, false, true, false},
        {"different owners", CHARACTER, CHARACTER, CHARACTER, CHARACTER, &owner, &other, true, true, true},
        {"one owner absent", CHARACTER, CHARACTER, CHARACTER, CHARACTER, nullptr, &other, true, true, true},
    };
    for (const Case& c : cases) {
        QueryWorld q;
        // The bodies cover 14..18 and 16..20 on both axes, which lies inside bucket (0, 0), so an
        // allowed partner is found exactly once.
        ProbeBody& a = q.Add({16, 16}, 2, c.aFlags, c.aWith);
        ProbeBody& b = q.Add({18, 18}, 2, c.bFlags, c.bWith);
        a.userData = c.aOwner;
        b.userData = c.bOwner;
        a.noCollisionIfSameUserData = c.aSameOwnerRule;
        b.noCollisionIfSameUserData = c.bSameOwnerRule;
        std::vector<Body*> found;
        q.world.QueryBucket(a.bucketSpan, a, found);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.what;
        // The arguments are swapped compared with the query above, so the rule is also checked
        // from the partner's side.
        EXPECT_EQ(BucketQueries::MayCollide(b, a), c.found) << c.what;
    }
}

TEST(BucketQueries, WallsMeetingTheMaskOncePerBucketTheyCross)
{
    QueryWorld q;
    // Runs from y = 8 to y = 40 and so crosses the bucket border at 32. It is listed in both
    // buckets below, and the query returns it once for each.
    const StaticWallCollider block(Segment({8, 8}, {8, 40}), Vector2(), CollisionMask::LEVEL_BLOCK);
    const StaticWallCollider platform(Segment({0, 20}, {16, 20}), Vector2(), CollisionMask::LEVEL_PLATFORM);
    const StaticWallCollider pipe(Segment({40, 40}, {50, 40}), Vector2(), CollisionMask::PIPE_BLOCK);
    q.grid.GetBucket(0, 0)->staticWalls = {block, platform};
    q.grid.GetBucket(0, 1)->staticWalls = {block};
    q.grid.GetBucket(1, 1)->staticWalls = {pipe};
    std::vector<StaticWallCollider> walls{pipe};
    // A span gives first and last column, then first and last row. The pipe comes last in the
    // result because bucket (1, 1) is visited last, not because it was in the list before.
    q.world.QueryBucketWalls({0, 1, 0, 1}, walls, CollisionMask::LEVEL_SOLID);
    EXPECT_EQ(walls, (std::vector<StaticWallCollider>{block, block, pipe}));
    q.world.QueryBucketWalls({0, 1, 0, 1}, walls, CollisionMask::LEVEL_PLATFORM);
    EXPECT_EQ(walls, (std::vector<StaticWallCollider>{platform}));
    // A span reaching past the grid is cut to it; an empty one finds nothing.
    q.world.QueryBucketWalls({-3, 0, 1, 9}, walls, CollisionMask::LEVEL_ALL);
    // Columns -3..0 shrink to 0 and rows 1..9 to 1..3; of these buckets just (0, 1) holds a wall.
    EXPECT_EQ(walls, (std::vector<StaticWallCollider>{block}));
    q.world.QueryBucketWalls(BucketSpan::None(), walls, CollisionMask::LEVEL_ALL);
    EXPECT_TRUE(walls.empty());
}

TEST(BucketQueries, NothingBeforeALevelIsAttached)
{
    TestHost host;
    PhysicsSystem world(host);
    PhysicalPoint point({16, 16}, 1.0f, 1.0f, 0.0f);
    ProbeBody body(&world, &point);
    body.collideWith = CollisionMask::ALL;
    // Both lists start non-empty: without a level there is no bucket to visit, yet old content
    // must still be cleared.
    std::vector<Body*> found{&body};
    std::vector<StaticWallCollider> walls(2);
    world.QueryBucket({0, 3, 0, 3}, body, found);
    world.QueryBucketWalls({0, 3, 0, 3}, walls, CollisionMask::ALL);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(walls.empty());
}

} // namespace
