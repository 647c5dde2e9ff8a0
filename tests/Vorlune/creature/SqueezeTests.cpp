/*
 * Checks how a creature folds toward a point and unfolds again, driven by its squeezing value: 0
 * is free, 1 completely folded. Each test loads the same room, spawns a creature and either steps
 * the world or calls ProcessSqueeze directly. The value and its target decide the nodes' scale,
 * gravity, sponge, repel and collision mask, while SqueezeTo, AutoUnsqueeze and Unsqueeze steer
 * the target and sweep speed. The last test covers tentacle throws made halfway through a squeeze.
 */
#include "CreatureWorld.h"

#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

// Tested through & as one group: one bit left set while folding, or lost afterwards, fails a test,
// while the mask's other bits are free to differ.
constexpr CollisionMask squeezeFlags = CollisionMask(0x189003);

struct Squeeze : ::testing::Test {
    CreatureWorld world;
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The five nodes by default matter to EachNodeComesFreeInListOrder, whose table of expected
    // scales has exactly five entries.
    Creature& Spawn(Vector2 at, int nodes = 5) { return world.Players().SpawnMonster(nodes, at, false); }
};

} // namespace

TEST_F(Squeeze, ASpawnedCreatureUnfoldsIn43StepsAndThenFallsFree)
{
    Creature& c = Spawn(Vector2(100, 220));
    ASSERT_EQ(c.NodeCount(), 5);
    // One step short of the end: the value must still be above 0 here and reach 0 with the single
    // step that follows.
    world.Step(42);
    EXPECT_GT(c.squeezing->current, 0.0f);
    EXPECT_TRUE(c.IsSqueezing());
    EXPECT_FALSE(c.invulnerability->IsFinished()) << "restarted every squeezing step";
    for (MonsterNode* n : c.allNodes)
        EXPECT_EQ(n->center->gravityMultiplier, 0.0f);
    world.Step();
    world.Settle();
    EXPECT_EQ(c.squeezing->current, 0.0f);
    EXPECT_FALSE(c.IsSqueezing());
    EXPECT_FLOAT_EQ(c.SqueezingProgress(), 1.0f);
    for (MonsterNode* n : c.allNodes) {
        EXPECT_EQ(n->scale, 1.0f);
        EXPECT_EQ(n->center->gravityMultiplier, 1.0f);
        // 0.8 and 0.5 are the values at full scale; a folding node has them multiplied by its
        // scale.
        EXPECT_EQ(n->Body().sponge, 0.8f);
        EXPECT_EQ(n->Body().repel, 0.5f);
        EXPECT_TRUE(Physics::Meets(n->Body().collideWith, CollisionMask::LEVEL_BLOCK));
        EXPECT_EQ(n->Body().collideWith & squeezeFlags, squeezeFlags);
    }
    // Free, the nodes drop onto the floor (its top at 240) and spread apart.
    world.Step(120);
    world.Settle();
    float lowest = 0, spread = 0;
    for (MonsterNode* n : c.allNodes) {
        lowest = std::max(lowest, n->Position().Y);
        spread = std::max(spread, Vector2::Distance(n->Position(), c.allNodes[0]->Position()));
        EXPECT_LT(n->Position().Y, 240.0f);
    }
    EXPECT_GT(lowest, 225.0f);
    EXPECT_GT(spread, 10.0f);
}

TEST_F(Squeeze, EachNodeComesFreeInListOrder)
{
    Creature& c = Spawn(Vector2(100, 100));
    world.Settle();
    const Vector2 point(300, 100);
    c.squeezingTargetPosition = point;
    c.squeezing->Set(0.5f);
    for (MonsterNode* n : c.allNodes) {
        // Velocity and force start non-zero so that their scaling shows: node 0, at scale 0.2,
        // must keep 2 * 0.2 = 0.4 of its speed.
        n->center->SetVelocity(Vector2(2, 0));
        n->center->SetForce(Vector2(0, 1));
    }
    const Vector2 before = c.allNodes[0]->Position();
    c.ProcessSqueeze();
    // At a value of 0.5 the scale depends on the place in the list, from 0.2 for the first node to
    // 0.8 for the last.
    const float expected[] = {0.2f, 0.4f, 0.5f, 0.6f, 0.8f};
    for (size_t i = 0; i < 5; ++i) {
        MonsterNode& n = *c.allNodes[i];
        EXPECT_FLOAT_EQ(n.scale, expected[i]) << i;
        EXPECT_FLOAT_EQ(n.Body().sponge, expected[i] * 0.8f) << i;
        EXPECT_FLOAT_EQ(n.Body().repel, expected[i] * 0.5f) << i;
        EXPECT_FLOAT_EQ(n.center->Velocity().X, 2 * expected[i]) << i;
        EXPECT_FLOAT_EQ(n.center->Force().Y, expected[i]) << i;
        // Folding: no collisions with the level or biomass, and the centre drawn toward the point.
        EXPECT_EQ(n.Body().collideWith & squeezeFlags, CollisionMask::NONE) << i;
        // The old position follows the pull, so the move is not left behind as a difference
        // between the two.
        EXPECT_EQ(n.center->OldPosition(), n.Position());
        for (JointWrapper* j : n.connections)
            EXPECT_DOUBLE_EQ(j->joint.unbreakableUntil, world.clock.time + 2.0);
    }
    // The pull covers the value times a tenth of the remaining way, here 5%: from x = 100 toward
    // 300 that is 10 px.
    const Vector2 moved = before + (point - before) * 0.5f * 0.1f;
    EXPECT_NEAR(c.allNodes[0]->Position().X, moved.X, 1e-3f);

    // Unfolding gives the mask back at once.
    c.squeezing->target = 0;
    // With no sweep speed the value cannot run down to 0 first, so the mask has to come back
    // because of the target alone.
    c.squeezing->sweepSpeed = 0;
    c.ProcessSqueeze();
    for (MonsterNode* n : c.allNodes)
        EXPECT_EQ(n->Body().collideWith & squeezeFlags, squeezeFlags);
}

