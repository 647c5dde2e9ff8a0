#include "CreatureWorld.h"

#include "engine/objects/Interface.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "sound/AISoundPropagation.h"
#include "sound/AISoundSystem.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace CreatureTesting;
using Physics::CollisionMask;
using Zividuz::Sounds::AISoundType;

namespace {

// A body on the throw line whose object may hear.
struct Listener : Engine::GameObject {
    struct Heard {
        Vector2 position;
        float intensity;
        AISoundType type;
    };
    std::vector<Heard> heard;
    // The body keeps the addresses of this point and of the Listener itself, so a Listener must
    // stay where it was built. Members are destroyed in reverse order, so the body goes before the
    // point it refers to.
    Physics::PhysicalPoint point;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    Listener(Physics::PhysicsSystem& physics, Vector2 at, uint32_t interfaces, CollisionMask flags)
        : GameObject(interfaces), point(at, 1.0f, 1.0f, 0.0f)
    {
        // The 6 px here puts the near rim of a body centred at x 150 at x 144, the figure the
        // tests expect a throw from the left to reach.
        body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, &point, 6.0f, 1.0f, false, 1.0f);
        body->collisionFlags = flags;
        // Ties the body back to its game object; UngrabWithUserData is later called with that same
        // object to find the tentacle holding it.
        body->userData = this;
        body->SetIsDynamic(false);
        body->Activate();
        body->UpdateAABB();
    }
    void _Hearing_HearSound(Vector2 position, float intensity, AISoundType type) override
    {
        heard.push_back({position, intensity, type});
    }
};

struct Tentacles : ::testing::Test {
    // The creature is a bare pointer into this world, so it is usable only after SetUp and only as
    // long as the fixture lives.
    CreatureWorld world;
    Creature* creature = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
        creature->squeezing->Set(0);
    }
    // Takes a node from the player manager's pending pool and attaches it to the creature. The
    // body's bounds are refreshed at once so that they match the requested position before any
    // throw is made.
    MonsterNode& Node(Vector2 at)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, nullptr);
        n.Body().UpdateAABB();
        return n;
    }
    double Now() const { return world.clock.time; }
    // Moves the time only. A tentacle whose flight or retraction has run out changes state at the
    // next Update, not here.
    void Advance(double seconds) { world.clock.time += seconds; }
    // Thrown at the floor 40 px below and held.
    MovementTentacle& Holding(MonsterNode& n, bool quiet = false)
    {
        // Always uses slot 0, so a test that needs a second tentacle takes another index. The node
        // has to stand about 40 px above the floor, at y 200, for the throw to land as expected.
        MovementTentacle& t = n.movementTentacles[0];
        // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, quiet));
        // 0.3 s is longer than the slowest flight tested, 0.25 s, so loud and quiet throws have
        // both landed.
        Advance(0.3);
        t.Update({}, true, {}, quiet);
        EXPECT_TRUE(t.IsGrabbed());
        return t;
    }
    // The list mixes throw and grip sounds, so counting by exact path keeps a grip check
    // independent of how many throws came before.
    size_t Played(const std::string& path) const
    {
        size_t count = 0;
        for (const PlayedSound& s : world.played)
            count += s.path == path;
        return count;
    }
};

} // namespace

