/*
 * Checks what nodes do while a creature lives: rerouting long joints, reacting to bodies and
 * walls, returning to the pool and letting go with tentacles. Tests set state directly on nodes,
 * the creature or the world, call a method, and read the result from joints, adhesives, tentacles
 * or the sounds, blood and discharges the world records. Squeezing blocks several of these paths,
 * so the fixture starts it at zero and tests raise it where that matters. Clock and frame are set
 * by hand, so the order of calls decides what is on cooldown or on duty.
 */
#include "CreatureWorld.h"

#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

struct Upkeep : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
        creature->squeezing->current = creature->squeezing->target = 0;
    }
    // Gives the node to the fixture's creature unless another owner is named, which is how tests
    // make alien nodes.
    MonsterNode& Node(Vector2 at, Creature* owner = nullptr)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        (owner ? owner : creature)->AddExistingNode(n, nullptr);
        // The tests run no physics step, so the bounds are brought up to date by hand for searches
        // that look for bodies by position.
        n.Body().UpdateAABB();
        return n;
    }
    // Builds a contact at the node's centre. The velocity given here belongs to the contact and is
    // separate from the speed of the node's own point; the bounce feedback uses both.
    Physics::WallCollision Wall(MonsterNode& n, Vector2 normal, Vector2 velocity)
    {
        Physics::WallCollision w(&n.Body(), Vector2(0, 0), n.Position(), normal, Vector2(), 0);
        w.velocity = velocity;
        return w;
    }
};

} // namespace

TEST_F(Upkeep, OptimizeConnectionReroutesLongJointsThroughANodeBetween)
{
    MonsterNode& a = Node(Vector2(50, 100));
    MonsterNode& n = Node(Vector2(110, 100));
    // Stands midway on the 60 pixel line from a to n, which makes it the node to reroute through.
    MonsterNode& e = Node(Vector2(80, 100));
    a.Connect(n);

    a.connections[0]->joint.unbreakableUntil = 5.0;
    EXPECT_FALSE(a.OptimizeConnection(0)) << "still unbreakable";
    // Lifts the protection again, so the same joint can now be replaced.
    a.connections[0]->joint.unbreakableUntil = Physics::StretchableJoint::neverBreakableBefore;

    ASSERT_TRUE(a.OptimizeConnection(0));
    ASSERT_EQ(a.ConnectedNodes(), 1);
    EXPECT_EQ(a.connectedNodes[0], &e);
    ASSERT_EQ(e.ConnectedNodes(), 2);
    // Index 1, because e is joined to a first and to n second. The long joint is gone from both
    // ends: a and n now list e in its place.
    EXPECT_EQ(e.connectedNodes[1], &n);
    EXPECT_EQ(n.connectedNodes[0], &e);
}

TEST_F(Upkeep, OptimizeConnectionLeavesShortFreeAndForeignCrossings)
{
    Creature& other = world.Players().SpawnMonster(0, Vector2(300, 100), false);
    MonsterNode& a = Node(Vector2(50, 100));
    MonsterNode& near = Node(Vector2(75, 100));
    MonsterNode& far = Node(Vector2(110, 100));
    a.Connect(near);
    EXPECT_FALSE(a.OptimizeConnection(0)) << "25 apart: below 30";
    a.Disconnect(0, false);
    // At x 75 this node would lie between a at 50 and far at 110. Taking its body out of the world
    // keeps the line empty for the next check.
    near.Body().SetIsDynamic(false);
    near.Body().RemoveReferences();
    a.Connect(far);
    EXPECT_FALSE(a.OptimizeConnection(0)) << "nothing between";
    // Same kind of spot as the node that was used for rerouting above; only the owner differs, and
    // that is enough to refuse it.
    MonsterNode& alien = Node(Vector2(80, 100), &other);
    (void)alien;
    EXPECT_FALSE(a.OptimizeConnection(0)) << "another creature's node between";
    EXPECT_EQ(a.connectedNodes[0], &far);

    // A broken joint is simply removed on both sides. The result is still true, because the
    // connection at that index changed.
    a.connections[0]->joint.isBroken = true;
    EXPECT_TRUE(a.OptimizeConnection(0));
    EXPECT_EQ(a.ConnectedNodes(), 0);
    EXPECT_EQ(far.ConnectedNodes(), 0);
}

