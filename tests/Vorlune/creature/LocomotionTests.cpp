/*
 * Tests how a creature moves, at two levels. The Locomotion fixture builds nodes by hand in a
 * loaded room and calls the propulsion walk, the core update or a tentacle throw directly, without
 * stepping the world, so forces and timers can be read just as the call left them. The
 * LocomotionLevel tests spawn a whole creature, steer it through the controller with a Driver and
 * step the world, checking arrival, allocations and exact repeatability. Walks leave their reached
 * marks on the nodes, so a fixture test that walks the same nodes again clears the marks in
 * between.
 */
#include "CreatureWorld.h"

#include "engine/math/EngineMath.h"
#include "physics/collision/CollisionBucket.h"

#include "alloc/AllocationCounter.h"

#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

struct Locomotion : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test goes on with a null
        // creature.
        ASSERT_TRUE(world.Load("creature_room"));
        // An empty free creature; tests add nodes where they need them.
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
        creature->squeezing->Set(0);
    }
    // Adds a bare node at the given point and leaves joining it to others to Connect. The bounding
    // box is refreshed by hand because no physics step runs before the call under test.
    MonsterNode& Node(Vector2 at)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, nullptr);
        n.Body().UpdateAABB();
        return n;
    }
    // Only nodes still listed in allNodes are unmarked; nodes dropped by an earlier
    // allNodes.clear() keep their marks.
    void ClearMarks()
    {
        for (MonsterNode* n : creature->allNodes)
            n->isReached = false;
    }
    // A ring of three, each joined to the other two.
    std::vector<MonsterNode*> Ring(Vector2 at)
    {
        // Nearly equilateral: one side is 20 px and the other two are about 19.7, the root of 10²
        // + 17².
        MonsterNode& a = Node(at);
        MonsterNode& b = Node(at + Vector2(20, 0));
        MonsterNode& c = Node(at + Vector2(10, 17));
        a.Connect(b);
        b.Connect(c);
        c.Connect(a);
        return {&a, &b, &c};
    }
};

} // namespace

TEST_F(Locomotion, WalksOverACycleVisitEveryNodeOnce)
{
    std::vector<MonsterNode*> ring = Ring(Vector2(200, 100));
    for (MonsterNode* n : ring)
        n->growth = 0;
    // The walk can come to each node from two sides of the ring. One update adds 0.01 of growth,
    // so a node visited twice would show 0.02 here.
    ring[0]->Update(1.0f, true);
    for (MonsterNode* n : ring) {
        EXPECT_TRUE(n->IsReached());
        EXPECT_FLOAT_EQ(n->growth, 0.01f) << "one core update each";
        EXPECT_FALSE(n->isPropelled);
    }
    ClearMarks();
    // Starting from another node must give the same single visit: growth goes from 0.01 to 0.02.
    // This walk also sets isPropelled, which the plain Update left false.
    ring[1]->ReachPropelling(*ring[1], Vector2(400, 100), 1.0f, 1.0f, true, false, 0, -1);
    for (MonsterNode* n : ring) {
        EXPECT_FLOAT_EQ(n->growth, 0.02f);
        EXPECT_TRUE(n->isPropelled);
    }
    ClearMarks();
    ring[2]->Reach();
    for (MonsterNode* n : ring)
        EXPECT_TRUE(n->IsReached());
}

