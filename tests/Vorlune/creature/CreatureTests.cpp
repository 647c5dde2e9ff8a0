/*
 * Checks a creature's whole life in the headless world: making and spawning it, its update, its
 * class look, the camera and position queries, dying and pooling. CreatureRoom loads a new world
 * for each test, and most tests spawn through the player manager, set public fields to force a
 * case, and then read the result. World.Step runs everything including physics, while a direct
 * Update or UpdatePositionAndAABB call isolates one part. A test that goes on to read or change
 * bodies by hand after a step calls Settle first. Random results repeat because the world's
 * generator starts from a fixed seed.
 */
#include "CreatureWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "alloc/AllocationCounter.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <functional>
#include <set>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

// Turns a mask into a plain number, so it can be compared with a hex literal and a failed check
// prints it.
uint64_t Bits(CollisionMask m) { return static_cast<uint64_t>(m); }

// Keeps the name of each step the creature reports through its `parts` pointer, in the order they
// run. The names are copied into strings.
struct Recorder : Objects::ICreatureParts {
    std::vector<std::string> steps;
    void Step(const char* m) override { steps.emplace_back(m); }
};

struct CreatureRoom : ::testing::Test {
    CreatureWorld world;
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    PlayerManager& Players() { return world.Players(); }
    // The sizes of the two arms hanging off the root (nodes reachable without the root).
    static std::vector<int> Arms(Creature& c)
    {
        std::vector<int> arms;
        for (MonsterNode* first : c.tmpRoot->connectedNodes) {
            // The root counts as seen from the start, so the walk cannot pass through it into
            // another arm. It is taken off again in the total: a root with a two-node arm gives a
            // set of 3, and an arm of 2.
            std::set<MonsterNode*> seen{c.tmpRoot, first};
            std::vector<MonsterNode*> todo{first};
            while (!todo.empty()) {
                MonsterNode* n = todo.back();
                todo.pop_back();
                for (MonsterNode* m : n->connectedNodes)
                    if (seen.insert(m).second)
                        todo.push_back(m);
            }
            arms.push_back(static_cast<int>(seen.size()) - 1);
        }
        std::sort(arms.begin(), arms.end());
        return arms;
    }
};

} // namespace

TEST_F(CreatureRoom, ANewCreatureIsSetUp)
{
    Creature& c = Players().GetNewMonster();
    EXPECT_EQ(c.interfaces, 0x6020u);
    EXPECT_EQ(c.poolIndex, 0);
    EXPECT_EQ(c.lastSkillUsedUnsuccessfully, -922337203685.4775);
    EXPECT_EQ(c.bloodColor, 1.0f);
    EXPECT_EQ(c.classChangeDirection, 1);
    // The timers start run out, so a new creature does not begin its life inside a cooldown.
    for (auto* t : {&c.rootChange, &c.assimilationCooldown, &c.splitCooldown, &c.shieldCooldown, &c.hintTimeout,
                    &c.hurtCooldown, &c.hurtFeedbackCooldown, &c.fireCooldown, &c.swimCooldown, &c.invulnerability,
                    &c.armorBreakInvulnerability, &c.invisibilityBypass})
        EXPECT_TRUE((*t)->IsFinished());
    EXPECT_FLOAT_EQ(c.rootChange->Period(), 1.0f / 12);
    EXPECT_EQ(c.splitCooldown->Period(), 2.0f);
    EXPECT_EQ(c.invisibilityBypass->Period(), 1.5f);
    // A new creature is fully folded and stays so, as the target equals the current value.
    // Spawning outside a jar is what later sets the target to 0.
    EXPECT_EQ(c.squeezing->current, 1.0f);
    EXPECT_EQ(c.squeezing->target, 1.0f);
    EXPECT_EQ(c.squeezing->sweepSpeed, 1.4f);
    // The INFILTRATOR look of InitializeForLoad.
    EXPECT_EQ(Bits(c.alienBiomass), 0x108000u);
    EXPECT_EQ(c.get_Affiliation(), 6u);
    EXPECT_TRUE(c.IsPlayable());
    EXPECT_EQ(c.classDecorationTentacleColor, Framework::Color(67, 23, 17));
    EXPECT_EQ(c.SkillLevels(), &world.light);
    // Setting up the look also records the class in the skill state that the world holds for the
    // light flavour.
    EXPECT_EQ(world.light.maxClass, MonsterClass::INFILTRATOR);
    ASSERT_NE(c.hurtSound, nullptr);
    EXPECT_EQ(c.hurtSound->Path(), "sounds/monster/hurt");
}