TEST_F(Tentacles, RefusedThrowsLeaveTheTentacleAsItWas)
{
    MonsterNode& n = Node(Vector2(100, 150));
    MovementTentacle& t = n.movementTentacles[0];

    EXPECT_FALSE(t.Shoot(Vector2(), 0.7f, 0.3f, false));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.maxLengthMultiplier, 0.7f) << "the multipliers are written before the refusal";
    EXPECT_EQ(t.forceMultiplier, 0.3f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN component has to be refused up front; the direction check below also makes sure it has
    // not been left in the tentacle.
    EXPECT_FALSE(t.Shoot(Vector2(nan, 0), 1, 1, false));
    EXPECT_FALSE(t.Shoot(Vector2(1, 0), 0, 1, false)) << "a target on the owner";
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.direction, Vector2(1, 0));

    // A counter of 0 is the water form, which cannot throw. It goes back to 8 so that the next
    // refusals have their own causes.
    n.submersionMorphCounter = 0;
    EXPECT_FALSE(t.Shoot(Vector2(1, 0), 1, 1, false)) << "water form";
    n.submersionMorphCounter = 8;

    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    // A tentacle that is already out refuses a new throw and keeps its first direction, unlike one
    // that is retracting, which remembers the request.
    EXPECT_FALSE(t.Shoot(Vector2(0, 1), 1, 1, false)) << "still out";
    EXPECT_EQ(t.direction, Vector2(1, 0));

    MovementTentacle& own = n.movementTentacles[1];
    // Puts a second node of the same creature 60 px to the right, squarely on the line of the next
    // throw.
    Node(Vector2(160, 150));
    EXPECT_FALSE(own.Shoot(Vector2(1, 0), 1, 1, false)) << "the creature's own biomass";
    EXPECT_FALSE(own.IsActive());

    MovementTentacle& stale = n.movementTentacles[2];
    // The tentacle was reached before its node's generation moved on, so it no longer matches its
    // owner and must refuse. The throw goes up, away from the node at x 160, so that node cannot
    // be the cause.
    n.IncrementGeneration();
    EXPECT_FALSE(stale.Shoot(Vector2(0, -1), 1, 1, false));
    EXPECT_FALSE(stale.IsActive());
}

TEST_F(Tentacles, ReachAndFlightTimeFollowTheStick)
{
    struct Case {
        Vector2 dir;
        float lengthMultiplier;
        bool quiet;
        float reach;
        double flight;
    };
    // The loud flights fit 0.078125 s divided by the stick's length, capped at 0.25 s: a length of
    // 0.5 gives 0.15625, and 0.1 would give 0.78 and is capped. Quiet flights take 0.25 s whatever
    // the stick. Reach is 270 px times the length multiplier, and only a weak stick shortens it:
    // 0.1 gives 108.
    const Case cases[] = {
        {Vector2(1, 0), 1, false, 270, 0.078125},   {Vector2(1, 0), 1, true, 270, 0.25},
        {Vector2(0.3125f, 0), 1, false, 270, 0.25}, {Vector2(1.25f, 0), 1, true, 270, 0.25},
        {Vector2(0.1f, 0), 1, false, 108, 0.25},    {Vector2(0.5f, 0), 0.5f, false, 135, 0.15625},
    };
    for (const Case& k : cases) {
        // Drops the previous case's node, so each case starts with a fresh tentacle and no older
        // biomass on the line.
        creature->allNodes.clear();
        MonsterNode& n = Node(Vector2(100, 150));
        MovementTentacle& t = n.movementTentacles[0];
        world.played.clear();
        ASSERT_TRUE(t.Shoot(k.dir, k.lengthMultiplier, 1, k.quiet));
        EXPECT_TRUE(t.FailedToGrab()) << "nothing within reach";
        EXPECT_NEAR(t.target.X, 100 + k.reach, 1e-3f) << k.reach;
        EXPECT_NEAR(t.shootEndTime - t.shootTime, k.flight, 1e-9) << k.flight;
        ASSERT_EQ(world.played.size(), 1u);
        EXPECT_EQ(world.played[0].path, t.tendrilThrowSound->Path());
        // A loud throw's volume is twice the stick's length, at most 1: 0.3125 gives 0.625 and 0.5
        // already gives 1.
        EXPECT_FLOAT_EQ(world.played[0].volume, k.quiet ? 0.2f : std::min(1.0f, k.dir.Length() * 2));
        EXPECT_GE(t.randomColor, 0.7f);
        EXPECT_LT(t.randomColor, 1.0f);
        // The sign is free but the size is not: the value lies between 0.5 and 1.5 on either side
        // of zero, so it never comes near zero.
        EXPECT_GE(std::abs(t.random), 0.5f);
        EXPECT_LT(std::abs(t.random), 1.5f);
    }
}