TEST_F(Locomotion, GripDecidesWhetherTheWalkDrivesAtAll)
{
    // In the air, touching nothing, no tentacle holding: no drive, only the steering intent.
    MonsterNode& air = Node(Vector2(250, 60));
    // No force reaches the body, but wannaGoForce is still set, so the steering wish can be tested
    // without any grip.
    air.ReachPropelling(air, Vector2(400, 60), 1.0f, 1.0f, true, false, 0, -1);
    EXPECT_EQ(air.center->Force(), Vector2());
    EXPECT_NE(air.wannaGoForce, Vector2());

    // Inside background collision (the block at 32..144 × 32..96) the grip is 0.6.
    MonsterNode& wall = Node(Vector2(80, 60));
    // At rest the drive carries no velocity term, so the expected force is the plain product
    // below.
    wall.center->SetVelocity({});
    wall.ReachPropelling(wall, Vector2(400, 60), 1.0f, 1.0f, true, false, 0, -1);
    // Strength 1.0 times 1.5 times mass. The target lies straight to the right, so the whole drive
    // falls on X, and the grip scales it to 0.9 times the mass.
    const float f = 1.0f * 1.5f * wall.center->mass;
    EXPECT_NEAR(wall.center->Force().X, f * 0.6f, 1e-5f);

    // Touching walls, the same; the grip is passed on unchanged.
    creature->allNodes.clear();
    std::vector<MonsterNode*> ring = Ring(Vector2(250, 60));
    for (MonsterNode* n : ring) {
        // Velocity and force are cleared so that the force found afterwards can only come from the
        // walk.
        n->center->SetVelocity({});
        n->center->SetForce({});
    }
    // The flag that was false in the two cases above is true here and is given to the first node
    // alone; its neighbours must still receive a force through the walk.
    ring[0]->ReachPropelling(*ring[0], Vector2(250, 60), 1.0f, 1.0f, true, true, 0, -1);
    for (MonsterNode* n : ring)
        EXPECT_GT(n->center->Force().Length(), 0.0f);
}

TEST_F(Locomotion, AtTheSpeedLimitTheDriveLosesTheFullVelocityTerm)
{
    struct Case {
        float strength;
        bool sneaking;
        float limit;
    };
    // The limit rises with strength and drops when sneaking, so each case starts exactly at its
    // own limit.
    for (const Case k : {Case{1.0f, false, 7.0f}, Case{1.5f, false, 11.0f}, Case{1.0f, true, 3.0f}}) {
        creature->allNodes.clear();
        creature->isSneaking = k.sneaking;
        MonsterNode& n = Node(Vector2(250, 60));
        // The velocity is at right angles to the target direction, so drive and braking show on
        // separate axes: X holds the drive, Y the lost velocity term.
        n.center->SetVelocity(Vector2(0, k.limit));
        n.center->SetForce({});
        n.ReachPropelling(n, Vector2(400, 60), k.strength, 1.0f, true, true, 0, -1);
        // For strength 1.5, f is 2.25 times the mass, so X is expected at 1.35 and Y at -1.35
        // times the mass. At the limit the velocity term is as large as the drive itself.
        const float f = k.strength * 1.5f * n.center->mass;
        EXPECT_NEAR(n.center->Force().X, f * 0.6f, 1e-5f) << k.limit;
        EXPECT_NEAR(n.center->Force().Y, -f * 0.6f, 1e-5f) << k.limit;
        ClearMarks();
    }
}

TEST_F(Locomotion, NeighboursThatCannotSeeTheTargetFollowTheNodeThatReachedThem)
{
    // The ledge at 288..400 × 128..144 stands between the upper node and the target below it.
    MonsterNode& below = Node(Vector2(260, 200));
    MonsterNode& above = Node(Vector2(340, 100));
    below.Connect(above);
    const Vector2 target(340, 220);
    below.ReachPropelling(below, target, 1.0f, 1.0f, true, true, 0, -1);
    ASSERT_TRUE(above.IsReached());
    // From (340, 100) the target is straight down, direction (0, 1), through the ledge. The way to
    // the lower node is about (-0.62, 0.78), so the two answers cannot be confused.
    const Vector2 toBelow = Vector2::Normalize(below.Position() - above.Position());
    const Vector2 drive = Vector2::Normalize(above.wannaGoForce);
    EXPECT_NEAR(drive.X, toBelow.X, 1e-4f);
    EXPECT_NEAR(drive.Y, toBelow.Y, 1e-4f);
}