TEST_F(CreatureRoom, AConstructedCreatureStartsWithTheDarkMaskAndNoPool)
{
    // Made without the manager, so it has no place in the manager's list, which the index -1
    // shows.
    Creature c;
    EXPECT_EQ(c.poolIndex, -1);
    EXPECT_EQ(Bits(c.alienBiomass), 0x8000u);
}

TEST_F(CreatureRoom, AMissingSpriteFailsWithTheContainersError)
{
    // The sheets are dropped after the level has loaded, so the first lookup to fail is the one
    // made while setting up the creature.
    world.sprites = {};
    EXPECT_THROW(Players().GetNewMonster(), Engine::KeyNotFoundException);
}

TEST_F(CreatureRoom, ClassBodiesHaveTheClassMaximum)
{
    const std::pair<MonsterClass, int> cases[] = {
        {MonsterClass::INFILTRATOR, 5}, {MonsterClass::ENFORCER, 12}, {MonsterClass::EXTERMINATOR, 20}};
    for (const auto& [cls, count] : cases) {
        Creature& c = Players().SpawnMonster(cls, Vector2(200, 100), false);
        EXPECT_EQ(c.NodeCount(), count);
        EXPECT_EQ(Objects::ClassBits(c.ClassSkills().CurrentClass()), cls);
    }
}

TEST_F(CreatureRoom, ABodyOfCertainSizeIsATreeAroundTheSeed)
{
    // A stock of worms is set only so that the last check can show that spawning leaves it alone.
    world.worms = 4;
    for (int n : {1, 2, 24, 5}) {
        SCOPED_TRACE(n);
        // The joint pool is shared and the earlier bodies keep their joints, so only the
        // difference belongs to this body. A tree of n nodes has n - 1 joints: 24 nodes need 23,
        // and one more would close a loop.
        const int jointsBefore = world.jointPool.Count();
        Creature& c = Players().SpawnMonster(n, Vector2(200, 100), false);
        ASSERT_EQ(c.NodeCount(), n);
        for (MonsterNode* node : c.allNodes) {
            // A folded body starts with its nodes almost on one point, within 0.01 of the seed.
            // The extra 1e-4 allows for float rounding.
            EXPECT_LE(Vector2::Distance(node->Position(), Vector2(200, 100)), 0.01f + 1e-4f);
            EXPECT_EQ(node->parent, &c);
        }
        EXPECT_EQ(world.jointPool.Count() - jointsBefore, n - 1);
        EXPECT_EQ(c.tmpRoot, c.allNodes[0]);
        // Each half hangs from the root; a node may branch off its predecessor at random (one in
        // ten), so only the arms' total is fixed: every other node, once.
        const std::vector<int> arms = Arms(c);
        // A link between two arms would let both walks count the same nodes and push the sum above
        // n - 1. A single node has no arms, and the sum is 0.
        EXPECT_EQ(std::accumulate(arms.begin(), arms.end(), 0), n - 1);
        EXPECT_EQ(c.squeezing->current, 1.0f);
        // The body starts folded and unfolds as the value sweeps from 1 to 0.
        EXPECT_EQ(c.squeezing->target, 0.0f);
        EXPECT_EQ(c.isInJar, 0);
    }
    // No step has run, so the creatures are still in spawning order: 1, 2, 24 and 5 nodes. Index 4
    // - 2 = 2 is the body of 24.
    Creature& big = *Players()[Players().Count() - 2];
    EXPECT_EQ(Objects::ClassBits(big.ClassSkills().CurrentClass()), MonsterClass::EXTERMINATOR);

    // Seven nodes fall in the gap between the classes: the body grows to the enforcer's default.
    Creature& gap = Players().SpawnMonster(7, Vector2(200, 100), false);
    // The default of 10 is less than the 12 nodes an enforcer gets when it is spawned by class.
    EXPECT_EQ(gap.NodeCount(), 10);
    EXPECT_EQ(Objects::ClassBits(gap.ClassSkills().CurrentClass()), MonsterClass::ENFORCER);
    EXPECT_EQ(world.worms, 4) << "a spawned body takes no stored worms";
}