TEST_F(Tentacles, AnAnchorInsideTheChamberHoldsAndGripsOnce)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    EXPECT_FALSE(t.FailedToGrab());
    // The floor is an anchor without a body, so the target is a fixed point in the room and there
    // is nothing to follow or to go inactive.
    EXPECT_EQ(t.bodyTarget, nullptr);
    EXPECT_NEAR(t.target.Y, 236.0f, 1e-3f) << "4 px off the floor";
    EXPECT_EQ(t.normal, Vector2(0, -1));
    EXPECT_FALSE(t.IsGrabbed());
    // No time has passed since the throw, so this Update must not grip even though the anchor is
    // already known.
    t.Update({}, true, {}, false);
    EXPECT_FALSE(t.IsGrabbed()) << "still in flight";
    Advance(0.1);
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsGrabbed());
    ASSERT_EQ(world.blood.size(), 1u);
    EXPECT_EQ(world.blood[0].count, 2);
    EXPECT_FLOAT_EQ(world.blood[0].speed, 1.2f);
    EXPECT_EQ(world.blood[0].position, n.Position());
    ASSERT_EQ(Played("sounds/monster/tendril_grab"), 1u);
    const PlayedSound& grip = world.played.back();
    const float dist = 36.0f;
    // 2 × 36 / 340 is about 0.212, just above the lower limit of 0.2; shorter ropes would all
    // sound at 0.2.
    EXPECT_FLOAT_EQ(grip.volume, std::max(0.2f, std::min(1.0f, 2 * dist / 340)));
    // The grip sounds a tenth of the rope back from the tip towards the node: 236 - 3.6 = 232.4.
    EXPECT_NEAR(grip.position.Y, 236.0f - dist * 0.1f, 1e-3f);
    Advance(1.0 / 60);
    // Holding on must not repeat the grip's effects; sound and blood belong to the moment of
    // gripping, not to every held frame.
    t.Update({}, true, {}, false);
    EXPECT_EQ(Played("sounds/monster/tendril_grab"), 1u) << "once";
    EXPECT_EQ(world.blood.size(), 1u);

    // Invisible, no blood; quiet, the plain grip sound at 0.2.
    creature->invisibility->current = 0.8f;
    MovementTentacle& quiet = n.movementTentacles[1];
    ASSERT_TRUE(quiet.Shoot(Vector2(0, 1), 1, 1, true));
    Advance(0.3);
    quiet.Update({}, true, {}, true);
    EXPECT_EQ(world.blood.size(), 1u);
    EXPECT_EQ(world.played.back().volume, 0.2f);
}

TEST_F(Tentacles, TheChamberBoundsDecideBetweenAnchorGripAndMiss)
{
    struct Case {
        float bottom;
        bool anchored, chamberGrip, missed;
    };
    // The floor is hit at y 240; the throw's end is at 470.
    const Case cases[] = {
        {240, true, false, false},  // the hit on the edge counts
        {229, false, true, false},  // 241 beyond: a chamber grip
        {230, false, false, true},  // exactly 240 beyond: a miss
    };
    for (const Case& k : cases) {
        creature->allNodes.clear();
        MonsterNode& n = Node(Vector2(250, 200));
        // Set before Shoot, because the throw itself decides between anchor, chamber grip and miss
        // from the bounds of that moment.
        world.chamberBounds = Engine::AABB(0, 0, 512, k.bottom);
        MovementTentacle& t = n.movementTentacles[0];
        ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
        EXPECT_EQ(t.IsChamberGrab(), k.chamberGrip) << k.bottom;
        EXPECT_EQ(t.FailedToGrab(), k.missed) << k.bottom;
        if (k.anchored) {
            EXPECT_NEAR(t.target.Y, 236.0f, 1e-3f);
        }
    }
}