TEST_F(Locomotion, AHubWithManyNeighboursSendsEachTheWayItSees)
{
    // Twenty around one: the first sixteen neighbours' casts are taken together, the rest one at
    // a time. Three stand above the ledge (288..400 x 128..144), hidden from the target: one
    // among the first sixteen, two after them. They follow the hub; the others go for the target.
    MonsterNode& hub = Node(Vector2(260, 200));
    const Vector2 target(340, 220);
    std::vector<MonsterNode*> around;
    std::vector<bool> hidden;
    for (int i = 0; i < 20; ++i) {
        // Index 0 falls in the first sixteen, 18 and 19 in the remainder, so both ways of casting
        // meet hidden and visible neighbours.
        const bool above = i == 0 || i >= 18;
        // The hidden ones stand at x = 320, 350 and 380, all within the ledge's span. The others
        // lie between x = 203 and 251 at y = 195 to 205, left of the ledge and below it, with a
        // clear line to the target.
        const Vector2 at = above ? Vector2(320.0f + 30.0f * static_cast<float>(std::max(0, i - 17)), 100)
                                 : Vector2(200.0f + 3.0f * static_cast<float>(i), 195.0f + 5.0f * static_cast<float>(i % 3));
        around.push_back(&Node(at));
        hidden.push_back(above);
        hub.Connect(*around.back());
    }
    hub.ReachPropelling(hub, target, 1.0f, 1.0f, true, true, 0, -1);
    for (size_t i = 0; i < around.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(around[i]->IsReached());
        // The expected direction is worked out per neighbour, so a cast result credited to the
        // wrong neighbour shows up as a wrong heading.
        const Vector2 way = Vector2::Normalize((hidden[i] ? hub.Position() : target) - around[i]->Position());
        const Vector2 drive = Vector2::Normalize(around[i]->wannaGoForce);
        EXPECT_NEAR(drive.X, way.X, 1e-4f);
        EXPECT_NEAR(drive.Y, way.Y, 1e-4f);
    }
}

TEST_F(Locomotion, CoreUpdateGrowsDampsAndMorphsInDeepWater)
{
    MonsterNode& n = Node(Vector2(250, 60));
    n.growth = 0;
    // A hundred steps of 0.01 add up to 1 only within rounding, hence the tolerance; the extra
    // update afterwards runs into the cap and must give exactly 1.
    for (int i = 0; i < 100; ++i)
        n.UpdateCore({}, 1.0f, true);
    EXPECT_NEAR(n.growth, 1.0f, 1e-5f);
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(n.growth, 1.0f);
    EXPECT_EQ(n.Body().sponge, 0.8f);
    // Each update takes off 0.05: 0.12, 0.07, 0.02, and then 0 rather than -0.03.
    n.dashing = 0.12f;
    n.UpdateCore({}, 1.0f, true);
    EXPECT_FLOAT_EQ(n.dashing, 0.07f);
    n.UpdateCore({}, 1.0f, true);
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(n.dashing, 0.0f);

    // Damping by size and sneaking; the wall decay by propulsion.
    EXPECT_FLOAT_EQ(n.center->decay, 0.9944f);
    EXPECT_EQ(n.Body().wallCollisionVelocityDecay, 0.9f);
    // The added nodes are not joined to the first, so it is the creature's node count that raises
    // the decay factor, by 0.0024 a node here: 0.9944, 0.9968, 0.9992.
    Node(Vector2(300, 60));
    n.UpdateCore({}, 1.0f, true);
    EXPECT_FLOAT_EQ(n.center->decay, 0.9968f);
    Node(Vector2(350, 60));
    n.UpdateCore({}, 1.0f, true);
    EXPECT_FLOAT_EQ(n.center->decay, 0.9992f);
    creature->isSneaking = true;
    n.isPropelled = true;
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(n.center->decay, 1.0f);
    EXPECT_EQ(n.Body().wallCollisionVelocityDecay, 1.0f);
    creature->isSneaking = false;

    // Eight steps at depth 10 in water, able to morph.
    creature->canMorphInWater = true;
    n.Body().SetFluidSubmergence({10.0f, Physics::FluidType::WATER});
    // Seven updates are one short of the morph; the eighth turns it on, and with it water blocks
    // stop colliding and sponge halves from 0.8 to 0.4.
    for (int i = 0; i < 7; ++i)
        n.UpdateCore({}, 1.0f, true);
    EXPECT_FALSE(n.IsMorphingInWater());
    n.UpdateCore({}, 1.0f, true);
    EXPECT_TRUE(n.IsMorphingInWater());
    EXPECT_FALSE(Physics::Meets(n.Body().collideWith, CollisionMask::WATER_BLOCK));
    EXPECT_EQ(n.invSubmergedMask, ~CollisionMask::WATER_BLOCK);
    EXPECT_FLOAT_EQ(n.Body().sponge, 0.4f);
    EXPECT_FALSE(n.movementTentacles[0].Shoot(Vector2(1, 0), 1, 1, false)) << "a swimming node throws nothing";
    // The dash still reports one success while swimming, although the ordinary throw just above is
    // refused.
    EXPECT_EQ(n.DashShoot(Vector2(1, 0)), 1);
    // At depth 5 the counter still reads 8 after the update, yet water blocks collide again, so
    // the collision mask does not follow the counter alone.
    n.Body().SetFluidSubmergence({5.0f, Physics::FluidType::WATER});
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(n.submersionMorphCounter, 8);
    EXPECT_TRUE(Physics::Meets(n.Body().collideWith, CollisionMask::WATER_BLOCK));

    // Hot springs count for the creature.
    creature->hotSpringCounter = 0;
    n.Body().SetFluidSubmergence({3.0f, Physics::FluidType::GOO});
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(creature->hotSpringCounter, 1);
}