TEST_F(CreatureRoom, AJarKeepsTheCreatureSqueezedAndDarkOnesGetTheirAI)
{
    Creature& jar = Players().SpawnMonster(3, Vector2(200, 100), true);
    EXPECT_EQ(jar.isInJar, 10);
    // In a jar the target stays at 1, so the body does not unfold as a free one does.
    EXPECT_EQ(jar.squeezing->target, 1.0f);
    EXPECT_EQ(jar.Controller(), nullptr);

    Creature& dark = Players().SpawnMonster(MonsterClass::DARK_INFILTRATOR, Vector2(300, 100), false);
    ASSERT_NE(dark.Controller(), nullptr);
    // The creature owns its AI controller and Controller() only points at it, so the two addresses
    // must agree.
    EXPECT_EQ(dark.Controller(), dark.aiController.get());
    EXPECT_EQ(dark.Controller()->x, 0.0f);
    EXPECT_TRUE(IsDark(dark.ClassSkills().CurrentClass()));
}

TEST_F(CreatureRoom, AnEmptyBodyIsPooledAtTheEndOfItsFirstUpdate)
{
    // With no nodes the class is DEAD from the start, but the creature keeps its slot in the
    // manager until the update pass reaches it.
    Creature& empty = Players().SpawnMonster(0, Vector2(200, 100), false);
    Creature& next = Players().SpawnMonster(2, Vector2(300, 100), false);
    Recorder recorder;
    next.parts = &recorder;
    EXPECT_EQ(empty.NodeCount(), 0);
    EXPECT_EQ(empty.ClassSkills().CurrentClass(), MonsterClass::DEAD);
    // The handle is taken while the creature is live. Pooling keeps the object, so its fields can
    // still be read below, but the handle must stop being valid.
    const Engine::Handle<Creature> handle(&empty);
    world.Step();
    EXPECT_EQ(Players().Count(), 1);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(empty.poolIndex, -1);
    // Creatures behind a removed one change their index, here from 1 to 0, so an index must not be
    // kept across a step.
    EXPECT_EQ(next.poolIndex, 0);
    // The creature moved into the freed slot was updated in the same pass.
    EXPECT_FALSE(recorder.steps.empty());
    EXPECT_EQ(Players().AliveCount(), 1);
}

TEST_F(CreatureRoom, ABodyFromExistingNodesKeepsTheirOrder)
{
    std::vector<MonsterNode*> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(&Players().PendingNodes().Get(Vector2(100.0f + 20 * i, 100), PlayerManager::NodeResource::NONE));
    Creature& c = Players().SpawnMonster(nodes);
    EXPECT_EQ(c.allNodes, nodes);
    EXPECT_EQ(c.tmpRoot, nodes[0]);
    // Existing nodes already have their places, so the body starts unfolded, while one grown from
    // a seed starts at 1.
    EXPECT_EQ(c.squeezing->current, 0.0f);
    EXPECT_EQ(c.squeezing->target, 0.0f);
    for (MonsterNode* n : nodes)
        EXPECT_EQ(n->parent, &c);
    // The position is the mean of the nodes at x = 100, 120 and 140. The box reaches 10 past the
    // outer nodes, from 90 to 150.
    EXPECT_EQ(c.CurrentPosition(), Vector2(120, 100));
    EXPECT_EQ(c.AABB().minX, 90.0f);
    EXPECT_EQ(c.AABB().maxX, 150.0f);
}