TEST_F(Tentacles, ListenersOnTheLineHearTheThrowUnlessItIsQuiet)
{
    MonsterNode& n = Node(Vector2(100, 200));
    Listener hearing(world.physics, Vector2(150, 200), Engine::Interface::CAN_HEAR_SOUNDS, CollisionMask::CHARACTER);
    // Same kind of body but without the hearing interface, standing farther along the same line.
    Listener deaf(world.physics, Vector2(200, 200), 0, CollisionMask::CHARACTER);
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    // The throw is heard during Shoot itself; no Update and no time are needed.
    ASSERT_EQ(hearing.heard.size(), 1u);
    EXPECT_EQ(hearing.heard[0].type, AISoundType::TERRIFYING_TENTACLE);
    EXPECT_EQ(hearing.heard[0].intensity, 1.0f);
    // 20 px short of the hit on its rim (144), along the slightly turned throw.
    EXPECT_NEAR(hearing.heard[0].position.X, 144.0f - 20.0f, 0.5f);
    EXPECT_TRUE(t.FailedToGrab()) << "neither the listener nor the deaf character anchors";

    MovementTentacle& quiet = n.movementTentacles[1];
    ASSERT_TRUE(quiet.Shoot(Vector2(1, 0), 1, 1, true));
    EXPECT_EQ(hearing.heard.size(), 1u);
}

TEST_F(Tentacles, ABladeIsReachedButNeverHeld)
{
    MonsterNode& n = Node(Vector2(100, 200));
    // The blade flag is combined with DYNAMIC_OBSTACLE, which alone does anchor a tentacle, so the
    // blade flag is what rules the hold out.
    Listener blade(world.physics, Vector2(150, 200), 0, CollisionMask::DAMAGING_BLADE | CollisionMask::DYNAMIC_OBSTACLE);
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    EXPECT_TRUE(t.FailedToGrab());
    // A failed throw still flies to the blade's rim at 150 - 6 = 144 instead of running its full
    // reach, and retracts from there.
    EXPECT_NEAR(t.target.X, 144.0f, 0.5f);
    EXPECT_EQ(t.bodyTarget, nullptr);
    Advance(0.1);
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsPullingBack());
    EXPECT_FALSE(t.IsGrabbed());
    EXPECT_EQ(Played("sounds/monster/tendril_grab"), 0u);
}

TEST_F(Tentacles, AnAnchorOnABodyMovesWithIt)
{
    MonsterNode& n = Node(Vector2(100, 200));
    Listener box(world.physics, Vector2(150, 200), 0, CollisionMask::DYNAMIC_OBSTACLE);
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    ASSERT_EQ(t.bodyTarget, box.body.get());
    const Vector2 tip = t.GetTarget();
    // The tip is kept relative to the body, so moving the body up 10 px moves the tip by the same
    // amount without an Update.
    box.point.SetPosition(Vector2(150, 190));
    EXPECT_EQ(t.GetTarget(), tip + Vector2(0, -10));
    Advance(0.1);
    t.Update({}, true, {}, false);
    ASSERT_TRUE(t.IsGrabbed());
    // The hold depends on the body staying active; this is checked again on each Update, so the
    // release shows one frame later.
    box.body->isActive = false;
    Advance(1.0 / 60);
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsPullingBack()) << "an inactive body lets go";
}

TEST_F(Tentacles, PullBackRetractsSlowOrFastAndNeverLengthensIt)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = Holding(n);
    t.PullBack(false);
    EXPECT_TRUE(t.IsPullingBack());
    EXPECT_FALSE(t.IsGrabbed());
    // A slow retraction takes 0.5 s from the call, and its progress starts at 0.
    EXPECT_NEAR(t.shootEndTime - Now(), 0.5, 1e-9);
    EXPECT_EQ(t.GetPullbackLerp(Now()), 0.0f);
    // A retracting tentacle gives 0, while one that was never thrown, slot 2 below, gives negative
    // infinity and so ranks under every other value.
    EXPECT_EQ(t.GetGrabFactor(Vector2(0, 1)), 0.0f);
    // Fast: 0.3 s plus at most 0.03.
    t.PullBack(true);
    EXPECT_GE(t.shootEndTime - Now(), 0.3 - 1e-9);
    EXPECT_LE(t.shootEndTime - Now(), 0.33);
    const double end = t.shootEndTime;
    Advance(0.2);
    // Asking again partway through must leave the end time alone; otherwise repeated calls could
    // keep a tentacle retracting for ever.
    t.SetTimeToPullBack();
    EXPECT_EQ(t.shootEndTime, end);

    MovementTentacle& fast = n.movementTentacles[1];
    ASSERT_TRUE(fast.Shoot(Vector2(0, 1), 1, 1, false));
    Advance(0.3);
    fast.Update({}, true, {}, false);
    fast.PullBack(true);
    // Straight from a hold the fast retraction takes exactly 0.3 s; the extra 0.03 s is allowed
    // above only where a slow one was already running.
    EXPECT_NEAR(fast.shootEndTime - Now(), 0.3, 1e-9);

    // While retracting, a slow rope stays whole for 0.2 s, then shortens.
    EXPECT_EQ(n.movementTentacles[2].GetGrabFactor(Vector2(1, 0)), -std::numeric_limits<float>::infinity());
}

