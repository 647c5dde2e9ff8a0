/*
 * Drives the creature pool, the choice of the controlled creature, the size-to-class rules and the
 * spawn objects of maps against a headless world. Creatures enter through SpawnMonster or a loaded
 * map, gain the controls through SetPlayer and go back through KillMonster; the tests read the
 * result from pool indices, handles, node counts and masks. Tests on the Pools fixture start with
 * the room map loaded, while the others build a CreatureWorld of their own where they need one.
 * Several checks depend on world.Step and world.Settle having run first, because counts and looks
 * are read after the simulation has taken up a change.
 */
#include "CreatureWorld.h"

#include "engine/errors/EngineException.h"
#include "gameplay/OverworldState.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/LevelException.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

// Turns the enum into a plain integer so that a combined mask can be compared with a hex literal
// and is printed as a number on failure.
uint64_t Bits(CollisionMask m) { return static_cast<uint64_t>(m); }

// A fresh world is built for each test, so pool counts and indices start from the same state and
// can be expected as exact numbers.
struct Pools : ::testing::Test {
    CreatureWorld world;
    // A fatal assertion in SetUp keeps the test body from running, so no test goes on with a world
    // whose map failed to load.
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    PlayerManager& Players() { return world.Players(); }
};

// A checkpoint reduced to its place. Both start calls do nothing, so a creature that turns up at
// (300, 200) was put there by the manager and not by the checkpoint.
struct SpawnPoint : Objects::BaseObjects::Checkpoint {
    SpawnPoint() : Checkpoint(0) {}
    Vector2 SpawnPosition() override { return {300, 200}; }
    void ContinueFromMe() override {}
    void StartFromMe() override {}
};

} // namespace

TEST_F(Pools, ContinuingFromThePreviousLevelKillsThePlayerAndMayRespawnItAtTheCheckpoint)
{
    // Both rounds use the same world and pool. The round without a respawn comes first, and the
    // other kills the creature it got, so neither leaves a live player behind.
    for (const bool spawnImmediately : {false, true}) {
        SCOPED_TRACE(spawnImmediately);
        // Three nodes here against a LastMonsterSize of 4 below: a respawn that copied the old
        // body's size instead of the overworld's would give 3 and fail.
        Creature& old = Players().SpawnMonster(3, Vector2(100, 200), false);
        Players().SetPlayer(&old);
        const Engine::Handle<Creature> oldHandle(&old);
        Zividuz::Gameplay::OverworldState overworld;
        overworld.LastMonsterSize = 4;
        SpawnPoint checkpoint;
        Players().ContinueFromPreviousLevel(checkpoint, overworld, spawnImmediately);
        // The old creature may have gone back to the pool, which leaves the handle invalid, or may
        // still be there but dead. The validity test comes first so that Value() is not asked for
        // a creature that is gone.
        EXPECT_TRUE(!oldHandle.IsValid() || oldHandle.Value()->IsDead());
        Creature* now = Players().Player();
        if (spawnImmediately) {
            ASSERT_NE(now, nullptr);
            EXPECT_FALSE(now->IsDead());
            EXPECT_EQ(now->NodeCount(), 4) << "the overworld's size is a node count";
            EXPECT_EQ(now->squeezingTargetPosition, Vector2(300, 200));
            Players().KillMonster(*now);
        } else {
            EXPECT_TRUE(now == nullptr || now->IsDead()) << "no creature takes the player's place";
        }
    }
}