TEST_F(CreatureRoom, UpdateRunsItsStepsInOrder)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    Recorder recorder;
    // The recorder is attached after spawning, so the list holds the steps of one update and
    // nothing from the set-up. Comparing whole lists also catches a step that is missing, extra or
    // run twice.
    c.parts = &recorder;
    c.concussion = 1;
    world.Step();
    const std::vector<std::string> order{"aim.Update", "grabAim.Update", "ProcessBurning",
                                         "heldPuzzleItem.UpdateInMonster", "Control", "grab.UpdateBowels",
                                         "tmpRoot.Update", "ProcessSqueeze",
                                         "SplitByDamage"};
    EXPECT_EQ(recorder.steps, order);
}

TEST_F(CreatureRoom, TheClassLookRunsOncePerChangeOnTheNextStep)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    // Spawning sets the class but not the look, which waits for the creature's next update.
    EXPECT_EQ(c.displayedClass, MonsterClass::NONE);
    world.Step();
    EXPECT_EQ(c.displayedClass, MonsterClass::INFILTRATOR);
    // The first look is put on at once; the nodes play a class switch only when an earlier look is
    // replaced.
    for (MonsterNode* n : c.allNodes)
        EXPECT_FALSE(n->isSwitchingClass);
    // Each change of look restarts this cooldown, so an unchanged start time shows that the look
    // did not run again.
    const double before = c.classChangeCooldown->StartTime();
    world.Step();
    EXPECT_EQ(c.classChangeCooldown->StartTime(), before) << "no change, no look";

    // Grown to an ENFORCER: the look goes through the graph from the root.
    for (int i = 0; i < 5; ++i) {
        // Five nodes, each joined to the last one added, make a body of eight, which is enough for
        // the next class.
        MonsterNode& n = Players().PendingNodes().Get(Vector2(200, 100), PlayerManager::NodeResource::NONE);
        c.AddExistingNode(n, c.allNodes.back());
    }
    c.ClassSkills().SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH);
    EXPECT_EQ(c.displayedClass, MonsterClass::INFILTRATOR);
    world.Step();
    EXPECT_EQ(c.displayedClass, MonsterClass::ENFORCER);
    EXPECT_EQ(c.classChangeDirection, 1);
    EXPECT_EQ(world.light.maxClass, MonsterClass::ENFORCER);
    EXPECT_TRUE(c.tmpRoot->isSwitchingClass);
    // The root switches at the time of this step and the other nodes follow within a second, so
    // the change is seen to spread through the body.
    EXPECT_EQ(c.tmpRoot->switchClassTime, world.clock.time);
    for (MonsterNode* n : c.allNodes) {
        EXPECT_TRUE(n->isSwitchingClass);
        EXPECT_EQ(n->targetClass, MonsterClass::ENFORCER);
        EXPECT_LE(n->switchClassTime, world.clock.time + 1.0);
    }
}

TEST_F(CreatureRoom, ConcussionDecaysOnlyBetweenZeroAndFiveAfterTheHurtCooldown)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    // A step takes 0.1 off: 1.0 becomes 0.9, and 0.05 stops at 0 instead of going negative. The
    // value 5 itself is outside the range and stays, and a running hurt cooldown holds 1.0 where
    // it is.
    const struct {
        float before;
        bool hurt;
        float after;
    } cases[] = {{1.0f, false, 0.9f}, {0.05f, false, 0.0f}, {5.0f, false, 5.0f}, {1.0f, true, 1.0f}, {0.0f, false, 0.0f}};
    for (const auto& k : cases) {
        c.concussion = k.before;
        if (k.hurt)
            c.hurtCooldown->Set();
        else
            c.hurtCooldown->Finish();
        world.Step();
        EXPECT_FLOAT_EQ(c.concussion, k.after) << k.before;
    }
}