TEST_F(Tentacles, PullBackDuringTheFlightOnlyMarksItFailed)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    // The flight is not cut short: the tentacle is only marked as failed, and the first Update
    // after the landing turns it into a retraction, without grip sound or blood.
    t.PullBack(false);
    EXPECT_TRUE(t.FailedToGrab());
    EXPECT_FALSE(t.IsPullingBack());
    Advance(0.1);
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsPullingBack());
    EXPECT_FALSE(t.IsGrabbed());
    EXPECT_EQ(Played("sounds/monster/tendril_grab"), 0u);
    EXPECT_TRUE(world.blood.empty());
}

TEST_F(Tentacles, AThrowAskedForDuringARetractionIsMadeWhenItEnds)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = Holding(n);
    t.PullBack(true);
    // Returns false although the request is kept: direction and multipliers are stored, and the
    // throw waits for the retraction to end.
    EXPECT_FALSE(t.Shoot(Vector2(1, 0), 0.5f, 0.25f, false));
    EXPECT_TRUE(t.mustShootOnPullBack);
    EXPECT_EQ(t.maxLengthMultiplier, 0.5f);
    // Ends after about 18 frames, 0.3 s at 60 per second. The Update that ends the retraction also
    // makes the waiting throw, so the tentacle is active again when the loop stops.
    while (t.IsPullingBack()) {
        Advance(1.0 / 60);
        t.Update({}, true, {}, false);
    }
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.mustShootOnPullBack);
    // The delayed throw keeps the requested direction but not the multipliers: the 0.5 and 0.25
    // written by the request are back at 1.
    EXPECT_EQ(t.maxLengthMultiplier, 1.0f);
    EXPECT_EQ(t.forceMultiplier, 1.0f);
    EXPECT_EQ(t.direction, Vector2(1, 0));
    EXPECT_NEAR(t.shootTime, Now(), 1e-9);
}

TEST_F(Tentacles, AHoldingTentaclePullsItsOwner)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = Holding(n);
    const Vector2 d = t.GetTarget() - n.Position();
    struct Case {
        float forceMultiplier;
        bool quiet, propelled, canMove;
        Vector2 wannaGo;
        Vector2 speed;
        float expected;
    };
    const float full = 1.0f * 0.07f; // |d| × 0.1 = 3.6 is clamped to 1
    // The pull is 0.07 times the force multiplier, and nothing when the owner may not move. A
    // quiet pull depends on the owner's speed: doubled at 1, gone at 4. A propelled owner is
    // pulled only when it steers towards the anchor, here downwards.
    const Case cases[] = {
        {1, false, false, true, {}, {}, full},
        {2, false, false, true, {}, {}, 2 * full},
        {0, false, false, true, {}, {}, 0},
        {1, false, false, false, {}, {}, 0},
        {1, true, false, true, {}, Vector2(1, 0), full * 2},
        {1, true, false, true, {}, Vector2(4, 0), 0},
        {1, false, true, true, Vector2(0, -1), {}, 0},
        {1, false, true, true, Vector2(0, 1), {}, full},
    };
    for (const Case& k : cases) {
        t.forceMultiplier = k.forceMultiplier;
        n.isPropelled = k.propelled;
        n.center->SetVelocity(k.speed);
        // Clears the force left by the case before, so that the check reads one Update's pull.
        n.center->SetForce({});
        t.Update(k.wannaGo, k.canMove, {}, k.quiet);
        ASSERT_TRUE(t.IsGrabbed());
        EXPECT_NEAR(n.center->Force().Y, k.expected, 1e-6f) << k.forceMultiplier << k.quiet << k.propelled;
        // The pull acts along the rope, so its small sideways part is in proportion to the rope's
        // own lean.
        EXPECT_NEAR(n.center->Force().X, k.expected * d.X / d.Length(), 1e-6f);
    }
}