// Follows one creature through death and revival. The survivor is expected at index 0 and the
// revived creature at index 1, so live creatures fill the indices from 0 without a gap, while
// Allocated stays at 2 because the object is reused.
TEST_F(Pools, AFreeCreatureIsRevivedBeforeANewOneIsMade)
{
    Creature& a = Players().SpawnMonster(2, Vector2(100, 100), false);
    Creature& b = Players().SpawnMonster(2, Vector2(200, 100), false);
    EXPECT_EQ(Players().Count(), 2);
    EXPECT_EQ(Players().Allocated(), 2);
    // Taken before the kill because the object stays at the same address in the pool. A raw
    // pointer could not tell the old life from the next one; the handle can.
    const Engine::Handle<Creature> stale(&a);
    Players().KillMonster(a);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(a.poolIndex, -1);
    EXPECT_TRUE(a.IsDead());
    EXPECT_EQ(b.poolIndex, 0);
    // The two nodes of the killed creature are free again, while the two of the survivor are still
    // in use.
    EXPECT_EQ(Players().PendingNodes().FreeCount(), 2);
    Players().KillMonster(a); // at -1: nothing
    EXPECT_EQ(Players().Count(), 1);

    // The same address with an unchanged Allocated shows a revival. The new index 1 comes after
    // the survivor's 0, although this creature was the first one made.
    Creature& again = Players().GetNewMonster();
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(again.poolIndex, 1);
    EXPECT_FALSE(again.IsDead());
    EXPECT_EQ(Players().Allocated(), 2);
}

// The creature removed is also the last in the pool. A removal that fills the gap with the last
// entry would have to move the creature onto itself, and must still leave its index at -1.
TEST_F(Pools, KillingTheOnlyCreatureLeavesItOutOfThePool)
{
    Creature& a = Players().SpawnMonster(2, Vector2(100, 100), false);
    Players().KillMonster(a);
    EXPECT_EQ(a.poolIndex, -1);
    EXPECT_EQ(Players().Count(), 0);
}

TEST_F(Pools, ARefusedRemovalIsReported)
{
    Creature& a = Players().SpawnMonster(2, Vector2(100, 100), false);
    // With one live creature the valid index is 0, so 5 makes the removal fail. The manager has to
    // throw rather than carry on with a pool that disagrees with its creatures.
    a.poolIndex = 5;
    try {
        Players().KillMonster(a);
        FAIL();
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Something desynchronized in the MonsterManager.");
    }
}

// The resource argument decides who pays for a node: HIVE takes one stored worm (3 becomes 2),
// NONE takes nothing. The second Get returns the freed node, so its position must be set anew and
// not left at (40, 50).
TEST_F(Pools, TheNodePoolReusesAndCountsStoredWorms)
{
    world.worms = 3;
    MonsterNode& n = Players().PendingNodes().Get(Vector2(40, 50), PlayerManager::NodeResource::HIVE);
    EXPECT_EQ(world.worms, 2);
    EXPECT_EQ(n.radius, 10);
    EXPECT_EQ(n.Position(), Vector2(40, 50));
    Players().PendingNodes().Free(n);
    MonsterNode& again = Players().PendingNodes().Get(Vector2(60, 70), PlayerManager::NodeResource::NONE);
    EXPECT_EQ(&again, &n);
    EXPECT_EQ(world.worms, 2);
    EXPECT_EQ(again.Position(), Vector2(60, 70));
}

