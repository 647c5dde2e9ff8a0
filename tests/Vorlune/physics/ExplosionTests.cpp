/*
 * Sets off explosions among a few bodies and checks the force left on each body's point and what
 * the callback was told. Explode offers the bodies it reaches to the callback, whose result
 * decides whether the push is applied; the shared fixture records these offers. No world step
 * runs, so forces stay on the points and add up from blast to blast. The last two tests swap in
 * callbacks that destroy bodies or start another blast midway.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PhysicsTestSupport.h"

using namespace PhysicsTesting;

namespace {

constexpr CollisionMask CHARACTER = CollisionMask::CHARACTER;
constexpr CollisionMask RAGDOLL = CollisionMask::RAGDOLL;
constexpr CollisionMask ALL = CollisionMask::ALL;
constexpr CollisionMask NONE = CollisionMask::NONE;
const Vector2 centre(320, 320);

struct Push {
    Body* body;
    bool canBeHurt;
    float distance;
    Vector2 normal, force;
};

// Members are destroyed in reverse order, so the bodies go first, while their points and the world
// still exist. The callback captures this, so the fixture must stay where it was built. points[i]
// belongs to bodies[i].
struct BlastWorld {
    TestHost host;
    TestGrid grid{20, 20};
    PhysicsSystem world{host};
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<ProbeBody>> bodies;
    std::vector<Push> pushes;
    bool allow = true;

    BlastWorld()
    {
        world.SetLevel(&grid);
        world.explosionCallback = [this](Body& body, bool canBeHurt, float distance, Vector2 normal, Vector2 force) {
            pushes.push_back({&body, canBeHurt, distance, normal, force});
            return allow;
        };
    }
    ProbeBody& Add(Vector2 at, CollisionMask flags = CHARACTER)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<ProbeBody>(&world, points.back().get(), 2.0f));
        bodies.back()->collisionFlags = flags;
        bodies.back()->Activate();
        return *bodies.back();
    }
};

TEST(Explode, StrengthFallsWithDistanceClampedAndShieldedBySolidWalls)
{
    // Force 10, radius 300 around (320, 320).
    struct Case {
        const char* what;
        Vector2 at;
        CollisionMask tileBetween; // a tile at x 320..336, y 336..352, NONE for none
        bool pushed;
        float strength;
        Vector2 normal;
    };
    // Strength is force * (1 - distance / radius): 60 px gives 10 * (1 - 60/300) = 8, and the
    // diagonal offset (30, 40) is 50 px long, giving 8.333. At 250 px the formula yields only
    // 1.667, so the lower limit applies.
    const Case cases[] = {
        {"60 px away", {380, 320}, NONE, true, 8.0f, {1, 0}},
        {"250 px away: clamped up to 4", {320, 70}, NONE, true, 4.0f, {0, -1}},
        {"at the centre: 10 along (1,0)", {320, 320}, NONE, true, 10.0f, {1, 0}},
        {"diagonal", {350, 360}, NONE, true, 8.333333f, {0.6f, 0.8f}},
        {"exactly at the radius", {620, 320}, NONE, false, 0, {}},
        {"behind a solid wall", {328, 380}, CollisionMask::LEVEL_BLOCK, false, 0, {}},
        {"behind a one-way platform", {328, 380}, CollisionMask::LEVEL_PLATFORM, true, 7.983f, {0.1322f, 0.9912f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlastWorld w;
        // The line from the centre to (328, 380) crosses this tile at about x 322 to 324, so the
        // tile's type alone decides whether the body is shielded.
        if (c.tileBetween != NONE)
            w.grid.SetSolidTile(20, 21, c.tileBetween);
        w.Add(c.at);
        w.world.Explode(centre, 10.0f, 300.0f, ALL, NONE);
        const Vector2 force = w.points[0]->_force;
        if (!c.pushed) {
            EXPECT_TRUE(w.pushes.empty());
            EXPECT_EQ(force, Vector2(0, 0));
            continue;
        }
        ASSERT_EQ(w.pushes.size(), 1u);
        EXPECT_NEAR(w.pushes[0].normal.X, c.normal.X, 1e-3f);
        EXPECT_NEAR(w.pushes[0].normal.Y, c.normal.Y, 1e-3f);
        EXPECT_NEAR(force.Length(), c.strength, 1e-3f);
        EXPECT_EQ(w.pushes[0].force, force);
        EXPECT_FLOAT_EQ(w.pushes[0].distance, (c.at - centre).Length());
    }
}

TEST(Explode, FiltersHurtFlagAndVeto)
{
    BlastWorld w;
    ProbeBody& character = w.Add({340, 320}, CHARACTER);
    ProbeBody& ragdoll = w.Add({300, 320}, RAGDOLL);
    w.Add({320, 340}, CollisionMask::STATIC_OBSTACLE);

    // Only characters and ragdolls are affected; characters cannot be hurt.
    w.world.Explode(centre, 10.0f, 300.0f, CHARACTER | RAGDOLL, CHARACTER);
    ASSERT_EQ(w.pushes.size(), 2u);
    // The order in which bodies are offered is not part of the contract, so each push is matched
    // by address.
    for (const Push& p : w.pushes) {
        EXPECT_TRUE(p.body == &character || p.body == &ragdoll);
        EXPECT_EQ(p.canBeHurt, p.body == &ragdoll);
    }
    EXPECT_EQ(w.points[2]->_force, Vector2(0, 0));

    // A veto stops each push, yet every body is still offered.
    w.pushes.clear();
    // The first blast left forces on two of the points, which would hide whether the veto works.
    for (auto& p : w.points)
        p->_force = {};
    w.allow = false;
    w.world.Explode(centre, 10.0f, 300.0f, ALL, NONE);
    EXPECT_EQ(w.pushes.size(), 3u);
    for (auto& p : w.points)
        EXPECT_EQ(p->_force, Vector2(0, 0));

    w.pushes.clear();
    w.world.Explode(centre, 10.0f, 0.0f, ALL, NONE);
    EXPECT_TRUE(w.pushes.empty());
    // The flag must be clear again after Explode returns, even when the pushes were vetoed or
    // nothing was in reach.
    for (const auto& b : w.bodies)
        EXPECT_FALSE(b->isProcessed);
}

TEST(Explode, ABodyDestroyedByTheCallbackIsLeftAlone)
{
    BlastWorld w;
    w.Add({340, 320});
    w.Add({360, 320});
    w.Add({380, 320});
    std::vector<Body*> offered;
    w.world.explosionCallback = [&](Body& body, bool, float, Vector2, Vector2) {
        offered.push_back(&body);
        if (offered.size() == 1) {
            // The first push destroys itself and the last body.
            const std::size_t self = &body == w.bodies[0].get() ? 0 : (&body == w.bodies[1].get() ? 1 : 2);
            // Whichever body comes first, one survives: if it is 1, then 1 and 2 go and 0 is still
            // offered, making two offers.
            w.bodies[self].reset();
            w.bodies[self == 2 ? 0 : 2].reset();
            // Asks for a push on a body that no longer exists; Explode has to notice this before
            // applying the force.
            return true;
        }
        return true;
    };
    w.world.Explode(centre, 10.0f, 300.0f, ALL, NONE);
    EXPECT_EQ(offered.size(), 2u);
}

TEST(Explode, AnExplosionSetOffFromTheCallbackLetsTheOuterOneFinish)
{
    BlastWorld w;
    w.Add({330, 320});
    w.Add({340, 320});
    w.Add({350, 320});
    int offered = 0;
    bool chained = false;
    w.world.explosionCallback = [&](Body&, bool, float, Vector2, Vector2) {
        ++offered;
        if (!chained) {
            // Set before the nested call, because that call enters this same callback and would
            // otherwise recurse without end.
            chained = true;
            // A second blast from the same spot: force 6 gives 5.4, 4.8 and 4.2.
            w.world.Explode(centre, 6.0f, 100.0f, ALL, NONE);
        }
        return true;
    };
    w.world.Explode(centre, 10.0f, 100.0f, ALL, NONE);
    EXPECT_EQ(offered, 6);
    // Both blasts add to the same force: at 10 px, 10 * (1 - 10/100) = 9 plus 6 * 0.9 = 5.4 makes
    // 14.4.
    const float expected[] = {9.0f + 5.4f, 8.0f + 4.8f, 7.0f + 4.2f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(w.points[i]->_force.X, expected[i], 1e-4f) << i;
        EXPECT_EQ(w.points[i]->_force.Y, 0.0f) << i;
        EXPECT_FALSE(w.bodies[i]->isProcessed);
    }
}

} // namespace