// Each Reset clears isReached, but it looks at joints only when the shared check gives the caller
// its turn. The check counts callers from 0 and picks the one whose slot matches the frame.
TEST_F(Upkeep, ResetChecksOnItsDutySlotOnlyAndNotWhileSqueezing)
{
    MonsterNode& a = Node(Vector2(50, 100));
    MonsterNode& n = Node(Vector2(110, 100));
    MonsterNode& e = Node(Vector2(80, 100));
    a.Connect(n);
    a.isReached = true;
    // Frame 1 with 16 slots: only the caller in slot 1 is on duty.
    world.host.frame = 1;
    world.structureCheck.Reset();
    // First caller after the restart, so slot 0 on frame 1: the flag is cleared and the long joint
    // stays.
    a.Reset();
    EXPECT_FALSE(a.isReached);
    EXPECT_EQ(a.connectedNodes[0], &n);

    creature->squeezing->current = 0.5f;
    // Second caller, slot 1, which matches the frame. Squeezing alone now prevents the reroute.
    a.Reset();
    EXPECT_EQ(a.connectedNodes[0], &n) << "on duty, but squeezing";

    creature->squeezing->current = 0;
    world.host.frame = 2;
    world.structureCheck.Reset();
    // These two calls use up slots 0 and 1, so the Reset below is slot 2 and matches frame 2.
    world.structureCheck.IsOnDuty();
    world.structureCheck.IsOnDuty();
    a.Reset();
    EXPECT_EQ(a.connectedNodes[0], &e);
}

TEST_F(Upkeep, CollisionsOfTwoLeavesOfOneNodeMakeATriangle)
{
    MonsterNode& hub = Node(Vector2(100, 100));
    MonsterNode& a = Node(Vector2(90, 120));
    MonsterNode& b = Node(Vector2(110, 120));
    MonsterNode& c = Node(Vector2(140, 100));
    MonsterNode& d = Node(Vector2(150, 120));
    hub.Connect(a);
    hub.Connect(b);
    c.Connect(d);
    // Calls the handler directly with empty vectors, since only the two bodies matter for joining.
    const auto touch = [](MonsterNode& x, MonsterNode& y) {
        x.OnCollision(Physics::BodyCollision(&x.Body(), &y.Body(), Vector2(), Vector2()));
    };
    touch(a, d);
    EXPECT_EQ(a.ConnectedNodes(), 1) << "leaves of different nodes";
    creature->squeezing->current = 1;
    touch(a, b);
    EXPECT_EQ(a.ConnectedNodes(), 1) << "squeezing";
    creature->squeezing->current = 0;
    touch(a, b);
    EXPECT_EQ(a.ConnectedNodes(), 2);
    EXPECT_EQ(b.ConnectedNodes(), 2);
    // Both nodes hold the same new wrapper, next to the one each already has to the hub.
    EXPECT_EQ(a.connections[1], b.connections[1]);

    // Only a node of exactly the node class counts as one.
    struct OtherKind : MonsterNode {};
    OtherKind other;
    other.Initialize(world, Vector2(130, 130), 10);
    creature->AddExistingNode(other, nullptr);
    MonsterNode& e = Node(Vector2(70, 120));
    c.Connect(other);
    c.Connect(e);
    // Leaves c with other and e, two leaves of one node. The touch would make a triangle if the
    // type were accepted.
    c.Disconnect(d, false);
    touch(e, other);
    EXPECT_EQ(e.ConnectedNodes(), 1);
    // The creature outlives this local node. The last entry is e, so it is dropped first, then
    // other is looked up and erased, and its joints are cut before the scope ends.
    creature->allNodes.pop_back();
    creature->allNodes.erase(std::find(creature->allNodes.begin(), creature->allNodes.end(), &other));
    other.DisconnectAll();
}