TEST_F(Pools, ThePlayerGetsTheControlsUnlessDark)
{
    Creature& a = Players().SpawnMonster(2, Vector2(100, 100), false);
    Creature& b = Players().SpawnMonster(2, Vector2(200, 100), false);
    Creature& dark = Players().SpawnMonster(MonsterClass::DARK_INFILTRATOR, Vector2(300, 100), false);
    Players().SetPlayer(&a);
    EXPECT_EQ(a.Controller(), &world.controller);
    EXPECT_TRUE(Players().IsPlayer(&a));
    EXPECT_TRUE(a.IsPlayer());
    // The cast picks the overload for a general game object, through which a node answers for the
    // creature it belongs to.
    EXPECT_TRUE(Players().IsPlayer(static_cast<Engine::GameObject*>(a.allNodes[0])));
    EXPECT_FALSE(Players().IsPlayer(static_cast<Engine::GameObject*>(b.allNodes[0])));
    Players().SetPlayer(&b);
    EXPECT_EQ(a.Controller(), nullptr);
    EXPECT_EQ(b.Controller(), &world.controller);
    // A dark creature keeps its own controller when it becomes the player. The test remembers that
    // controller and checks it after the dark creature is chosen and again after it is replaced,
    // since taking the controls away from the former player must not clear it.
    Engine::Controller* ai = dark.Controller();
    Players().SetPlayer(&dark);
    EXPECT_EQ(b.Controller(), nullptr);
    EXPECT_EQ(dark.Controller(), ai);
    Players().SetPlayer(&a);
    EXPECT_EQ(dark.Controller(), ai);
    EXPECT_EQ(Players().GetSkillLevels(MonsterClass::DARK_ENFORCER).maxClass, world.dark.maxClass);
    // Addresses are compared here, not values: the caller gets the world's own skill state for the
    // flavour, so a change to it reaches the creatures of that flavour.
    EXPECT_EQ(&Players().GetSkillLevels(MonsterClass::DARK_ENFORCER), &world.dark);
    EXPECT_EQ(&Players().GetSkillLevels(MonsterClass::ENFORCER), &world.light);
}

TEST_F(Pools, TheCameraFollowsTheLivingPlayerElseItsLastPlace)
{
    Players().SetInitialPosition(Vector2(40, 50));
    EXPECT_EQ(Players()._Followable_Position(0), Vector2(40, 50));
    // The box's left edge lies 8 to the left of the position: 40 - 8 = 32. The same margin gives
    // 200 - 8 = 192 after the player has died.
    EXPECT_EQ(Players().get__Followable_AABB().minX, 32.0f);
    EXPECT_EQ(Players().get__Followable_Velocity(), Vector2());

    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), false);
    c.squeezing->current = 1; // no look-ahead
    // Old and current display positions are set alike, so interpolating between them gives (200,
    // 100) whatever the lerp is.
    for (MonsterNode* n : c.allNodes)
        n->center->displayPosition = n->center->oldDisplayPosition = Vector2(200, 100);
    c.followVelocitySmoothed = Vector2(1, 2);
    Players().SetPlayer(&c);
    EXPECT_EQ(Players()._Followable_Position(0), Vector2(200, 100));
    EXPECT_EQ(Players().get__Followable_ChamberPosition(), c.CurrentPosition());
    EXPECT_EQ(Players().get__Followable_AABB().minX, c.AABB().minX);
    EXPECT_EQ(Players().get__Followable_Velocity(), Vector2(1, 2));

    c.Die();
    // The dead body's picture is moved on purpose. The camera must stay at (200, 100), the last
    // place seen while the player lived, and not follow the corpse to (300, 100).
    for (MonsterNode* n : c.allNodes)
        n->center->displayPosition = n->center->oldDisplayPosition = Vector2(300, 100);
    EXPECT_EQ(Players()._Followable_Position(0), Vector2(200, 100));
    EXPECT_EQ(Players().get__Followable_AABB().minX, 192.0f);
}

// The dark creature is left out of the count, so two creatures give 1. After the playable one is
// killed the count is 0, and a completed level then gives 1 with no playable creature left. The
// count is read after a step each time.
TEST_F(Pools, AliveCountCountsPlayableCreaturesAndACompletedLevel)
{
    Players().SpawnMonster(2, Vector2(100, 100), false);
    Players().SpawnMonster(MonsterClass::DARK_INFILTRATOR, Vector2(300, 100), false);
    world.Step();
    EXPECT_EQ(Players().AliveCount(), 1);
    EXPECT_EQ(world.level->AliveCount(), 1);
    world.Settle();
    Players().KillMonster(*Players()[0]);
    world.Step();
    EXPECT_EQ(Players().AliveCount(), 0);
    world.completed = true;
    world.Step();
    EXPECT_EQ(Players().AliveCount(), 1);
}