TEST_F(Tentacles, ReleaseRules)
{
    struct Case {
        const char* what;
        std::function<void(MonsterNode&, MovementTentacle&, Vector2&)> set;
        bool released;
    };
    // The anchor is at y 236. A node at y -110 is 346 px away and lets go, while one at y -100 is
    // 336 px away and holds. Steering away lowers the limit to 80 px times the length multiplier:
    // 0.4 makes it 32, less than the 36 px rope. The blocked case is only about 155 px long, so
    // length is not its reason. At speed 3 the limit for the opposing steer lies between 1.4 and
    // 1.6.
    const Case cases[] = {
        {"held", [](MonsterNode&, MovementTentacle&, Vector2&) {}, false},
        {"beyond 340 ahead", [](MonsterNode& n, MovementTentacle&, Vector2& w) { n.SetPosition(Vector2(250, -110)); w = {0, 1}; }, true},
        {"short of 340 ahead", [](MonsterNode& n, MovementTentacle&, Vector2& w) { n.SetPosition(Vector2(250, -100)); w = {0, 1}; }, false},
        {"beyond 80 behind", [](MonsterNode&, MovementTentacle& t, Vector2& w) { t.maxLengthMultiplier = 0.4f; w = {0, -1}; }, true},
        {"behind, within 80", [](MonsterNode&, MovementTentacle&, Vector2& w) { w = {0, -1}; }, false},
        {"sight blocked", [](MonsterNode& n, MovementTentacle&, Vector2&) { n.SetPosition(Vector2(340, 110)); }, true},
        {"water form", [](MonsterNode& n, MovementTentacle&, Vector2&) { n.submersionMorphCounter = 0; }, true},
        {"fast against the steer", [](MonsterNode& n, MovementTentacle&, Vector2& w) {
             n.center->SetVelocity(Vector2(3, 0));
             n.wannaGoForce = Vector2(-1.6f, 0);
             w = {1, 0};
         }, true},
        {"fast, steered only a little against", [](MonsterNode& n, MovementTentacle&, Vector2& w) {
             n.center->SetVelocity(Vector2(3, 0));
             n.wannaGoForce = Vector2(-1.4f, 0);
             w = {1, 0};
         }, false},
    };
    for (const Case& k : cases) {
        creature->allNodes.clear();
        MonsterNode& n = Node(Vector2(250, 200));
        MovementTentacle& t = Holding(n);
        Vector2 wannaGo;
        // Applied after the grip, so each case changes a tentacle that is already holding and the
        // next Update alone decides.
        k.set(n, t, wannaGo);
        Advance(1.0 / 60);
        t.Update(wannaGo, true, {}, false);
        EXPECT_EQ(t.IsPullingBack(), k.released) << k.what;
    }
}

TEST_F(Tentacles, AChamberGripLetsGoWhenItsPointComesInside)
{
    MonsterNode& n = Node(Vector2(250, 200));
    // The throw ends at y 470, which is 250 beyond this edge and so past the 240 needed for a
    // chamber grip.
    world.chamberBounds = Engine::AABB(0, 0, 512, 220);
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    ASSERT_TRUE(t.IsChamberGrab());
    Advance(0.1);
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsGrabbed());
    n.OnChamberActivate();
    EXPECT_FALSE(t.IsActive()) << "a new chamber drops a chamber grip";

    MovementTentacle& u = n.movementTentacles[1];
    ASSERT_TRUE(u.Shoot(Vector2(0, 1), 1, 1, false));
    // The bounds grow past y 470 while the tentacle is still in flight, so the point it was to
    // grip now lies inside the chamber and the first Update after landing retracts it.
    world.chamberBounds = Engine::AABB(0, 0, 512, 600);
    Advance(0.1);
    u.Update({}, true, {}, false);
    EXPECT_TRUE(u.IsPullingBack());
}