TEST_F(CreatureRoom, TheCensusCountsWallsWaterAndSwimmers)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    world.Step();
    // Update is called directly below and node fields are set by hand, so the last collision pass
    // must be finished first.
    world.Settle();
    c.allNodes[0]->touchingWalls->Set();
    // A depth of 16 counts as under water and 15.9 does not, so the counter reads 1.
    c.allNodes[1]->waterDepth = 16;
    c.allNodes[2]->waterDepth = 15.9f;
    c.allNodes[2]->submersionMorphCounter = 0;
    // The node update that refreshes the water depth lands later; the census reads the fields.
    c.Update();
    EXPECT_TRUE(c.isTouchingWalls);
    EXPECT_EQ(c.underwaterCounter, 1);
    EXPECT_EQ(c.swimmingNodes, 1);
}

TEST_F(CreatureRoom, TheGridCountdownKillsEveryNodeAfterItsSteps)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    world.Step();
    world.Settle();
    // The countdown loses one per update. From 3, the nodes are still alive before each of the
    // three updates and die in the last, when it reaches 0.
    c.isElectrocutedByGrid = 3;
    int shocks = 0;
    for (int i = 0; i < 3; ++i) {
        for (MonsterNode* n : c.allNodes)
            EXPECT_FALSE(n->isDead);
        // Stopping the voice first means that a hurt sound heard after Update comes from this
        // update's shock and not an earlier one.
        c.vocalInstance->StopNow();
        c.Update();
        const bool shocked = c.vocalInstance->IsPlaying(c.hurtSound);
        if (shocked) {
            // A shock gives each node a push of length 6 in some direction, while an update
            // without one leaves the force at zero.
            for (MonsterNode* n : c.allNodes)
                EXPECT_NEAR(n->center->Force().Length(), 6.0f, 1e-4f);
            ++shocks;
        } else {
            for (MonsterNode* n : c.allNodes)
                EXPECT_EQ(n->center->Force(), Vector2());
        }
        // No physics step runs in this loop to use up the forces, so they are cleared by hand.
        // Otherwise the next round would measure two pushes together.
        for (MonsterNode* n : c.allNodes)
            n->center->SetForce({});
    }
    EXPECT_EQ(c.isElectrocutedByGrid, 0);
    for (MonsterNode* n : c.allNodes)
        EXPECT_TRUE(n->isDead);
}

TEST_F(CreatureRoom, TheGridShocksByTheGeneratorsSample)
{
    // The same seed picks a node and then compares the next sample with 0.7.
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    world.Step();
    world.Settle();
    // Unfolding throws tentacles with the same generator.
    c.squeezing->Set(0);
    for (int i = 0; i < 20; ++i) {
        // The copy draws the same numbers as the world's generator without moving it on. One Next
        // for the three nodes and then one Sample match the order of draws in the update, so a
        // draw added before them would break the forecast.
        Engine::EngineRandom copy = world.random;
        copy.Next(0, 3);
        const bool expected = copy.Sample() > 0.7;
        c.vocalInstance->StopNow();
        // Set back to 2 each round, so the countdown never gets to 0 and the nodes live through
        // all twenty updates.
        c.isElectrocutedByGrid = 2;
        c.Update();
        EXPECT_EQ(c.vocalInstance->IsPlaying(c.hurtSound), expected) << i;
        for (MonsterNode* n : c.allNodes)
            n->center->SetForce({});
    }
}