TEST_F(Pools, AReusedCreatureGivesEveryNodeItsLook)
{
    // A dead creature's nodes and a dark one's go back to the pool, then an INFILTRATOR reuses
    // the creature and the stale nodes.
    Creature& first = Players().SpawnMonster(3, Vector2(100, 100), false);
    world.Step();
    world.Settle();
    first.Die();
    EXPECT_EQ(Bits(first.alienBiomass), 0x8002u);
    Creature& dark = Players().SpawnMonster(2, Vector2(300, 100), false);
    dark.ClassSkills().UpdateFlavor(MonsterClass::DARK);
    world.Step();
    world.Settle();
    // The rest proves something only if the freed nodes really carry a dark look, so the test
    // stops here when they do not.
    ASSERT_EQ(dark.allNodes[0]->biomassMask, CollisionMask::DARK_BIOMASS);
    // The free stack now holds the dark nodes under the dead creature's.
    Players().KillMonster(dark);
    // Killed last, so this creature is the next to be revived, which the assertion on its address
    // below confirms.
    Players().KillMonster(first);

    Creature& reused = Players().SpawnMonster(MonsterClass::INFILTRATOR, Vector2(200, 100), false);
    ASSERT_EQ(&reused, &first);
    world.Step();
    world.Settle();
    // An infiltrator has 5 nodes: as many as the 3 of the dead creature and the 2 dark ones
    // together. Both kinds of stale node can therefore show up in the loop below if their look is
    // not replaced.
    ASSERT_EQ(reused.NodeCount(), 5);
    for (MonsterNode* n : reused.allNodes) {
        EXPECT_EQ(Bits(n->Body().collisionFlags), 0x1030002u);
        EXPECT_EQ(Bits(n->Body().collideWith), 0x1890c7u);
        EXPECT_EQ(n->partsSprites, &world.sprites["Monsters/monster_node"]);
        EXPECT_EQ(n->jointSprites, &world.sprites["Monsters/monster_joint"]);
        EXPECT_EQ(n->biomassMask, CollisionMask::LIGHT_BIOMASS);
    }
    EXPECT_EQ(Bits(reused.alienBiomass), 0x108000u);
}