TEST_F(Upkeep, ShieldedBodiesGoToTheShieldAndDeadAliensAreIgnored)
{
    // Keeps the names of the steps in call order, so the test can tell which came first.
    struct Recorder : Objects::ICreatureParts {
        std::vector<std::string> steps;
        void Step(const char* m) override { steps.emplace_back(m); }
    } recorder;
    creature->parts = &recorder;
    MonsterNode& a = Node(Vector2(100, 100));
    Physics::PhysicalPoint point(Vector2(120, 100), 1, 1, 0);
    Physics::Bodies::SinglePointBody shield(&world.physics, &point, 5, 1, false, 1);
    // A second flag is combined in, so comparing for equality with CANT_GRAB_SHIELDED alone would
    // not recognise this shield.
    shield.grabImportance = Physics::GrabPriority(static_cast<int32_t>(Physics::GrabPriority::CANT_GRAB_SHIELDED) |
                                                  static_cast<int32_t>(Physics::GrabPriority::EXCLUSIVE));
    a.OnCollision(Physics::BodyCollision(&a.Body(), &shield, Vector2(), Vector2()));
    ASSERT_FALSE(recorder.steps.empty());
    EXPECT_EQ(recorder.steps.front(), "ShieldHurt");
    EXPECT_EQ(world.discharges.size(), 1u) << "the shock itself";

    // A dead creature's node is alien biomass: the contact stops there.
    Creature& dead = world.Players().SpawnCocoon(Vector2(300, 100));
    MonsterNode& cocoon = *dead.allNodes[0];
    // The cocoon may have joints of its own, so its count is compared with the earlier one and not
    // with zero.
    const int before = cocoon.ConnectedNodes();
    a.OnCollision(Physics::BodyCollision(&a.Body(), &cocoon.Body(), Vector2(), Vector2()));
    EXPECT_EQ(cocoon.ConnectedNodes(), before);
    EXPECT_EQ(a.ConnectedNodes(), 0);
    EXPECT_EQ(recorder.steps.size(), 2u) << "the shock's own hurt, nothing more";
}