TEST_F(Locomotion, SteeringThrowsTentaclesAndRecyclesTheOldest)
{
    MonsterNode& n = Node(Vector2(250, 200));
    // Set by hand in place of a propulsion walk, which would normally leave it.
    n.wannaGoForce = Vector2(1, 0);
    n.UpdateCore(Vector2(1, 0), 1.0f, true);
    int active = 0;
    for (const MovementTentacle& t : n.movementTentacles)
        active += t.IsActive();
    EXPECT_EQ(active, 1);
    // The next throw is due 0.05 to 0.1 seconds from now; the tiny allowance covers rounding in
    // the sum. This wait is why a single update leaves just one tentacle active.
    EXPECT_GT(n.nextTentacleTime, world.clock.time + 0.05 - 1e-9);
    EXPECT_LT(n.nextTentacleTime, world.clock.time + 0.1);

    // All nine out: the oldest one is pulled back to be reused.
    for (size_t i = 0; i < n.movementTentacles.size(); ++i) {
        MovementTentacle& t = n.movementTentacles[i];
        t.isActive = true;
        t.isPullingBack = false;
        t.shootTime = 10.0 + static_cast<double>(i == 4 ? -5 : i);
        t.shootEndTime = 100;
    }
    // A time already past, so the wait between throws does not hold this call back.
    n.nextTentacleTime = -1;
    n.ProcessMovementTentacles(Vector2(1, 0), 1.0f, true);
    EXPECT_TRUE(n.movementTentacles[4].FailedToGrab() || n.movementTentacles[4].IsPullingBack());
}

TEST_F(Locomotion, TheOperativeLimitReleasesTheOldestHoldingTentacles)
{
    struct Case {
        int nodes;
        int holding;
        int kept;
    };
    // One node may keep three tentacles holding, so three stay untouched and a fourth costs one.
    // With three nodes in the creature the same node keeps only one of four.
    for (const Case k : {Case{1, 3, 3}, Case{1, 4, 3}, Case{3, 4, 1}}) {
        creature->allNodes.clear();
        MonsterNode& n = Node(Vector2(250, 220));
        for (int i = 1; i < k.nodes; ++i)
            Node(Vector2(300.0f + 30 * i, 60));
        for (int i = 0; i < k.holding; ++i) {
            MovementTentacle& t = n.movementTentacles[static_cast<size_t>(i)];
            // Puts the tentacle straight into a held state: the catch gives point and surface
            // normal, and the flags below stand for the flight that was never simulated.
            t.Catch(Vector2(250.0f + i, 240), Vector2(0, -1), nullptr);
            t.isActive = true;
            t.isGrabbed = true;
            t.playSoundOnContact = false;
            // Slot 0 was thrown one second ago and each further slot a second earlier. With four
            // holding and three allowed, slot 3, thrown four seconds ago, is the one to let go.
            t.shootTime = world.clock.time - 1 - i;
            t.shootEndTime = world.clock.time - 0.5;
        }
        n.ProcessMovementTentacles({}, 1.0f, true);
        int kept = 0;
        // A released tentacle may stay active while it pulls back, so being active is not enough
        // to count as kept.
        for (const MovementTentacle& t : n.movementTentacles)
            kept += t.IsActive() && !t.IsPullingBack();
        EXPECT_EQ(kept, k.kept) << k.nodes << " " << k.holding;
        // The newest ones stay.
        for (int i = 0; i < k.kept; ++i)
            EXPECT_FALSE(n.movementTentacles[static_cast<size_t>(i)].IsPullingBack()) << i;
    }
}