TEST_F(Squeeze, SqueezeToKeepsOrJumpsTheValueAndReleasesEverything)
{
    Creature& c = Spawn(Vector2(100, 220));
    world.Step(60);
    world.Settle();
    ASSERT_FALSE(c.IsSqueezing());
    MonsterNode& n = *c.allNodes[0];
    n.adhesives.push_back({});
    MovementTentacle& t = n.movementTentacles[0];
    t.isActive = true;
    t.isGrabbed = true;
    // Both times lie a second back, so the tentacle counts as landed and not as still in flight.
    t.shootTime = t.shootEndTime = world.clock.time - 1;

    c.SqueezeTo(Vector2(50, 50), -1, 2.0f, true);
    EXPECT_EQ(c.squeezing->current, 0.0f) << "a negative start keeps the value";
    EXPECT_EQ(c.squeezing->target, 1.0f);
    EXPECT_EQ(c.squeezing->sweepSpeed, 2.0f);
    EXPECT_EQ(c.squeezingTargetPosition, Vector2(50, 50));
    EXPECT_TRUE(n.adhesives.empty());
    EXPECT_TRUE(t.IsPullingBack());
    EXPECT_FALSE(t.IsGrabbed());

    c.SqueezeTo(Vector2(60, 50), 0.7f, 1.4f, false);
    EXPECT_EQ(c.squeezing->current, 0.7f);
    EXPECT_FALSE(c.IsCompletelySqueezed());
    c.squeezing->current = 1;
    EXPECT_TRUE(c.IsCompletelySqueezed());
}

TEST_F(Squeeze, AutoUnsqueezeUnfoldsOnTheFirstCompletelySqueezedStep)
{
    Creature& c = Spawn(Vector2(100, 220));
    world.Settle();
    c.squeezing->target = 1;
    c.squeezing->current = 0.99f;
    c.AutoUnsqueeze(Vector2(400, 200), 1);
    c.ProcessSqueeze();
    EXPECT_EQ(c.autoUnsqueeze, 0);
    EXPECT_EQ(c.squeezing->target, 0.0f);
    EXPECT_EQ(c.squeezing->sweepSpeed, 1.4f);
    // Neighbouring nodes are laid 0.1 px apart, so the fifth is at most 0.4 px from the point,
    // within the 0.5 allowed.
    for (MonsterNode* n : c.allNodes)
        EXPECT_LT(Vector2::Distance(n->Position(), Vector2(400, 200)), 0.5f);
}

TEST_F(Squeeze, UnsqueezeLaysTheNodesOnASmallSpiralAndWakesTheirBodies)
{
    Creature& c = Spawn(Vector2(100, 220));
    world.Settle();
    MonsterNode& first = *c.allNodes[0];
    // The body is taken out of the simulation by hand, so that being active and dynamic afterwards
    // can only come from Unsqueeze.
    first.Body().SetIsDynamic(false);
    first.Body().RemoveReferences();
    first.movementTentacles[2].isActive = true;
    c.allNodes[1]->center->SetVelocity(Vector2(3, 3));
    c.autoUnsqueeze = 5;
    c.Unsqueeze(Vector2(300, 150), 2.0f);
    EXPECT_EQ(c.autoUnsqueeze, 0);
    EXPECT_EQ(c.squeezing->target, 0.0f);
    EXPECT_EQ(c.squeezing->sweepSpeed, 2.0f);
    EXPECT_EQ(first.Position(), Vector2(300, 150));
    EXPECT_TRUE(first.Body().IsActive());
    EXPECT_TRUE(first.Body().IsDynamic());
    EXPECT_FALSE(first.movementTentacles[2].IsActive());
    for (size_t i = 1; i < c.allNodes.size(); ++i) {
        EXPECT_NEAR(Vector2::Distance(c.allNodes[i]->Position(), c.allNodes[i - 1]->Position()), 0.1f, 1e-4f);
        EXPECT_EQ(c.allNodes[i]->center->Velocity(), Vector2());
    }
}

TEST_F(Squeeze, WhileSqueezingEveryThrowMissesOrHoldsBeyondTheChamber)
{
    Creature& c = Spawn(Vector2(100, 220));
    world.Settle();
    c.squeezing->Set(0.5f);
    MonsterNode& n = *c.allNodes[0];
    n.SetPosition(Vector2(100, 220));
    MovementTentacle& toFloor = n.movementTentacles[0];
    // Shoot returns true even for a throw that will miss; the miss is only told by FailedToGrab.
    ASSERT_TRUE(toFloor.Shoot(Vector2(0, 1), 1, 1, false));
    EXPECT_TRUE(toFloor.FailedToGrab()) << "the floor 20 px away is not cast for";
    EXPECT_FALSE(toFloor.IsChamberGrab());

    // The node at (100, 220) now lies outside the chamber, so a throw to the right ends beyond it
    // and holds there.
    world.chamberBounds = Engine::AABB(0, 0, 100, 100);
    MovementTentacle& far = n.movementTentacles[1];
    ASSERT_TRUE(far.Shoot(Vector2(1, 0), 1.5f, 1, false));
    EXPECT_TRUE(far.IsChamberGrab());
    EXPECT_FALSE(far.FailedToGrab());
}