TEST_F(Upkeep, WallContactsAddAdhesivesAndBounceFeedback)
{
    MonsterNode& a = Node(Vector2(100, 100));
    // The node's own speed must be high enough for any bounce feedback; the contact's velocity
    // then sets how strong it is.
    a.center->SetVelocity(Vector2(0, 4));
    world.clock.time = 10.0;
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 4)));
    EXPECT_TRUE(a.IsTouchingWalls());
    // The normal turned by a quarter: (x, y) becomes (y, -x), so (0, -1) gives (-1, -0).
    EXPECT_EQ(a.wallDirection, Vector2(-1, -0.0f));
    ASSERT_EQ(a.adhesives.size(), 1u);
    const Objects::Adhesive& ad = a.adhesives[0];
    // The reach varies between adhesives, so the test checks the range from 30 up to but not
    // including 46.
    EXPECT_GE(ad.maxDistance, 30.0f);
    EXPECT_LT(ad.maxDistance, 46.0f);
    EXPECT_EQ(ad.direction, Vector2(0, -1));
    // Against the normal by the node's radius of 10, which puts the target at (100, 110), on the
    // wall side of the node.
    EXPECT_EQ(ad.offset, Vector2(0, 10));
    EXPECT_EQ(ad.targetPoint, Vector2(100, 110));
    // impact = |n.v| + |v| x 0.25 = 5: volume min(1, 3), one blood particle outside collision.
    ASSERT_EQ(world.played.size(), 1u);
    EXPECT_EQ(world.played[0].path, "sounds/monster/biomass_bounce");
    EXPECT_EQ(world.played[0].volume, 1.0f);
    EXPECT_EQ(world.played[0].position, Vector2(100, 100));
    ASSERT_EQ(world.blood.size(), 1u);
    EXPECT_EQ(world.blood[0].speed, 0.2f);
    EXPECT_EQ(world.blood[0].color, Framework::Color(255, 255, 255));
    EXPECT_EQ(creature->lastBounceSoundTime, 10.0);

    // Within 0.1 s: no feedback, no new time.
    world.clock.time = 10.05;
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 4)));
    EXPECT_EQ(world.played.size(), 1u);
    EXPECT_EQ(creature->lastBounceSoundTime, 10.0);
    // A soft contact stores the time without a sound: impact 1.25.
    world.clock.time = 10.2;
    // 1 + 1 x 0.25 = 1.25. Volume is the impact minus 2, capped at 1, so nothing is left to play,
    // yet the cooldown starts again.
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 1)));
    EXPECT_EQ(world.played.size(), 1u);
    EXPECT_EQ(creature->lastBounceSoundTime, 10.2);
    // impact 2.5 while invisible: silent.
    world.clock.time = 10.4;
    creature->invisibility->current = 0.8f;
    // 2 + 2 x 0.25 = 2.5 would be heard at 0.5, but an invisibility of 0.8 mutes it. At 0.7 the
    // same contact plays.
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 2)));
    EXPECT_EQ(world.played.size(), 1u);
    creature->invisibility->current = 0.7f;
    world.clock.time = 10.6;
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 2)));
    ASSERT_EQ(world.played.size(), 2u);
    EXPECT_FLOAT_EQ(world.played[1].volume, 0.5f);

    // The fourth adhesive is the last; none while squeezing.
    EXPECT_EQ(a.adhesives.size(), 4u);
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 0)));
    EXPECT_EQ(a.adhesives.size(), 4u);
    // Emptied first, so the full list can't be the reason that no adhesive is added.
    a.adhesives.clear();
    creature->squeezing->current = 0.3f;
    a.OnWallCollision(a.Body(), Wall(a, Vector2(0, -1), Vector2(0, 0)));
    EXPECT_TRUE(a.adhesives.empty());
}

TEST_F(Upkeep, BloodStaysOutOfForegroundCollisionAndSlowNodesMakeNoSound)
{
    MonsterNode& a = Node(Vector2(8, 100)); // inside the left wall
    a.center->SetVelocity(Vector2(0, 4));
    world.clock.time = 3;
    a.OnWallCollision(a.Body(), Wall(a, Vector2(1, 0), Vector2(-4, 0)));
    EXPECT_EQ(world.played.size(), 1u);
    // The bounce sound still plays; only the particle is dropped, because its position lies inside
    // the wall.
    EXPECT_TRUE(world.blood.empty());
    a.center->SetVelocity(Vector2(0, 0.4f));
    world.clock.time = 4;
    // The contact is as hard as before, but the node itself moves at only 0.4. Feedback stops
    // before the time is stored, so it stays at 3.
    a.OnWallCollision(a.Body(), Wall(a, Vector2(1, 0), Vector2(-4, 0)));
    EXPECT_EQ(world.played.size(), 1u);
    EXPECT_EQ(creature->lastBounceSoundTime, 3.0);
}

TEST_F(Upkeep, CapabilitiesFollowTheCreature)
{
    MonsterNode& a = Node(Vector2(100, 100));
    MonsterNode& b = Node(Vector2(100, 120));
    EXPECT_FALSE(a.get__BombTarget_IsTeleporting());
    // Any squeezing above zero is meant to count as teleporting; 0.2 is well short of a full
    // squeeze.
    creature->squeezing->current = 0.2f;
    EXPECT_TRUE(a.get__BombTarget_IsTeleporting());
    EXPECT_EQ(a.get__BombTarget_TargetObject(), creature);
    EXPECT_FALSE(a.get__Hurtable_IsStunned());
    creature->hurtCooldown->Set();
    EXPECT_TRUE(a.get__Hurtable_IsStunned());
    a.Connect(b);
    // Taken from the node's first joint, so the node needs a connection before this call.
    EXPECT_EQ(a._Impaleable_GetImpalementNormal(nullptr), a.connections[0]->joint.Normal());
    // Starts false to show that the call itself sets it.
    bool remove = false;
    EXPECT_TRUE(a._Impaleable_IsBodyPartImpalable(&a.Body(), remove));
    EXPECT_TRUE(remove);
}