TEST_F(Locomotion, TheClassWaveChangesTheRootNextStepAndTheRestLater)
{
    std::vector<MonsterNode*> ring = Ring(Vector2(200, 100));
    // With a delay of 0 the root's switch time is the present moment, while its neighbours get one
    // between 0.25 and 1 second ahead.
    ring[0]->ReachDelaySwitchingClass(MonsterClass::ENFORCER, 0);
    for (size_t i = 1; i < ring.size(); ++i) {
        EXPECT_GE(ring[i]->switchClassTime, world.clock.time + 0.25);
        EXPECT_LE(ring[i]->switchClassTime, world.clock.time + 1.0);
    }
    ring[0]->UpdateCore({}, 1.0f, true);
    EXPECT_TRUE(ring[0]->isSwitchingClass) << "now is not past its time yet";
    // The switch needs the clock to be strictly past its time, so the clock is moved by hand. A
    // sixtieth of a second, about 0.017, is enough for the root but far from the neighbours'
    // earliest 0.25.
    world.clock.time += 1.0 / 60;
    ring[0]->UpdateCore({}, 1.0f, true);
    EXPECT_FALSE(ring[0]->isSwitchingClass);
    EXPECT_EQ(ring[0]->partsSprites, &world.Sprites("Monsters/monster_node_enforcer"));
    EXPECT_TRUE(ring[1]->isSwitchingClass);
}

TEST_F(Locomotion, SqueezeThrowsAreShortAndComeBack)
{
    MonsterNode& n = Node(Vector2(250, 100));
    // A squeeze this weak throws nothing at all; the stronger one below does.
    n.SqueezeShoot(0.05f);
    for (const MovementTentacle& t : n.movementTentacles)
        EXPECT_FALSE(t.IsActive());
    n.SqueezeShoot(0.5f);
    const MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.IsActive());
    EXPECT_TRUE(t.FailedToGrab() || t.IsPullingBack());
    EXPECT_EQ(t.forceMultiplier, 0.0f);
    // The reach grows with the squeeze strength: 0.5 times 270 allows at most 135 px from the
    // node, plus a little for rounding.
    EXPECT_LE(Vector2::Distance(t.target, n.Position()), 0.5f * 270 + 1e-3f);
    // The cadence holds the next one back.
    n.SqueezeShoot(0.5f);
    EXPECT_FALSE(n.movementTentacles[1].IsActive());
}

TEST_F(Locomotion, ADashThrowCountsOnlyWhenItHolds)
{
    MonsterNode& n = Node(Vector2(250, 220));
    // The result is the number of throws that took hold, not the number thrown.
    EXPECT_EQ(n.DashShoot(Vector2(0, 1)), 1) << "toward the floor";
    EXPECT_EQ(n.movementTentacles[0].forceMultiplier, 0.0f);
    MonsterNode& m = Node(Vector2(250, 60));
    world.chamberBounds = Engine::AABB(0, 0, 512, 256);
    EXPECT_EQ(m.DashShoot(Vector2(-1, 0) * 0.01f), 0) << "a short throw into the air misses";
}

namespace {

// Steers the creature at its control point of the step, the way the controls do.
// Steers the player creature through its controller: the pointer held on the target.
struct Driver : Objects::ICreatureParts {
    CreatureWorld* world = nullptr;
    Creature* creature = nullptr;
    Vector2 target;
    void Step(const char* member) override
    {
        // Called with the name of the creature's current step; the others are ignored. The
        // string_view compares the text, where comparing the raw pointers would depend on where
        // the literal is stored.
        if (std::string_view(member) != "Control")
            return;
        // The pointer is relative to the camera centre in units of 180 px, so a target 90 px to
        // its right gives 0.5. It is worked out anew at each control step because the camera can
        // move while the target stays.
        const Vector2 p = (target - world->cameraCenter) / 180.0f;
        world->controller.x = world->controller.aimX = p.X;
        world->controller.y = world->controller.aimY = p.Y;
        world->controller.isMoving = true;
    }
};

} // namespace