TEST(ClassChoice, ProfilesFollowTheNodeCount)
{
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& c = world.Players().SpawnMonster(0, Vector2(200, 100), false);
    // Brings the body to exactly n nodes in either direction. Growing attaches pooled nodes
    // without a parent; shrinking just drops them from the list, so nothing dies and no class
    // switch is triggered before the test asks for one.
    const auto grow = [&](int n) {
        while (c.NodeCount() < n)
            c.AddExistingNode(world.Players().PendingNodes().Get(Vector2(200, 100), PlayerManager::NodeResource::NONE),
                              nullptr);
        while (c.NodeCount() > n)
            c.allNodes.pop_back();
    };
    struct Case {
        int nodes;
        MonsterSizeChangeMode mode;
        MonsterClass cls;
        bool needsSizeUpdate;
    };
    using M = MonsterSizeChangeMode;
    // Sizes up to 5, from 8 to 12 and from 16 up sit inside a class. Sizes between need a
    // correction, and the mode picks the side: 6 with GROWTH goes up to ENFORCER, 7 with DAMAGE
    // falls back to INFILTRATOR, 13 with GROWTH goes up to EXTERMINATOR and 15 with DAMAGE back to
    // ENFORCER. NO_CHANGE at 7 also falls back.
    const Case cases[] = {
        {5, M::GROWTH, MonsterClass::INFILTRATOR, false},   {6, M::GROWTH, MonsterClass::ENFORCER, true},
        {7, M::DAMAGE, MonsterClass::INFILTRATOR, true},    {7, M::NO_CHANGE, MonsterClass::INFILTRATOR, true},
        {8, M::DAMAGE, MonsterClass::ENFORCER, false},      {13, M::GROWTH, MonsterClass::EXTERMINATOR, true},
        {15, M::DAMAGE, MonsterClass::ENFORCER, true},      {16, M::NO_CHANGE, MonsterClass::EXTERMINATOR, false},
        {25, M::NO_CHANGE, MonsterClass::EXTERMINATOR, false}, {1, M::DAMAGE, MonsterClass::INFILTRATOR, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nodes);
        grow(k.nodes);
        // Starts as the opposite of the expected answer, so a switch that leaves the flag
        // unwritten fails in both directions.
        bool needs = !k.needsSizeUpdate;
        c.ClassSkills().SwitchSkillProfileToClass(k.mode, needs);
        EXPECT_EQ(c.ClassSkills().CurrentClass(), k.cls);
        EXPECT_EQ(needs, k.needsSizeUpdate);
        ASSERT_NE(c.ClassSkills().CurrentSkillProfile(), nullptr);
        EXPECT_EQ(c.ClassSkills().CurrentSkillProfile()->monsterClass, k.cls);
    }

    // The flavour stays through switches; an empty body has no profile and is DEAD.
    c.ClassSkills().UpdateFlavor(MonsterClass::DARK);
    EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::DARK_INFILTRATOR);
    // The profile belongs to the size and not to the flavour: dark and light infiltrators share
    // this one pointer, which the later comparisons rely on.
    auto* profile = c.ClassSkills().CurrentSkillProfile();
    grow(3);
    c.ClassSkills().SwitchSkillProfileToClass(MonsterSizeChangeMode::DAMAGE);
    EXPECT_EQ(c.ClassSkills().CurrentSkillProfile(), profile);
    c.ClassSkills().UpdateFlavor(MonsterClass::NONE);
    EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::INFILTRATOR);
    EXPECT_EQ(c.ClassSkills().CurrentSkillProfile(), profile);
    // A class serves as flavour here, and its dark part is what remains: with no nodes the class
    // reads DARK_DEAD rather than DARK_ENFORCER.
    c.ClassSkills().UpdateFlavor(MonsterClass::DARK_ENFORCER);
    grow(0);
    c.ClassSkills().SwitchSkillProfileToClass(MonsterSizeChangeMode::DAMAGE);
    EXPECT_EQ(c.ClassSkills().CurrentSkillProfile(), nullptr);
    EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::DARK_DEAD);
    EXPECT_FALSE(c.ClassSkills().CanUseNormalMovement());
    EXPECT_FALSE(c.ClassSkills().CanUseSkill());
}

TEST(ClassChoice, ProfilesAnswerAsTheSkillBase)
{
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    Creature& c = world.Players().SpawnMonster(3, Vector2(200, 100), false);
    MonsterClassSkills& skills = c.ClassSkills();
    EXPECT_TRUE(skills.CanUseNormalMovement());
    EXPECT_TRUE(skills.CanUseSkill());
    EXPECT_FALSE(skills.MustPreventSizeReduction());
    EXPECT_FALSE(skills.IsSkillDamaging());
    EXPECT_FALSE(skills.IsBodyManipulatedBySkill(c.allNodes[0]->Body()));
    // Death alone takes the skills away; the nodes and the profile were not touched by the test.
    c.Die();
    EXPECT_FALSE(skills.CanUseSkill());
}

