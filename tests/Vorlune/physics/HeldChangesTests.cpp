/*
 * Checks that changes made between Update and SynchronizeWithMainThread show up at the
 * synchronisation, or, for a direct removal, at the step after it. Most tests share one pattern:
 * Update opens the window, a change is made, the old state is checked, SynchronizeWithMainThread
 * closes the window and the new state is checked. The fixture supplies a dynamic body, mover, and
 * a static one, wall. Point state is read from the underscored fields because the accessors throw
 * while a point is handed to the thread.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"

using namespace PhysicsTesting;

namespace {

// While the collision pass may run (between Update and the next synchronisation), changes to
// bodies and points the pass reads are held back and replayed, in order, at synchronisation.
class HeldChangeTest : public testing::Test {
protected:
    HeldChangeTest()
    {
        // The level comes first, so that a grid is there when Activate lists the wall in its
        // buckets.
        world.SetLevel(&grid);
        mover.SetIsDynamic(true);
        wall.Activate();
    }
    bool ListedIn(std::int32_t bx, std::int32_t by, const Body& body)
    {
        const auto& objects = grid.GetBucket(bx, by)->objects;
        return std::find(objects.begin(), objects.end(), &body) != objects.end();
    }

    // Members are destroyed in reverse order, so each body goes before its point, and the world
    // before the grid and host it was given.
    TestHost host;
    TestGrid grid{4, 4};
    PhysicsSystem world{host};
    PhysicalPoint moverPoint{Vector2(80, 80), 1, 1, 0};
    ProbeBody mover{&world, &moverPoint};
    PhysicalPoint wallPoint{Vector2(16, 16), 1, 1, 0};
    ProbeBody wall{&world, &wallPoint}; // static, listed in bucket (0, 0)
};

TEST_F(HeldChangeTest, MovesOfStaticBodiesWaitForTheHandBack)
{
    world.Update();
    wall.MoveTo(Vector2(48, 16));
    EXPECT_EQ(wallPoint._position, Vector2(16, 16));
    EXPECT_TRUE(ListedIn(0, 0, wall));
    EXPECT_FALSE(ListedIn(1, 0, wall));
    world.SynchronizeWithMainThread();
    EXPECT_EQ(wallPoint._position, Vector2(48, 16));
    EXPECT_EQ(wallPoint._velocity, Vector2(32, 0)); // a move, replayed as one
    // The box sweeps from the old to the new position.
    EXPECT_TRUE(ListedIn(0, 0, wall));
    // Buckets are 32 pixels wide. The box has half size 4, so the sweep from x 16 to 48 covers 12
    // to 52 and crosses the border at 32.
    EXPECT_TRUE(ListedIn(1, 0, wall));

    world.Update();
    wall.TeleportTo(Vector2(16, 48));
    wallPoint.SetPosition(Vector2(20, 50));
    wallPoint.AddForce(Vector2(1, 0));
    wallPoint.AddForce(Vector2(1, 0));
    EXPECT_EQ(wallPoint._force, Vector2());
    world.SynchronizeWithMainThread();
    EXPECT_EQ(wallPoint._position, Vector2(20, 50));
    // SetPosition leaves the old position alone, so this is still the teleport's target.
    EXPECT_EQ(wallPoint._oldPosition, Vector2(16, 48));
    EXPECT_EQ(wallPoint._velocity, Vector2());
    // Both calls are replayed, 1 + 1 = 2; keeping just the latest one would give 1.
    EXPECT_EQ(wallPoint._force, Vector2(2, 0));
    EXPECT_TRUE(ListedIn(0, 1, wall));
    EXPECT_FALSE(ListedIn(0, 0, wall));
    EXPECT_FALSE(ListedIn(1, 0, wall));
}

TEST_F(HeldChangeTest, ListingChangesReplayInTheOrderMade)
{
    PhysicalPoint p(Vector2(112, 112), 1, 1, 0);
    ProbeBody late(&world, &p);
    world.Update();
    late.Activate();
    late.Deactivate();
    // The reverse of the pair above, so the end states must differ: late stays unlisted, wall
    // stays listed, and only once.
    wall.Deactivate();
    wall.Activate();
    EXPECT_FALSE(ListedIn(3, 3, late));
    EXPECT_FALSE(late.IsActive());
    world.SynchronizeWithMainThread();
    EXPECT_FALSE(late.IsActive());
    EXPECT_FALSE(ListedIn(3, 3, late));
    EXPECT_TRUE(wall.IsActive());
    EXPECT_TRUE(ListedIn(0, 0, wall));
    EXPECT_EQ(grid.GetBucket(0, 0)->objects.size(), 1u);

    world.Update();
    late.Activate();
    world.SynchronizeWithMainThread();
    EXPECT_TRUE(ListedIn(3, 3, late));
}

TEST_F(HeldChangeTest, AdditionsJoinTheDynamicListAtTheHandBack)
{
    PhysicalPoint a(Vector2(40, 40), 1, 1, 0), b(Vector2(50, 50), 1, 1, 0);
    ProbeBody added(&world, &a), changedMind(&world, &b);
    world.Update();
    added.SetIsDynamic(true);
    changedMind.SetIsDynamic(true);
    changedMind.SetIsDynamic(false);
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&mover}));
    EXPECT_FALSE(added.IsDynamic());
    world.SynchronizeWithMainThread();
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&mover, &added}));
    EXPECT_TRUE(added.IsDynamic());
    // mover holds index 0, so the newcomer is appended at 1.
    EXPECT_EQ(added.DynamicIndex(), 1);
    EXPECT_FALSE(changedMind.IsDynamic());
    EXPECT_EQ(changedMind.DynamicIndex(), -1);
}

TEST_F(HeldChangeTest, DirectRemovalDuringThePassWaitsForTheNextStep)
{
    world.Update();
    // This goes to the removal queue that Update empties, so the synchronisation alone leaves
    // mover in the list.
    world.RemoveDynamicBody(mover);
    EXPECT_EQ(world.DynamicBodies().size(), 1u);
    world.SynchronizeWithMainThread();
    EXPECT_EQ(world.DynamicBodies().size(), 1u);
    world.Update();
    EXPECT_TRUE(world.DynamicBodies().empty());
    EXPECT_EQ(mover.DynamicIndex(), -1);
    world.SynchronizeWithMainThread();
}

TEST_F(HeldChangeTest, AGoneBodyOrPointLeavesNothingToReplay)
{
    auto p = std::make_unique<PhysicalPoint>(Vector2(40, 40), 1, 1, 0);
    auto body = std::make_unique<ProbeBody>(&world, p.get());
    world.Update();
    body->Activate();
    body->SetIsDynamic(true);
    p->SetPosition(Vector2(1, 1));
    // The body goes before the point, since it holds a raw pointer to it.
    body.reset();
    p.reset();
    world.SynchronizeWithMainThread();
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&mover}));
    // Bucket (1, 1) holds (40, 40), where a replayed Activate would have listed the body.
    EXPECT_EQ(grid.GetBucket(1, 1)->objects.size(), 0u);
}

TEST_F(HeldChangeTest, PointsWithoutAWorldChangeAtOnce)
{
    PhysicalPoint loose(Vector2(0, 0), 1, 1, 0);
    world.Update();
    loose.SetPosition(Vector2(3, 3));
    EXPECT_EQ(loose._position, Vector2(3, 3));
    world.SynchronizeWithMainThread();
}

} // namespace