TEST_F(CreatureRoom, PositionAndBoxFollowTheSqueeze)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), true);
    // While the body is held folded its box is a fixed 8 units to each side of the position: 192
    // on the left and 108 at the bottom.
    c.UpdatePositionAndAABB();
    EXPECT_EQ(c.CurrentPosition(), Vector2(200, 100));
    EXPECT_EQ(c.AABB().minX, 192.0f);
    EXPECT_EQ(c.AABB().maxY, 108.0f);
    c.squeezing->target = 0;
    c.allNodes[0]->SetPosition(Vector2(170, 100));
    c.allNodes[1]->SetPosition(Vector2(200, 130));
    c.allNodes[2]->SetPosition(Vector2(230, 100));
    // The nodes were moved by hand with no physics step after it, so their own boxes must be
    // brought up to date before the creature joins them.
    for (MonsterNode* n : c.allNodes)
        n->Body().UpdateAABB();
    c.UpdatePositionAndAABB();
    // The means are (170 + 200 + 230) / 3 = 200 and (100 + 130 + 100) / 3 = 110. With a radius of
    // 10 the box runs from 160 to 240 and down to 140.
    EXPECT_EQ(c.CurrentPosition(), Vector2(200, 110));
    EXPECT_EQ(c.AABB().minX, 160.0f);
    EXPECT_EQ(c.AABB().maxX, 240.0f);
    EXPECT_EQ(c.AABB().maxY, 140.0f);

    for (MonsterNode* n : c.allNodes) {
        n->center->oldDisplayPosition = n->Position();
        n->center->displayPosition = n->Position() + Vector2(4, 0);
    }
    // Halfway between the old and the new display position is half of the 4 units, so x is 202.
    EXPECT_EQ(c.Position(0.5f), Vector2(202, 110));
    Creature& empty = Players().SpawnMonster(0, Vector2(50, 50), false);
    // No nodes means no mean to take, and the answer is the zero vector.
    EXPECT_EQ(empty.Position(0.5f), Vector2());
}

TEST_F(CreatureRoom, FollowPositionLooksAhead)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    // Old and new display positions are equal, so the lerp argument has no effect and only the
    // look-ahead offset is left to check.
    for (MonsterNode* n : c.allNodes)
        n->center->displayPosition = n->center->oldDisplayPosition = Vector2(200, 100);
    c.squeezing->current = 0.75f; // (1 - 0.75) x 2 = 0.5: offset 55
    world.controller.aimX = 3;
    world.controller.aimY = -0.5f;
    c.SetController(&world.controller);
    // The aim is limited to 1 on an axis: 3 gives the full 55, so x is 255, while -0.5 gives
    // -27.5, so y is 72.5.
    EXPECT_EQ(c.FollowPosition(0), Vector2(255, 72.5f));
    c.squeezing->current = 0;
    // The offset would be at its largest here, with the body unfolded, yet record mode keeps the
    // camera on the creature.
    world.recordMode = true;
    EXPECT_EQ(c.FollowPosition(0), Vector2(200, 100));
    world.recordMode = false;
    // With a gamepad the eased offset replaces the stick: it starts at zero.
    world.gamepad = true;
    EXPECT_EQ(c.FollowPosition(0), Vector2(200, 100));
    // The call itself aims the eased offset at the limited stick value, so a later call, once the
    // offset has moved, would look ahead.
    EXPECT_EQ(c.cameraOffset->sweepSpeed, 20.0f);
    EXPECT_EQ(c.cameraOffset->target, Vector2(1, -0.5f));
    world.gamepad = false;

    Players().isInitialPosition = true;
    EXPECT_EQ(c.FollowPosition(0), Vector2(160, 200)) << "the level's initial camera position";
    Players().isInitialPosition = false;
    // A creature in a jar also uses the level's initial camera position, and the result is left in
    // lastCameraPosition.
    c.isInJar = 3;
    EXPECT_EQ(c.FollowPosition(0), Vector2(160, 200));
    EXPECT_EQ(c.lastCameraPosition, Vector2(160, 200));

    Creature& empty = Players().SpawnMonster(0, Vector2(50, 50), false);
    // With no nodes to follow, the camera holds the last known position.
    empty.lastKnownPosition = Vector2(7, 8);
    EXPECT_EQ(empty.FollowPosition(0), Vector2(7, 8));
}