TEST(ClassTables, NodeCountsUpgradesAndColours)
{
    using S = Objects::SkillUpgradeType;
    const std::pair<S, MonsterClass> upgrades[] = {
        {S::NONE, MonsterClass::NONE},          {S::GRAB, MonsterClass::NONE},
        {S::LIGHT_BENDING, MonsterClass::INFILTRATOR}, {S::COBWEB_SHOOTING, MonsterClass::INFILTRATOR},
        {S::SPIKE_ARMOR, MonsterClass::ENFORCER}, {S::DASH, MonsterClass::ENFORCER},
        {S::KERATOSIS, MonsterClass::EXTERMINATOR}, {S::TENTACLE_VORTEX, MonsterClass::EXTERMINATOR},
        {S::ATOMIC_BREATH, MonsterClass::BEHEMOTH}, {S::TAIL_ARMOR, MonsterClass::BEHEMOTH}};
    for (const auto& [u, cls] : upgrades)
        EXPECT_EQ(MonsterClassSkills::GetUpgradeClass(u), cls) << static_cast<int>(u);

    // The flavour does not change a class's sizes, so DARK_ENFORCER has the enforcer's 8, 10 and
    // 12. Values that name no real body answer 1 for each of the three numbers.
    const struct {
        MonsterClass cls;
        int min, def, max;
    } counts[] = {{MonsterClass::INFILTRATOR, 1, 3, 5},        {MonsterClass::DARK_ENFORCER, 8, 10, 12},
                  {MonsterClass::EXTERMINATOR, 16, 18, 20},     {MonsterClass::BEHEMOTH, 16, 18, 20},
                  {MonsterClass::NONE, 1, 1, 1},                {MonsterClass::DEAD, 1, 1, 1},
                  {MonsterClass::NO_FLAVOR, 1, 1, 1}};
    for (const auto& k : counts) {
        EXPECT_EQ(MonsterClassSkills::GetMinNumberOfNodesForClass(k.cls), k.min);
        EXPECT_EQ(MonsterClassSkills::GetDefaultNumberOfNodesForClass(k.cls), k.def);
        EXPECT_EQ(MonsterClassSkills::GetMaxNumberOfNodesForClass(k.cls), k.max);
    }

    using Framework::Color;
    // The dark flavour overrides the class colour but not the light: DARK_ENFORCER is grey like
    // DARK, yet its light is the same as ENFORCER's.
    const std::tuple<MonsterClass, Color, Color> colours[] = {
        {MonsterClass::ANY, Color(185, 52, 101), Color(76, 204, 76)},
        {MonsterClass::DARK_ENFORCER, Color(77, 77, 77), Color(204, 102, 76)},
        {MonsterClass::DARK, Color(77, 77, 77), Color(204, 102, 76)},
        {MonsterClass::ENFORCER, Color(255, 183, 21), Color(204, 102, 76)},
        {MonsterClass::EXTERMINATOR, Color(231, 0, 9), Color(204, 76, 76)},
        {MonsterClass::INFILTRATOR, Color(162, 172, 0), Color(76, 204, 76)},
        {MonsterClass::NONE, Color(162, 172, 0), Color(76, 204, 76)},
    };
    for (const auto& [cls, classColour, light] : colours) {
        EXPECT_EQ(MonsterClassSkills::GetMonsterClassColor(cls), classColour) << static_cast<int>(cls);
        EXPECT_EQ(MonsterClassSkills::GetMonsterLightColor(cls), light) << static_cast<int>(cls);
    }

    MonsterSkillState state;
    EXPECT_EQ(state.charge, 0);
    EXPECT_EQ(state.maxClass, MonsterClass::NONE);
    state.skillLevels[9] = 2;
    state.charge = 40;
    state.maxClass = MonsterClass::ENFORCER;
    const auto copy = state.Clone();
    // Changed after the copy was taken. The copy must still hold 2, so its levels are its own and
    // not shared with the original.
    state.skillLevels[9] = 0;
    EXPECT_EQ(copy->skillLevels[9], 2);
    EXPECT_EQ(copy->charge, 40);
    EXPECT_EQ(copy->maxClass, MonsterClass::ENFORCER);
}