TEST(LocomotionLevel, ASpawnedCreatureUnfoldsAndCrawlsAcrossTheRoom)
{
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& c = world.Players().SpawnMonster(5, Vector2(60, 225), false);
    world.Players().SetPlayer(&c);
    Driver driver;
    driver.world = &world;
    driver.creature = &c;
    driver.target = Vector2(380, 225);
    c.parts = &driver;
    // The creature starts out squeezing, and these steps let it unfold. The assertion below stops
    // the test if it has not, since the crawl is timed from an unfolded start.
    world.Step(43);
    world.Settle();
    ASSERT_FALSE(c.IsSqueezing());
    const float start = c.CurrentPosition().X;
    int grips = 0, adhesions = 0;
    for (int i = 0; i < 180; ++i) {
        world.Step();
        world.Settle();
        for (MonsterNode* n : c.allNodes) {
            // Summed over every node and step, so one grip held for ten steps counts ten times.
            // The totals only show that gripping and adhesion took place.
            grips += n->grabbedTentacles;
            adhesions += static_cast<int>(n->adhesives.size());
        }
    }
    // The crawl must start near the spawn point at x = 60; otherwise being close to the target at
    // x = 380 would prove little.
    EXPECT_LT(start, 70.0f);
    EXPECT_LT(Vector2::Distance(c.CurrentPosition(), driver.target), 40.0f)
        << c.CurrentPosition().X << "," << c.CurrentPosition().Y;
    EXPECT_GT(grips, 0);
    EXPECT_GT(adhesions, 0);
    for (MonsterNode* n : c.allNodes) {
        // Checked for each node, since the creature's own position could look right while a single
        // node had slipped through the ceiling or the floor.
        EXPECT_GT(n->Position().Y, 16.0f);
        EXPECT_LT(n->Position().Y, 240.0f);
    }
}

TEST(LocomotionLevel, ASteeredCreatureStepsWithoutAllocating)
{
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& c = world.Players().SpawnMonster(20, Vector2(100, 200), false);
    world.Players().SetPlayer(&c);
    Driver driver;
    driver.world = &world;
    driver.creature = &c;
    c.parts = &driver;
    // Back and forth across the room: every tentacle thrown, held, recycled and retracted.
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // The target changes side every 90 steps, right for steps 0 to 89 and left for 90 to
            // 179, so a run of 360 makes two round trips.
            driver.target = (i / 90) % 2 == 0 ? Vector2(420, 200) : Vector2(80, 200);
            world.Step();
        }
    };
    // A first run of the same length lets containers and pools grow before anything is counted.
    run(360);
    // The steered route wanders; the physics buckets it reaches grow their body lists once, as a
    // long game would have grown them.
    Scene::Layer& layer = *world.level->Foreground();
    for (int32_t i = 0; i < layer.BucketsW() * layer.BucketsH(); ++i)
        layer.GetBucketByIndex(i)->objects.reserve(64);
    // Rerouting joints keeps adding a few for a long while; the pool is warmed past that, as a
    // long game would have grown it.
    std::vector<JointWrapper*> spare;
    // All forty are made before any is killed; killing each at once could hand the same joint out
    // again and leave the pool no larger.
    for (int i = 0; i < 40; ++i)
        spare.push_back(world.jointPool.CreateJoint(c.allNodes[0], c.allNodes[1], 0.3f, 20.0f, CollisionMask::LEVEL_BLOCK));
    for (JointWrapper* j : spare)
        j->KillMe();
    // The fixture's own records of sounds and blood.
    world.recordSounds = false;
    // Clearing keeps the capacity, and the reserve makes room for 4096 entries, so recording blood
    // does not itself allocate during the counted run.
    world.blood.clear();
    world.blood.reserve(4096);
    // Created after all the warming, so the setup's own allocations do not count.
    TestSupport::AllocationCounter counter;
    run(360);
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_GT(world.blood.size(), 20u) << "tentacles took hold all along";
}