TEST_F(CreatureRoom, Queries)
{
    Creature& one = Players().SpawnMonster(1, Vector2(200, 100), false);
    Creature& three = Players().SpawnMonster(3, Vector2(300, 100), false);
    EXPECT_TRUE(one.IsTadpole());
    EXPECT_FALSE(three.IsTadpole());
    EXPECT_EQ(three.HealthBonus(), 0);
    three.ClassSkills().SetCurrentClass(MonsterClass::NONE);
    EXPECT_EQ(three.HealthBonus(), 0);

    // A part of the creature stays; anything else gives the nearest node.
    three.allNodes[1]->SetPosition(Vector2(320, 100));
    EXPECT_EQ(three._BombTarget_GetNewPart(three.allNodes[2], Vector2(0, 0)), three.allNodes[2]);
    // Seen from (330, 100), node 1 at x = 320 is nearer than the other two around x = 300.
    EXPECT_EQ(three._BombTarget_GetNewPart(one.allNodes[0], Vector2(330, 100)), three.allNodes[1]);
    Creature& empty = Players().SpawnMonster(0, Vector2(50, 50), false);
    EXPECT_EQ(empty._BombTarget_GetNewPart(nullptr, Vector2()), nullptr);

    // The limit is exclusive: exactly 0.7 is still visible.
    three.invisibility->current = 0.7f;
    EXPECT_FALSE(three.IsInvisible());
    three.invisibility->current = 0.71f;
    EXPECT_TRUE(three.IsInvisible());
    EXPECT_TRUE(three.allNodes[0]->get__Camouflage_IsInvisible());
    three.BypassInvisibility(true);
    EXPECT_EQ(three.invisibility->current, 0.71f) << "target 0: nothing";
    // Bypassing works only on a creature that is meant to be invisible. Then it shows the creature
    // at once and starts the timer that runs during the bypass.
    three.SetIsInvisible(true);
    three.BypassInvisibility(true);
    EXPECT_EQ(three.invisibility->current, 0.0f);
    EXPECT_FALSE(three.invisibilityBypass->IsFinished());

    // Each body is gathered on one display point, so the order does not depend on how its nodes
    // are spread.
    for (MonsterNode* n : one.allNodes)
        n->center->displayPosition = n->center->oldDisplayPosition = Vector2(3, 4);
    for (MonsterNode* n : three.allNodes)
        n->center->displayPosition = n->center->oldDisplayPosition = Vector2(6, 8);
    EXPECT_EQ(Creature::CompareMonsters(one, three), -1);
    EXPECT_EQ(Creature::CompareMonsters(three, one), 1);
    EXPECT_EQ(Creature::CompareMonsters(one, one), 0);
}

TEST_F(CreatureRoom, ClassAppearanceByFlavour)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    // Called directly, without changing the class skills, to check the look alone. The dark
    // flavour changes the side, the skill state, the sounds and the colours together.
    c.UpdateClassAppearance(MonsterClass::DARK_ENFORCER);
    EXPECT_EQ(c.get_Affiliation(), 7u);
    EXPECT_EQ(c.SkillLevels(), &world.dark);
    EXPECT_EQ(Bits(c.alienBiomass), 0x100002u);
    EXPECT_FALSE(c.IsPlayable());
    EXPECT_EQ(c.bloodColor, 0.0f);
    EXPECT_EQ(c.hurtSound->Path(), "sounds/dark_biomass/db_hurt");
    EXPECT_EQ(c.dashSound->Path(), "sounds/dark_biomass/db_dashing");
    EXPECT_EQ(c.dashFailSound->Path(), "sounds/dark_biomass/db_dashing_fail");
    EXPECT_EQ(c.classDecorationTentacleColor, Framework::Color(0, 0, 0));
    // The state is recorded without the flavour: DARK_ENFORCER is stored as ENFORCER.
    EXPECT_EQ(world.dark.maxClass, MonsterClass::ENFORCER);
    EXPECT_EQ(c.classChangeDirection, 1);
    EXPECT_FALSE(c.classChangeCooldown->IsFinished());

    // The direction is measured from displayedClass, which is set by hand because no step runs
    // here. Going down from ENFORCER gives -1, and the same class gives 0.
    c.displayedClass = MonsterClass::ENFORCER;
    c.UpdateClassAppearance(MonsterClass::INFILTRATOR);
    EXPECT_EQ(c.classChangeDirection, -1);
    EXPECT_EQ(c.dashSound->Path(), "sounds/monster/dashing");
    EXPECT_EQ(world.dark.maxClass, MonsterClass::ENFORCER);
    c.displayedClass = MonsterClass::INFILTRATOR;
    c.UpdateClassAppearance(MonsterClass::INFILTRATOR);
    EXPECT_EQ(c.classChangeDirection, 0);

    // A DEAD class only kills the creature.
    c.UpdateClassAppearance(MonsterClass::DARK_DEAD);
    // The creature leaves the manager, but the look from the call before stays, so it still counts
    // as playable.
    EXPECT_EQ(c.poolIndex, -1);
    EXPECT_TRUE(c.IsPlayable());
}