TEST_F(Tentacles, TheRetractingRopeShortensAndStaysOutOfWalls)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = Holding(n);
    t.PullBack(false);
    const double end = t.shootEndTime;
    int steps = 0;
    // A slow retraction needs about 30 frames; the limit of 60 only keeps a failure from looping
    // for ever.
    while (t.IsActive() && steps < 60) {
        Advance(1.0 / 60);
        t.Update({}, true, {}, false);
        // Samples every second point of the rope against the floor at y 240.
        for (int i = 0; i <= MovementTentacle::maxPointIndex; i += 2)
            EXPECT_LT(t.positions[static_cast<size_t>(i)].Y, 240.0f) << i;
        ++steps;
    }
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.bodyTarget, nullptr);
    // The tentacle may finish up to one frame after its end time, since it only notices at an
    // Update.
    EXPECT_LE(Now(), end + 1.0 / 60 + 1e-9);
}

TEST_F(Tentacles, TheWormLaysItsNinePointsAtTheNode)
{
    MonsterNode& n = Node(Vector2(250, 100));
    MovementTentacle& t = n.movementTentacles[0];
    // Worm mode needs no throw: the call switches it on, and the first point is pinned to the
    // position passed in.
    t.UpdateWorm(n.Position());
    EXPECT_TRUE(t.wormMode);
    EXPECT_LE(t.wormOffset.Length(), 12.0f);
    EXPECT_EQ(t.positions[0], n.Position());
    // A little over three seconds of frames gives the chain time to settle or to drift apart
    // before its links are measured.
    for (int step = 0; step < 200; ++step) {
        Advance(1.0 / 60);
        t.UpdateWorm(n.Position());
    }
    // The chain hangs together: links near 4 px, pulled by the offset.
    for (size_t j = 1; j <= 8; ++j)
        EXPECT_LT(Vector2::Distance(t.positions[j], t.positions[j - 1]), 12.0f) << j;
    ASSERT_TRUE(t.Shoot(Vector2(0, -1), 1, 1, false));
    EXPECT_FALSE(t.wormMode) << "a throw ends the worm";
}

namespace {

// Answers that there is no chamber, current or new, so the sound system runs without any room.
struct NoRooms : Zividuz::Sounds::IAISoundRooms {
    const Engine::ICameraChamber* CurrentChamber() const override { return nullptr; }
    const Engine::ICameraChamber* GetNewOrCurrentChamber(Vector2) override { return nullptr; }
};

// Records what the tentacle asks of the AI sound system and passes it on.
struct RecordingAISound : Zividuz::Sounds::IAISoundPropagation {
    struct Call {
        Vector2 position;
        float volume, attenuation;
        std::string path;
        AISoundType type;
        bool silent;
    };
    std::vector<Call> calls;
    // Not owned, and must be set before the first sound, because each call is passed on without a
    // check.
    Zividuz::Sounds::IAISoundPropagation* next = nullptr;
    void PlayOneShot(Vector2 position, Vector2 velocity, float volume, float aiAttenuation,
                     Zividuz::Sounds::SoundDescription* sound, AISoundType type, bool silent,
                     Zividuz::Sounds::IAISoundSieve* sieve) override
    {
        calls.push_back({position, volume, aiAttenuation, sound ? sound->Path() : "", type, silent});
        next->PlayOneShot(position, velocity, volume, aiAttenuation, sound, type, silent, sieve);
    }
};

} // namespace