TEST_F(Upkeep, PoolingInvalidatesHandlesAndRevivesCleanly)
{
    MonsterNode& a = Node(Vector2(100, 100));
    MonsterNode& b = Node(Vector2(120, 100));
    a.Connect(b);
    a.center->SetVelocity(Vector2(3, 3));
    a.AddForce(Vector2(1, 1));
    // From here the node is given values that a new one doesn't have, so that the checks after
    // revival can show each one was reset.
    a.growth = 0.5f;
    a.dashing = 1;
    a.isDead = true;
    a.adhesives.push_back({});
    const Engine::Handle<> handle(&a);
    const uint32_t generation = a.Generation();
    world.Players().PendingNodes().Free(a);
    EXPECT_FALSE(handle.IsValid());
    // Handles compare generations, so raising it by one makes every earlier handle to this node
    // invalid even though the object stays in memory.
    EXPECT_EQ(a.Generation(), generation + 1);
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(a.ConnectedNodes(), 0);
    // Freeing one node also clears the entry in its neighbour, which would otherwise list a pooled
    // node.
    EXPECT_EQ(b.ConnectedNodes(), 0);
    EXPECT_EQ(a.center->Velocity(), Vector2());
    EXPECT_EQ(a.center->Force(), Vector2());
    EXPECT_FALSE(a.Body().IsActive());
    EXPECT_FALSE(a.Body().IsDynamic());

    MonsterNode& again = world.Players().PendingNodes().Get(Vector2(200, 50), PlayerManager::NodeResource::NONE);
    // The pool must hand back the same object. The checks below read through a, so a different
    // node would make them meaningless.
    ASSERT_EQ(&again, &a);
    EXPECT_EQ(a.growth, 0.0f);
    EXPECT_EQ(a.Body().sponge, 0.0f);
    EXPECT_TRUE(a.Body().IsActive());
    EXPECT_TRUE(a.Body().IsDynamic());
    EXPECT_FALSE(a.isDead);
    EXPECT_EQ(a.dashing, 0.0f);
    EXPECT_TRUE(a.adhesives.empty());
    EXPECT_EQ(a.Position(), Vector2(200, 50));
    for (const MovementTentacle& t : a.movementTentacles)
        EXPECT_EQ(t.Parent(), &a);
}

TEST_F(Upkeep, AChamberChangeKeepsOnlyTentaclesHoldingInsideIt)
{
    MonsterNode& a = Node(Vector2(100, 100));
    // Puts a tentacle straight into the holding state without a throw. The target is a world
    // position, unless a body is set: then it is an offset from that body.
    const auto arm = [&](MovementTentacle& t, Vector2 tip, bool chamberGrab, bool pullingBack) {
        t.isActive = t.isGrabbed = true;
        t.target = tip;
        t.isChamberGrab = chamberGrab;
        t.isPullingBack = pullingBack;
    };
    auto& t = a.movementTentacles;
    // Of the five, only this one holds inside the chamber without being a chamber grab or already
    // pulling back. The others each fail one condition.
    arm(t[0], Vector2(200, 100), false, false);
    arm(t[1], Vector2(600, 100), false, false);
    arm(t[2], Vector2(200, 100), true, false);
    arm(t[3], Vector2(200, 100), false, true);
    Physics::PhysicalPoint point(Vector2(150, 150), 1, 1, 0);
    Physics::Bodies::SinglePointBody body(&world.physics, &point, 4, 1, false, 1);
    arm(t[4], Vector2(400, 0), false, false);
    t[4].bodyTarget = &body; // tip (550, 150): outside
    world.Players().OnChamberActivate();
    EXPECT_TRUE(t[0].IsActive());
    for (int i : {1, 2, 3, 4}) {
        EXPECT_FALSE(t[i].IsActive()) << i;
        EXPECT_FALSE(t[i].IsGrabbed()) << i;
    }
}