TEST(LevelSpawns, TheSpawnObjectsOfAMapMakeTheirCreatures)
{
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_spawns"));
    PlayerManager& players = world.Players();
    // The four creatures are found by index below, so the order of the spawn objects in the map is
    // part of what this test expects.
    ASSERT_EQ(players.Count(), 4);
    Creature& jar = *players[0];
    EXPECT_EQ(jar.isInJar, 10);
    EXPECT_TRUE(jar.IsSqueezing());
    EXPECT_EQ(jar.squeezing->target, 1.0f);
    EXPECT_EQ(players[1]->NodeCount(), 3);
    Creature& big = *players[2];
    EXPECT_EQ(big.NodeCount(), 24);
    EXPECT_EQ(big.ClassSkills().CurrentClass(), MonsterClass::EXTERMINATOR);
    Creature& enforcer = *players[3];
    EXPECT_EQ(enforcer.NodeCount(), 12);
    EXPECT_EQ(enforcer.ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
    EXPECT_EQ(players.Player(), &enforcer);
    EXPECT_EQ(enforcer.Controller(), &world.controller);
    EXPECT_EQ(enforcer.squeezingTargetPosition, Vector2(360, 120));

    // They unfold from their points on real physics.
    world.Step(30);
    world.Settle();
    EXPECT_EQ(players.Count(), 4);
    EXPECT_EQ(players.AliveCount(), 4);
    // The creature starts folded at its spawn point (260, 200). A node still exactly there after
    // 30 steps would not have unfolded.
    for (MonsterNode* n : big.allNodes)
        EXPECT_GT(Vector2::Distance(n->Position(), Vector2(260, 200)), 0.0f);
}

TEST(LevelSpawns, ADepthAbove32FailsTheLoadNamingTheObject)
{
    CreatureWorld world;
    // A load that returns normally reaches FAIL, so the test passes only through the exception.
    // The depth of 33 is the smallest value over the limit of 32.
    try {
        world.Load("creature_too_deep");
        FAIL() << "loaded";
    } catch (const Scene::LevelException& e) {
        EXPECT_STREQ(e.what(),
                     "The monster object 3 in layer Objects has \"Depth\" 33; at most 32 nodes are allowed.");
    }
}

TEST(LevelSpawns, TheDemoStartsWithAFiveNodePlayerAtItsSpawn)
{
    CreatureWorld world(1234, true);
    ASSERT_TRUE(world.Load("demo"));
    PlayerManager& players = world.Players();
    // The player, near it a dark creature that sits still, and an enforcer in the east room.
    ASSERT_EQ(players.Count(), 3);
    Creature& player = *players[0];
    EXPECT_EQ(players.Player(), &player);
    EXPECT_EQ(player.NodeCount(), 5);
    EXPECT_EQ(player.ClassSkills().CurrentClass(), MonsterClass::INFILTRATOR);
    EXPECT_EQ(player.squeezingTargetPosition, Vector2(120, 200));
    EXPECT_EQ(player.Controller(), &world.controller);
    Creature& dark = *players[1];
    EXPECT_EQ(dark.ClassSkills().CurrentClass(), MonsterClass::DARK_INFILTRATOR);
    EXPECT_EQ(dark.squeezingTargetPosition, Vector2(200, 200));
    // The dark creature runs on its own AI from the start, while the demo's controls belong to the
    // first creature.
    EXPECT_EQ(dark.Controller(), dark.aiController.get());
    Creature& enforcer = *players[2];
    EXPECT_EQ(enforcer.ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
    EXPECT_EQ(enforcer.squeezingTargetPosition, Vector2(880, 200));
    world.Step(60);
    world.Settle();
    // Only playable creatures count: the player and the enforcer, not the dark one.
    EXPECT_EQ(players.AliveCount(), 2);
    EXPECT_EQ(dark.NodeCount(), 5);
    EXPECT_EQ(player.NodeCount(), 5);
    // Sixty steps without input may let the body settle but not wander: it has to stay within 40
    // of its spawn.
    EXPECT_LT(Vector2::Distance(player.CurrentPosition(), Vector2(120, 200)), 40.0f);
}