TEST_F(Tentacles, TheGripSoundReachesListenersAsAnEnvironmentSound)
{
    std::vector<Physics::Body*> scratch;
    NoRooms rooms;
    Zividuz::Sounds::AISoundSystem ai(scratch, world.sound.get(), world.physics, rooms);
    RecordingAISound recording;
    recording.next = &ai;
    world.aiSound = &recording;

    MonsterNode& n = Node(Vector2(250, 100));
    // Its rim starts at x 254, beside the throw line at x 250, and it has no collision flags, so
    // what it hears comes from the sound system and not from the throw.
    Listener near(world.physics, Vector2(260, 200), Engine::Interface::CAN_HEAR_SOUNDS, CollisionMask::NONE);
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    Advance(0.3);
    t.Update({}, true, {}, false);
    ASSERT_TRUE(t.IsGrabbed());
    ASSERT_EQ(recording.calls.size(), 1u);
    const RecordingAISound::Call& call = recording.calls[0];
    EXPECT_EQ(call.path, "sounds/monster/tendril_grab");
    EXPECT_EQ(call.type, AISoundType::ENVIRONMENT);
    EXPECT_FALSE(call.silent);
    EXPECT_EQ(call.attenuation, 0.07f);
    // From y 100 the rope is 136 px long, which gives 272 / 340 = 0.8.
    EXPECT_FLOAT_EQ(call.volume, std::min(1.0f, 2 * 136.0f / 340));
    // With an AI sound system set, the grip goes through it and adds nothing to the world's own
    // list.
    EXPECT_EQ(Played("sounds/monster/tendril_grab"), 0u) << "not twice";
    // The listener is reached through the system's own Update, so it has to run before the check.
    ai.Update();
    ASSERT_EQ(near.heard.size(), 1u);
    EXPECT_EQ(near.heard[0].type, AISoundType::ENVIRONMENT);
    // The recorder and the sound system are locals and are destroyed before the fixture's world,
    // which must not keep pointing at them.
    world.aiSound = nullptr;
}

TEST_F(Tentacles, GrabFactorUngrabAndANewChamber)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = Holding(n);
    // The factor is the rope's extent along the given direction: 36 px straight down, and nothing
    // sideways.
    EXPECT_NEAR(t.GetGrabFactor(Vector2(0, 1)), 36.0f, 1e-3f);
    EXPECT_NEAR(t.GetGrabFactor(Vector2(1, 0)), 0.0f, 1e-3f);
    n.OnChamberActivate();
    EXPECT_TRUE(t.IsGrabbed()) << "its tip lies in the new chamber";
    world.chamberBounds = Engine::AABB(0, 0, 512, 200);
    n.OnChamberActivate();
    EXPECT_FALSE(t.IsActive());

    // Restores bounds that contain the box, so that the next throw anchors to its body rather than
    // being judged against the shrunken chamber.
    world.chamberBounds = Engine::AABB(0, 0, 512, 256);
    Listener box(world.physics, Vector2(300, 200), 0, CollisionMask::DYNAMIC_OBSTACLE);
    MovementTentacle& u = n.movementTentacles[1];
    ASSERT_TRUE(u.Shoot(Vector2(1, 0), 1, 1, false));
    Advance(0.3);
    u.Update({}, true, {}, false);
    ASSERT_TRUE(u.IsGrabbed());
    n.UngrabWithUserData(&n);
    EXPECT_TRUE(u.IsGrabbed()) << "another object";
    // Called on the creature this time, which passes the request on to the tentacles of its nodes;
    // the object matches the body's user data, so the hold ends.
    creature->UngrabWithUserData(&box);
    EXPECT_TRUE(u.IsPullingBack());
}

TEST_F(Tentacles, ABodyTheGrabTakesIsLetGo)
{
    MonsterNode& n = Node(Vector2(250, 200));
    Listener box(world.physics, Vector2(300, 200), 0, CollisionMask::DYNAMIC_OBSTACLE);
    MovementTentacle& t = n.movementTentacles[1];
    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    Advance(0.3);
    t.Update({}, true, {}, false);
    ASSERT_TRUE(t.IsGrabbed());
    // A second Update as a control: the box alone does not make the tentacle let go.
    t.Update({}, true, {}, false);
    EXPECT_FALSE(t.IsPullingBack());
    // Held by the grab's slot alone: the tentacle's own check lets go.
    Objects::GrabSkill& grab = *creature->ClassSkills().GetGrabSkill();
    grab.eatenObjects[0]->Set(box.body.get());
    grab.usedObjectsSlots = 1;
    ASSERT_TRUE(creature->IsHeld(&box));
    t.Update({}, true, {}, false);
    EXPECT_TRUE(t.IsPullingBack());
    // Empties the slot that was filled by hand before the box, a local, is destroyed, so the skill
    // keeps no pointer to its body.
    grab.ReleaseAllObjects();
}