TEST_F(CreatureRoom, APooledCreatureComesBackUnhurtAndCold)
{
    Creature& first = Players().SpawnMonster(0, Vector2(200, 100), false);
    world.Step();
    ASSERT_EQ(first.poolIndex, -1);
    // The marks are set while the creature is already in the pool. They can only be gone below if
    // the reset happens when it is taken out again, not just when it is put in.
    first.concussion = 0.8f;
    first.burning = 90;
    first.burnBuildup = 0.5f;
    first.isBurning = true;
    Creature& again = Players().SpawnMonster(2, Vector2(300, 100), false);
    ASSERT_EQ(&again, &first) << "the pool gives the same creature back";
    EXPECT_EQ(again.concussion, 0.0f);
    EXPECT_EQ(again.burning, 0.0f);
    EXPECT_EQ(again.burnBuildup, 0.0f);
    EXPECT_FALSE(again.isBurning);
}

TEST_F(CreatureRoom, DyingTurnsTheBodyIntoACocoon)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    // Starts at a value other than 0, so that the reset on dying can be seen.
    c.cocoonCounter = 9;
    c.Die();
    EXPECT_TRUE(c.IsDead());
    EXPECT_EQ(c.cocoonCounter, 0);
    EXPECT_EQ(Bits(c.alienBiomass), 0x8002u);
    for (MonsterNode* n : c.allNodes) {
        // Dying changes the collision masks on each node as well as the creature's own mask, or
        // the bodies would go on colliding as a living creature's.
        EXPECT_EQ(Bits(n->Body().collisionFlags), 0x1130000u);
        EXPECT_EQ(Bits(n->Body().collideWith), 0x1890c3u);
    }
    // A spawned cocoon is a dead body that keeps the infiltrator's class and its five nodes.
    Creature& cocoon = Players().SpawnCocoon(Vector2(300, 100));
    EXPECT_TRUE(cocoon.IsDead());
    EXPECT_EQ(cocoon.NodeCount(), 5);
    EXPECT_EQ(Objects::ClassBits(cocoon.ClassSkills().CurrentClass()), MonsterClass::INFILTRATOR);
}

TEST_F(CreatureRoom, StepsAllocateNothingOnceTheBodiesExist)
{
    for (int i = 0; i < 3; ++i)
        Players().SpawnMonster(MonsterClass::ENFORCER, Vector2(100.0f + 120 * i, 100), false);
    Players().SetPlayer(Players()[0]);
    // Unfolded, settled on the floor, joints rerouted (the joint pool at its high-water mark),
    // scratch lists grown.
    world.Step(480);
    // The counter is made only after the warm-up, so it covers just the 120 steps, or 2 seconds,
    // that follow.
    TestSupport::AllocationCounter counter;
    world.Step(120);
    EXPECT_EQ(counter.Allocations(), 0);
}
