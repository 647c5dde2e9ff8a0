/*
 * Checks the small records that physics hands to its callers: collisions between two bodies,
 * collisions with a wall, and a handle that leads from a body to its owner. They are built by hand
 * on probe bodies, without a running world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"
#include "engine/objects/GameObject.h"
#include "physics/BodyObjectHandle.h"
#include "physics/PhysicsError.h"

using namespace PhysicsTesting;

namespace {

TEST(BodyCollision, ReversedSwapsTheBodiesAndNegatesTheDifferences)
{
    PhysicalPoint pa(Vector2(1, 2), 1, 1, 1), pb(Vector2(5, 2), 1, 1, 1);
    ProbeBody a(nullptr, &pa), b(nullptr, &pb);
    const BodyCollision c(&a, &b, Vector2(1, -1), Vector2(4, 0)); // velocity first
    EXPECT_EQ(c.velocityDifference, Vector2(1, -1));
    EXPECT_EQ(c.positionDifference, Vector2(4, 0));
    const BodyCollision r = c.Reversed();
    EXPECT_EQ(r.a, &b);
    EXPECT_EQ(r.b, &a);
    EXPECT_EQ(r.velocityDifference, Vector2(-1, 1));
    EXPECT_EQ(r.positionDifference, Vector2(-4, 0));
    EXPECT_EQ(r.Reversed(), c);
    EXPECT_NE(r, c);

    // (5, 2) is a's position (1, 2) plus the difference (4, 0). Guarding a's point alone is enough
    // to make the call throw.
    EXPECT_EQ(c.ImpactPoint(), Vector2(5, 2));
    pa.PrepareForThreading();
    EXPECT_THROW((void)c.ImpactPoint(), PhysicsError);
}

// Two records are equal when their geometry, distance and velocity match, whichever body they
// belong to. The ordering uses the distance, so 3 comes before 5.
TEST(WallCollision, EqualityLeavesTheBodyOutAndNaNDistancesMatch)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    ProbeBody a(nullptr, &p), b(nullptr, &p);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const WallCollision w(&a, {1, 0}, {2, 0}, {0, -1}, {0, 1}, 3);
    // The constructor takes no velocity; it starts at zero and is set afterwards, and it does
    // count in equality.
    EXPECT_EQ(w.velocity, Vector2());
    EXPECT_EQ(w, WallCollision(&b, {1, 0}, {2, 0}, {0, -1}, {0, 1}, 3));
    EXPECT_NE(w, WallCollision(&a, {1, 0}, {2, 0}, {0, -1}, {0, 1}, 4));
    WallCollision moving = w;
    moving.velocity = Vector2(1, 1);
    EXPECT_NE(w, moving);
    EXPECT_EQ(WallCollision(&a, {}, {}, {}, {}, nan), WallCollision(&b, {}, {}, {}, {}, nan));
    EXPECT_EQ(WallCollision::DoComparison(w, WallCollision(&a, {}, {}, {}, {}, 5)), -1);
    EXPECT_EQ(w.CompareTo(w), 0);
    EXPECT_TRUE(WallCollision::comparison(w, WallCollision(&a, {}, {}, {}, {}, 5)));
}

class Owner : public Zividuz::Engine::GameObject {};

TEST(BodyObjectHandle, ReachesTheBodyOnlyWhileItsOwnerLives)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    ProbeBody body(nullptr, &p);
    // Without userData there is no owner to follow, so the handle equals the null handle even
    // though the body exists.
    const BodyObjectHandle ownerless(&body);
    EXPECT_EQ(ownerless.Object(), nullptr);
    EXPECT_EQ(ownerless.Body(), nullptr);
    EXPECT_EQ(ownerless, BodyObjectHandle::Null());
    EXPECT_EQ(BodyObjectHandle(nullptr), BodyObjectHandle::Null());

    Owner owner;
    body.userData = &owner;
    // A handle takes the owner from userData when it is built, so the owner has to be set first.
    const BodyObjectHandle handle(&body);
    EXPECT_EQ(handle.Object(), &owner);
    EXPECT_EQ(handle.BaseValue(), &owner);
    EXPECT_EQ(handle.Body(), &body);
    EXPECT_TRUE(handle.Equals(Zividuz::Engine::Handle<>(&owner)));
    // The type reported is the handle's declared GameObject, not the derived Owner.
    EXPECT_EQ(handle.ValueType(), typeid(Zividuz::Engine::GameObject));

    // The owner stays at the same address, but the handle remembers the generation it was made
    // with and no longer resolves. A new handle to the same body carries the new generation, so
    // the two differ.
    owner.IncrementGeneration(); // recycled
    EXPECT_EQ(handle.Object(), nullptr);
    EXPECT_EQ(handle.Body(), nullptr);
    EXPECT_FALSE(handle.Equals(BodyObjectHandle(&body)));
}

} // namespace