TEST_F(Locomotion, TheDriveWeakensPastTheFirstNodesInsideTheChamber)
{
    // Five in a row, 30 px apart: n = 5 / 4 = 1, so the third node on is driven at a third.
    std::vector<MonsterNode*> chain;
    // The chain runs from x = 150 to 270, all in open air. The walk is told it touches nothing,
    // which does not matter here because only wannaGoForce is read.
    for (int i = 0; i < 5; ++i) {
        chain.push_back(&Node(Vector2(150.0f + 30 * i, 60)));
        if (i > 0)
            chain[static_cast<size_t>(i - 1)]->Connect(*chain.back());
    }
    chain[0]->ReachPropelling(*chain[0], Vector2(450, 60), 1.0f, 1.0f, true, false, 0, -1);
    const float mass = chain[0]->center->mass;
    // In units of mass: the first two nodes get the full 1.5 and the other three a third of it,
    // 0.5. The first node's mass serves for all five.
    const float expected[] = {1.5f, 1.5f, 0.5f, 0.5f, 0.5f};
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_NEAR(chain[i]->wannaGoForce.Length(), expected[i] * mass, 1e-5f) << i;

    // Outside the chamber nobody counts.
    ClearMarks();
    // The chamber now ends at x = 100, left of the whole chain, so the count is zero and the full
    // 1.5 applies to every node.
    world.chamberBounds = Engine::AABB(0, 0, 100, 100);
    chain[0]->ReachPropelling(*chain[0], Vector2(450, 60), 1.0f, 1.0f, true, false, 0, -1);
    for (MonsterNode* n : chain)
        EXPECT_NEAR(n->wannaGoForce.Length(), 1.5f * mass, 1e-5f);
}

// A steered 20-node creature crawling back and forth across the room: where its nodes and every
// point of its tentacles' ropes are after a fixed run stays the same, bit for bit.
TEST(LocomotionLevel, ASteeredCreaturesRunIsTheSameBitForBit)
{
    // The ropes wave by the quick sine's table.
    Zividuz::Engine::EngineMath::InitLookupTables();
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& c = world.Players().SpawnMonster(20, Vector2(100, 200), false);
    world.Players().SetPlayer(&c);
    Driver driver;
    driver.world = &world;
    driver.creature = &c;
    c.parts = &driver;
    world.recordSounds = false;
    uint64_t digest = 1469598103934665603ull;
    // Mixes a float into the digest byte by byte, lowest byte first, using its bits rather than
    // its value, so even 0.0 and -0.0 differ. The unsigned multiplication wraps around by
    // definition, and the result depends on the order of the calls.
    const auto add = [&](float f) {
        const auto bits = std::bit_cast<uint32_t>(f);
        for (int b = 0; b < 4; ++b) {
            digest ^= (bits >> (8 * b)) & 0xffu;
            digest *= 1099511628211ull;
        }
    };
    int retracting = 0, holding = 0;
    for (int i = 0; i < 300; ++i) {
        driver.target = (i / 90) % 2 == 0 ? Vector2(420, 200) : Vector2(80, 200);
        world.Step();
        // Samples are taken after steps 20, 40 and so on up to 300, fifteen in all; a difference
        // in between still shows if it carries into later positions.
        if (i % 20 != 19)
            continue;
        world.Settle();
        for (MonsterNode* n : c.allNodes) {
            add(n->Position().X), add(n->Position().Y), add(n->center->Velocity().X), add(n->center->Velocity().Y);
            for (const MovementTentacle& t : n->movementTentacles) {
                retracting += t.IsPullingBack() ? 1 : 0;
                holding += t.IsGrabbed() ? 1 : 0;
                for (const Vector2 p : t.positions)
                    add(p.X), add(p.Y);
            }
        }
    }
    // Guards against a digest of an idle creature: tentacles must have been both holding and
    // retracting at the sampled steps.
    EXPECT_GT(retracting, 10);
    EXPECT_GT(holding, 10);
    EXPECT_EQ(c.NodeCount(), 20);
    // Recorded from a run of this same scenario. Changing the route, the step count, the sampled
    // fields or their order changes it just as a change in movement does, and then it has to be
    // recorded anew.
    EXPECT_EQ(digest, 7290339736189516039ull);
}