TEST_F(Upkeep, PullingBackStartsTheRetractionOrMarksAFlight)
{
    MonsterNode& a = Node(Vector2(100, 100));
    world.clock.time = 5;
    Physics::PhysicalPoint point(Vector2(160, 100), 1, 1, 0);
    Physics::Bodies::SinglePointBody held(&world.physics, &point, 4, 1, false, 1);
    Engine::GameObject owner;
    // UngrabWithUserData matches on this pointer, so it decides which tentacle lets go.
    held.userData = &owner;
    auto& t = a.movementTentacles;
    // Holding on a wall, on the held body, and one still flying.
    t[0].isActive = t[0].isGrabbed = true;
    t[0].target = Vector2(100, 40);
    t[0].normal = Vector2(0, 1);
    t[0].random = 1;
    // Before the clock's 5, so the throw is over. Tentacle 2 ends at 5.1 and is therefore still in
    // flight.
    t[0].shootEndTime = 4;
    t[1].isActive = t[1].isGrabbed = true;
    t[1].bodyTarget = &held;
    t[1].target = Vector2(-4, 0);
    t[1].shootEndTime = 4;
    t[2].isActive = true;
    t[2].shootEndTime = 5.1;

    // Null matches no holder here: tentacle 1 holds a body with an owner, and tentacle 0, which
    // holds a wall, stays put as well.
    creature->UngrabWithUserData(nullptr);
    EXPECT_TRUE(t[1].IsGrabbed());
    creature->UngrabWithUserData(&owner);
    EXPECT_FALSE(t[1].IsGrabbed());
    EXPECT_TRUE(t[1].isPullingBack);
    EXPECT_TRUE(t[1].slowHide);
    EXPECT_DOUBLE_EQ(t[1].shootEndTime, 5.5); // 0.5 s
    EXPECT_TRUE(t[0].IsGrabbed());

    a.adhesives.push_back({});
    // Lets go of everything at once, and the true asks for the fast retraction of 0.3 s in place
    // of 0.5.
    a.ReleaseAllTentaclesAndAdhesives(true);
    EXPECT_TRUE(a.adhesives.empty());
    EXPECT_TRUE(t[0].isPullingBack);
    EXPECT_DOUBLE_EQ(t[0].shootEndTime, 5.3); // fast: 0.3 s
    // The rope runs from the owner to 4 pixels off the anchor.
    EXPECT_EQ(t[0].positions[0], Vector2(100, 100));
    // The anchor (100, 40) with normal (0, 1) moves 4 pixels against the normal to (100, 36). The
    // last rope point adds a swing of 16 along its table angle, scaled by 0.3 in Y.
    EXPECT_NEAR(t[0].positions[24].X, 100.0f + 16 * MovementTentacle::angles[24].X, 1e-3f);
    EXPECT_NEAR(t[0].positions[24].Y, 36.0f + 16 * 0.3f * MovementTentacle::angles[24].Y, 1e-3f);
    // A throw in flight comes back without holding; a fast pull of one retracting shortens it.
    EXPECT_FALSE(t[2].isPullingBack);
    EXPECT_TRUE(t[2].FailedToGrab());
    // The clock still stands at 5. The slow retraction was due to end at 5.5, and the fast pull
    // brings that forward to between 5.3 and 5.33.
    t[1].PullBack(true);
    EXPECT_LE(t[1].shootEndTime, 5.33);
    EXPECT_GE(t[1].shootEndTime, 5.3);
}
