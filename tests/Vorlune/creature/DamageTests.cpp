/*
 * Checks what harm does to a creature: hits, armour, shield shocks, the killing grid, fire, the
 * loss of nodes and the worms that losses leave behind. A test spawns a creature in a loaded room,
 * clears the states that would shield it, applies harm directly or through a node, and then reads
 * the creature's fields or the effects the world recorded. Time moves in two separate ways: the
 * clock is advanced by hand to let cooldowns run out, and the world is stepped where a result
 * appears only in an update. Dead nodes, for instance, stay in the body until a step removes them,
 * so a test that expects a smaller body has to step after the deaths.
 */
#include "CreatureWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/input/VibrationCurves.h"
#include "engine/objects/HurtType.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/hive/WormHive.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/objects/LevelObjectSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Engine::HurtType;
using Objects::SkillUpgradeType;

namespace {

// A hive place as the worms see it.
struct TestHive : Scene::LevelHivePlace, Objects::WormHive {
    TestHive(Vector2 at, bool corrupted) : at(at), corrupted(corrupted) {}
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}
    Vector2 WormTarget() const override { return at; }
    bool IsCorrupted() const override { return corrupted; }
    // Counts arrivals, so a test can tell a worm credited to this hive from worms added to the
    // stored total in world.worms.
    void AddWorm() override { ++worms; }
    Vector2 at;
    bool corrupted;
    int worms = 0;
};

// Loads a fresh room for each test and offers the helpers for spawning a hurtable creature, moving
// time and reading forces.
struct Damage : ::testing::Test {
    CreatureWorld world;
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The hives a test registers are locals of its body and are already destroyed here, so the
    // list would otherwise keep dangling pointers while the world is torn down.
    void TearDown() override { world.level->allHivePlaces.clear(); }
    PlayerManager& Players() { return world.Players(); }
    // An unfolded creature that can be hurt, bodies readable.
    Creature& Ready(int nodes, Vector2 at = Vector2(200, 100))
    {
        Creature& c = Players().SpawnMonster(nodes, at, false);
        // Current and target are set together; with the current value alone changed, the two would
        // differ and the value would have somewhere to move back to.
        c.squeezing->current = c.squeezing->target = 0;
        // A running invulnerability timer would make node hits bounce off, so it is ended before
        // the test starts.
        c.invulnerability->Finish();
        world.Settle();
        return c;
    }
    Creature& Ready(MonsterClass cls)
    {
        Creature& c = Players().SpawnMonster(cls, Vector2(200, 100), false);
        c.squeezing->current = c.squeezing->target = 0;
        c.invulnerability->Finish();
        world.Settle();
        return c;
    }
    // Moves the clock only. Cooldowns measured against it can expire, but no update runs, so
    // decay, fire and node removal do not advance.
    void Later(double seconds) { world.clock.time += seconds; }
    // Forces add up on the body, so tests take the value before and after a hit and compare the
    // difference.
    static Vector2 Force(const MonsterNode& n) { return n.center->Force(); }
};

} // namespace

// ---- The hurt reaction ----

TEST_F(Damage, AHitWithinTheCooldownCountsOnlyWhenStronger)
{
    struct Case {
        float first, second;
        int counted;
    };
    float x = 100;
    // The second hit comes 0.2 s after a first one of 3, inside the cooldown. A repeat of 3 is
    // ignored, 3.2 is still too little, and 3.3 is enough to count.
    for (const Case& k : {Case{3, 3, 1}, Case{3, 3.3f, 2}, Case{3, 3.2f, 1}}) {
        SCOPED_TRACE(k.second);
        // The creatures stand at x = 180, 260 and 340, because the earlier ones stay in the room
        // and must not overlap the next.
        Creature& c = Ready(3, Vector2(x += 80, 100));
        // Both flags start as true, so the checks for false fail unless the call writes them.
        bool maxed = true, blocked = true;
        c.NotifyHurt(k.first, 0, maxed, blocked, Vector2());
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(maxed);
        Later(0.2);
        c.NotifyHurt(k.second, 0, maxed, blocked, Vector2());
        EXPECT_EQ(blocked, k.counted == 1);
        EXPECT_EQ(maxed, k.counted == 2) << "3 + 3.3 goes over 5";
        // An overflow empties the meter: 3 + 3.3 = 6.3 passes 5 and leaves 0. An ignored hit adds
        // nothing and leaves the first 3.
        EXPECT_EQ(c.concussion, k.counted == 2 ? 0.0f : 3.0f);
    }
}

TEST_F(Damage, AMeterOfExactlyFiveNeitherKillsNorDecays)
{
    Creature& c = Ready(3);
    bool maxed = false, blocked = false;
    c.NotifyHurt(2.5f, 0, maxed, blocked, Vector2());
    // 0.3 s is past the cooldown, so a second hit of equal strength counts here, while at 0.2 s it
    // would be ignored. The meter reaches 2.5 + 2.5 = 5, and the limit must be exceeded, not just
    // met.
    Later(0.3);
    c.NotifyHurt(2.5f, 0, maxed, blocked, Vector2());
    EXPECT_FALSE(maxed);
    Later(0.3);
    // Decay belongs to the update, so the steps give it a chance to run before the meter is read.
    world.Step(3);
    world.Settle();
    EXPECT_EQ(c.concussion, 5.0f) << "decay runs only below 5";
    Later(0.3);
    // Even a tiny hit counts once the cooldown is over; 5 + 0.1 passes the limit, reports the
    // overflow and resets the meter.
    c.NotifyHurt(0.1f, 0, maxed, blocked, Vector2());
    EXPECT_TRUE(maxed);
    EXPECT_EQ(c.concussion, 0.0f);
}

TEST_F(Damage, ACountedHitPushesDropsTheCamouflageAndRestartsTheFeedback)
{
    Creature& c = Ready(3);
    c.SetIsInvisible(true);
    // A recognisable time, so that the start time of 20 checked below can only come from a
    // cooldown restarted by this hit.
    world.clock.time = 20;
    std::vector<Vector2> before;
    for (MonsterNode* n : c.allNodes)
        before.push_back(Force(*n));
    bool maxed = false, blocked = false;
    // The damage of 1 fills the meter and the jerk of 2 drives the push: each node gets direction
    // x 2 x its mass, which gives every node the same acceleration.
    c.NotifyHurt(1, 2, maxed, blocked, Vector2(0, -1));
    for (size_t i = 0; i < c.allNodes.size(); ++i) {
        const Vector2 push = Force(*c.allNodes[i]) - before[i];
        EXPECT_NEAR(push.X, 0, 1e-5f);
        EXPECT_NEAR(push.Y, -2 * c.allNodes[i]->center->mass, 1e-5f);
    }
    EXPECT_EQ(c.invisibility->target, 0.0f);
    EXPECT_EQ(world.playerHurtNotices, 1);
    ASSERT_EQ(world.vibrations.size(), 1u);
    EXPECT_EQ(world.vibrations[0].first, &Engine::VibrationCurves::hurt);
    EXPECT_EQ(world.vibrations[0].second, 1.0f);
    EXPECT_TRUE(c.vocalInstance->IsPlaying(c.hurtSound));
    EXPECT_EQ(c.splitCooldown->StartTime(), 20.0);
    EXPECT_TRUE(c.IsHurt());
    EXPECT_EQ(c.TheHighestDamage(), 1.0f);

    // A zero direction pushes each node its own random way, still jerk x mass long.
    for (size_t i = 0; i < c.allNodes.size(); ++i)
        before[i] = Force(*c.allNodes[i]);
    // Puts the second push well outside the cooldown of the first hit. This overload takes only a
    // jerk and a direction.
    Later(1);
    c.NotifyHurt(3.0f, Vector2());
    for (size_t i = 0; i < c.allNodes.size(); ++i)
        EXPECT_NEAR((Force(*c.allNodes[i]) - before[i]).Length(), 3 * c.allNodes[i]->center->mass, 1e-4f);
}

TEST_F(Damage, ADeadCreatureBlocksEveryHit)
{
    Creature& c = Ready(3);
    c.Die();
    // Both flags start opposite to the expected result, so the call must write them even when it
    // refuses the hit. The damage of 10 would otherwise overflow the meter.
    bool maxed = true, blocked = false;
    c.NotifyHurt(10, 7, maxed, blocked, Vector2());
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(maxed);
    EXPECT_EQ(c.concussion, 0.0f);
    EXPECT_TRUE(world.vibrations.empty());
}

// ---- Armour and vulnerability ----

TEST_F(Damage, ArmourAbsorbsOneHitPerTenthOfASecondAndDrainsAtLeastOneUnit)
{
    Creature& c = Ready(3);
    EXPECT_FALSE(c.DamageArmorCharge(1, true)) << "no armour";
    c.isArmored = true;
    c.SkillLevels()->charge = 10;
    // Damage costs 24 units of charge per point, rounded up: 0.01 is 0.24 and takes 1, leaving 9.
    EXPECT_TRUE(c.DamageArmorCharge(0.01f, false));
    EXPECT_EQ(c.SkillLevels()->charge, 9) << "0.01 drains one unit, not 0.24";
    // The clock has not moved since the last absorbed hit, so this one falls in the same tenth of
    // a second: it returns false and costs nothing.
    EXPECT_FALSE(c.DamageArmorCharge(0.01f, false));
    EXPECT_EQ(c.SkillLevels()->charge, 9);
    // The forced flag skips the wait. 0.1 x 24 = 2.4 is rounded up to 3, so the charge goes from 9
    // to 6. As the first call shows, forcing does not help without armour.
    EXPECT_TRUE(c.DamageArmorCharge(0.1f, true)) << "forced";
    EXPECT_EQ(c.SkillLevels()->charge, 6);
    // With the flag off, only the time since the last absorbed hit can still make the creature
    // count as armoured.
    c.isArmored = false;
    EXPECT_TRUE(c.IsArmored()) << "the grace after a hit";
    Later(0.2);
    EXPECT_FALSE(c.IsArmored());
}

TEST_F(Damage, AFullBlastIsAbsorbedByArmourWhateverItsChargeElseKillsWithWorms)
{
    Creature& armoured = Ready(3);
    armoured.isArmored = true;
    // An empty charge proves that the blast asks only whether armour is worn; it neither needs
    // charge nor takes any.
    armoured.SkillLevels()->charge = 0;
    armoured._BombTarget_ReceiveFullBlast();
    EXPECT_NE(armoured.poolIndex, -1);
    EXPECT_EQ(armoured.SkillLevels()->charge, 0);

    Creature& bare = Ready(3, Vector2(300, 100));
    bare._BombTarget_ReceiveFullBlast();
    EXPECT_EQ(bare.poolIndex, -1) << "pooled";
    EXPECT_EQ(world.worms, 3) << "one stored worm per node";
}

TEST_F(Damage, VulnerabilityEndsWithTheTimerAndOutsideInvulnerableSweeps)
{
    Creature& c = Ready(3);
    EXPECT_TRUE(c.IsVulnerable());
    c.SetInvulnerable();
    EXPECT_FALSE(c.IsVulnerable());
    // The timer runs out within 1.1 s of clock time, with no update needed.
    Later(1.1);
    EXPECT_TRUE(c.IsVulnerable());
    // The sweep is a state of the world, not of the creature, and overrides a timer that has
    // already ended.
    world.invulnerableSweep = true;
    EXPECT_FALSE(c.IsVulnerable());
}

TEST_F(Damage, AShieldShocksOncePerHalfSecond)
{
    Creature& c = Ready(3);
    // Drops sounds recorded during the spawn, so that back() below refers to the shock.
    world.played.clear();
    c.ShieldHurt(Vector2(190, 100), Vector2(200, 100));
    auto shocks = [&] {
        return std::count_if(world.played.begin(), world.played.end(),
                             [](const PlayedSound& s) { return s.path == "sounds/weapons/electric_shock"; });
    };
    ASSERT_EQ(shocks(), 1);
    EXPECT_EQ(world.played.back().position, Vector2(200, 100));
    EXPECT_EQ(world.played.back().volume, 1.0f);
    ASSERT_EQ(world.discharges.size(), 1u);
    const Discharge& d = world.discharges[0];
    EXPECT_EQ(d.position, Vector2(190, 100));
    EXPECT_EQ(d.target, Vector2(200, 100));
    // The direction is the unit vector from the hit point to the target: (200 - 190, 0) / 10 = (1,
    // 0). The wind is a tenth of it.
    EXPECT_EQ(d.direction, Vector2(1, 0));
    EXPECT_EQ(d.wind, Vector2(0.1f, 0));
    EXPECT_EQ(d.length, 100);
    EXPECT_EQ(d.life, 1.0f);
    EXPECT_EQ(d.shake, 1.0f);
    EXPECT_EQ(d.branch, 0);
    EXPECT_EQ(c.concussion, 0.0f) << "the shock pushes without concussion";
    EXPECT_FALSE(c.hurtCooldown->IsFinished());

    Later(0.4);
    c.ShieldHurt(Vector2(190, 100), Vector2(200, 100));
    EXPECT_EQ(shocks(), 1);
    // The clock now stands 0.6 s after the first shock but only 0.2 s after the refused call. The
    // shock coming through shows that a refused call does not restart the half second.
    Later(0.2);
    c.ShieldHurt(Vector2(190, 100), Vector2(200, 100));
    EXPECT_EQ(shocks(), 2);
}

// ---- The node's hurt member ----

TEST_F(Damage, TheGridTakesEvenAnInvulnerableCreatureOnce)
{
    Creature& c = Ready(3);
    c.SetInvulnerable();
    MonsterNode& n = *c.allNodes[1];
    n._Hurtable_Hurt(HurtType::INSTAKILL_GRID, nullptr, 1, Vector2(), Vector2(), nullptr);
    EXPECT_EQ(c.isElectrocutedByGrid, 120);
    ASSERT_EQ(world.sparks.size(), 1u);
    EXPECT_EQ(world.sparks[0].position, n.Position());
    EXPECT_EQ(world.sparks[0].count, 2);
    EXPECT_EQ(world.sparks[0].speed, 15.0f);
    // Changing the running count by hand exposes a second contact: if the grid could start it
    // again, it would jump back to 120 and the creature would never finish dying while touching
    // the grid.
    c.isElectrocutedByGrid = 50;
    n._Hurtable_Hurt(HurtType::INSTAKILL_GRID, nullptr, 1, Vector2(), Vector2(), nullptr);
    EXPECT_EQ(c.isElectrocutedByGrid, 50) << "set once";
}

TEST_F(Damage, TheGridKillsTheNodesInThe120thUpdateAndPoolsTheCreatureInThe121st)
{
    Creature& c = Ready(3);
    c.InstakillGrid();
    // The count starts at 120, so after 119 steps the nodes must still be alive.
    world.Step(119);
    for (MonsterNode* n : c.allNodes)
        EXPECT_FALSE(n->isDead);
    world.Step();
    // The nodes die in this update but are still listed; the next one removes them, stores a worm
    // for each and returns the creature to the pool.
    ASSERT_EQ(c.NodeCount(), 3);
    for (MonsterNode* n : c.allNodes)
        EXPECT_TRUE(n->isDead);
    world.Step();
    EXPECT_EQ(c.poolIndex, -1);
    EXPECT_EQ(world.worms, 3);
}

TEST_F(Damage, NothingHurtsAnInvulnerableCreatureButTheDeathRayKillsTheFirstNodes)
{
    Creature& c = Ready(3);
    c.SetInvulnerable();
    c.allNodes[2]->_Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 10, Vector2(5, 0), Vector2(), nullptr);
    EXPECT_EQ(c.concussion, 0.0f);
    EXPECT_FALSE(c.allNodes[2]->isDead);
    EXPECT_TRUE(world.bursts.empty());

    c.invulnerability->Finish();
    // The ray's damage is a number of nodes, cut to a whole one: 2.7 kills two. They are taken
    // from the front of allNodes, so the node that was struck survives.
    c.allNodes[2]->_Hurtable_Hurt(HurtType::DEATH_RAY, nullptr, 2.7f, Vector2(), Vector2(), nullptr);
    EXPECT_TRUE(c.allNodes[0]->isDead);
    EXPECT_TRUE(c.allNodes[1]->isDead);
    EXPECT_FALSE(c.allNodes[2]->isDead);
    // A count larger than the body is limited to the nodes present, which keeps the loop over
    // allNodes in range.
    c.allNodes[2]->_Hurtable_Hurt(HurtType::DEATH_RAY, nullptr, 99, Vector2(), Vector2(), nullptr);
    EXPECT_TRUE(c.allNodes[2]->isDead) << "no more than the body has";
}

TEST_F(Damage, ArmourTakesTheHitWithoutEffectAndShowsRubbleOnlyWhenItAbsorbs)
{
    Creature& c = Ready(3);
    c.isArmored = true;
    c.SkillLevels()->charge = 100;
    MonsterNode& n = *c.allNodes[1];
    const Vector2 before = Force(n);
    n._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 0.5f, Vector2(10, 0), Vector2(195, 100), nullptr);
    ASSERT_EQ(world.rubble.size(), 1u);
    EXPECT_EQ(world.rubble[0].position, Vector2(195, 100));
    EXPECT_EQ(world.rubble[0].count, 6);
    // The chips fly back against the force of the hit, which points along +X.
    EXPECT_EQ(world.rubble[0].velocity, Vector2(-25, 0));
    EXPECT_EQ(world.rubble[0].speed, 5.0f);
    EXPECT_EQ(world.rubble[0].color, Framework::Color(255, 204, 204));
    // 0.5 x 24 = 12 units, so 100 drops to 88.
    EXPECT_EQ(c.SkillLevels()->charge, 88);
    // No time has passed, so the armour still protects the node but absorbs nothing new. Rubble is
    // tied to the absorbing, so none appears.
    n._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 0.5f, Vector2(10, 0), Vector2(195, 100), nullptr);
    EXPECT_EQ(world.rubble.size(), 1u) << "within the grace the hit is neither absorbed";
    EXPECT_EQ(Force(n), before) << "nor taken";
    EXPECT_EQ(c.concussion, 0.0f);
}

TEST_F(Damage, AHitPushesTheNodeAndItsNeighboursAndAnOverflowKillsItWithBlood)
{
    Creature& c = Ready(3);
    // A strong hit first, so the next reports are blocked and only the push remains.
    bool maxed = false, blocked = false;
    // 10 passes the limit, so the meter is back at 0 while the cooldown still remembers a hit of
    // 10. The weaker hit below cannot count against it.
    c.NotifyHurt(10, 0, maxed, blocked, Vector2());
    MonsterNode& n = *c.allNodes[0];
    const Vector2 own = Force(n);
    std::vector<Vector2> neighbours;
    for (MonsterNode* m : n.connectedNodes)
        neighbours.push_back(Force(*m));
    n._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 0.2f, Vector2(10, 0), Vector2(), nullptr);
    // The push is force x damage: (10, 0) x 0.2 = (2, 0). The neighbours below get the same vector
    // multiplied by their own mass.
    EXPECT_EQ(Force(n) - own, Vector2(2, 0)) << "not scaled by mass";
    for (size_t i = 0; i < n.connectedNodes.size(); ++i)
        EXPECT_EQ(Force(*n.connectedNodes[i]) - neighbours[i], Vector2(2, 0) * n.connectedNodes[i]->center->mass);
    EXPECT_TRUE(world.bursts.empty()) << "a blocked hit stops before the blood";

    Later(1);
    // A node passes its damage on to the creature's meter multiplied by 5, so 1.2 becomes 6 and
    // overflows from an empty meter. The zero force leaves only the death and the blood to check.
    n._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1.2f, Vector2(), Vector2(), nullptr);
    EXPECT_TRUE(n.isDead) << "6 over the limit of 5";
    ASSERT_EQ(world.bursts.size(), 1u);
    EXPECT_EQ(world.bursts[0].position, n.Position());
    EXPECT_EQ(world.bursts[0].count, 20);
    EXPECT_EQ(world.bursts[0].spread, 3.0f);
    EXPECT_EQ(world.bursts[0].velocity, n.center->Velocity());
}

TEST_F(Damage, FlamesLightANodeOutOfWaterOnly)
{
    Creature& c = Ready(3);
    struct Torch : Zividuz::Engine::GameObject {
    } torch;
    MonsterNode& dry = *c.allNodes[0];
    dry._Hurtable_Hurt(HurtType::FLAME, &torch, 0.1f, Vector2(), Vector2(), nullptr);
    EXPECT_TRUE(dry.burner.isBurning) << "an unprotected creature catches fire at the first contact";
    EXPECT_EQ(dry.burner.lastBurnedBy.Value(), &torch);
    // Flames feed the heat of the creature, not its concussion meter.
    EXPECT_EQ(c.concussion, 0.0f);

    Creature& wet = Ready(3, Vector2(300, 100));
    MonsterNode& under = *wet.allNodes[0];
    // The node counts as submerged through its own depth, so the flame adds heat to the creature
    // but does not light this node.
    under.waterDepth = 20;
    under._Hurtable_Hurt(HurtType::FLAME, &torch, 0.1f, Vector2(), Vector2(), nullptr);
    EXPECT_FALSE(under.burner.isBurning);
    EXPECT_EQ(wet.burnBuildup, 1.0f) << "the heat still builds";
}

// ---- Burning ----

TEST_F(Damage, HeatBuildsOncePerStepToIgnitionByFireResistance)
{
    // Pairs of resistance level and the number of steps with flame contact until ignition. Level 5
    // needs the same 51 as level 2, so higher levels give no further delay.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 25}, {2, 51}, {5, 51}};
    for (const auto& [level, contacts] : cases) {
        SCOPED_TRACE(level);
        // More than the quarter second after which heat clears, so the ProcessBurning call below
        // can reset a creature that came back from the pool.
        Later(1);
        Creature& c = Ready(3);
        c.ProcessBurning(0); // a reused creature's old heat has cooled off
        c.SkillLevels()->skillLevels[static_cast<size_t>(SkillUpgradeType::FIRE_RESISTANCE)] = level;
        int n = 0;
        bool lit = false;
        while (!lit && n < 100) {
            ++n;
            lit = c.TryBurning();
            // The call stands before the || on purpose: the other way round, a successful first
            // call would skip it.
            lit = c.TryBurning() || lit; // a second flame in the same step adds nothing
            // Ends the step, which lets the next contact add heat again.
            c.ProcessBurning(0);
        }
        EXPECT_EQ(n, contacts);
        Players().KillMonster(c);
    }
}

TEST_F(Damage, HeatClearsAfterAQuarterSecondWithoutFlames)
{
    Creature& c = Ready(3);
    // Without resistance the first contact would ignite at once, and there would be no heat
    // building up to watch.
    c.SkillLevels()->skillLevels[static_cast<size_t>(SkillUpgradeType::FIRE_RESISTANCE)] = 1;
    c.TryBurning();
    c.ProcessBurning(0);
    Later(0.2);
    c.ProcessBurning(0);
    EXPECT_GT(c.burnBuildup, 0.0f);
    // 0.3 s have now passed since the last contact, over the quarter second; the check at 0.2 s
    // was still under it.
    Later(0.1);
    c.ProcessBurning(0);
    EXPECT_EQ(c.burnBuildup, 0.0f);
}

TEST_F(Damage, TheEarliestFireKillsItsNodeEvery121OrWithResistance241Steps)
{
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Creature& c = Ready(3);
        c.SkillLevels()->skillLevels[static_cast<size_t>(SkillUpgradeType::FIRE_RESISTANCE)] = level;
        MonsterNode& later = *c.allNodes[2];
        MonsterNode& first = *c.allNodes[1];
        first.burner.Burn(nullptr);
        // Separates the two start times, since the node that has burned longest is the one to die.
        Later(1);
        later.burner.Burn(nullptr);
        const int steps = level == 0 ? 121 : 241;
        // Runs one call fewer than needed, 120 or 240, so that the next single call is the one
        // that kills.
        for (int i = 1; i < steps; ++i)
            c.ProcessBurning(2);
        EXPECT_FALSE(first.isDead);
        c.ProcessBurning(2);
        EXPECT_TRUE(first.isDead);
        EXPECT_FALSE(later.isDead);
        // The count starts over after a death, so the next node gets the full time again.
        EXPECT_EQ(c.burning, 0.0f);
        EXPECT_TRUE(c.isBurning);
        for (MonsterNode* n : c.allNodes)
            EXPECT_TRUE(n->burner.isBurning) << "the fire spread to the neighbours first";
        c.PutOutFire();
        for (MonsterNode* n : c.allNodes)
            EXPECT_FALSE(n->burner.isBurning);
        c.ProcessBurning(0);
        EXPECT_FALSE(c.isBurning);
        Players().KillMonster(c);
    }
}

// ---- Splitting ----

TEST_F(Damage, AnEnforcerThatLosesFiveNodesDropsToThreeAndStoresNineWorms)
{
    Creature& c = Ready(MonsterClass::ENFORCER);
    // Stops the test here if the size is wrong, because the loop below indexes nodes 7 to 11.
    ASSERT_EQ(c.NodeCount(), 12);
    for (int i = 7; i < 12; ++i)
        c.allNodes[static_cast<size_t>(i)]->Die();
    world.Step();
    EXPECT_EQ(c.NodeCount(), 3);
    EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::INFILTRATOR);
    // 12 - 5 leaves 7 nodes, a size the creature does not keep; it falls to 3 and sheds 4 living
    // ones. 5 + 4 = 9 worms.
    EXPECT_EQ(world.worms, 9) << "5 from the dead nodes, 4 shed on the way down";
    // The working lists of the removal must be empty after the step, or nodes that are gone would
    // be handled again in the next one.
    EXPECT_TRUE(c.nodesToDelete.empty());
    EXPECT_TRUE(c.tmpNodes.empty());
}

TEST_F(Damage, DeadNodesStayWhileASkillPreventsShrinking)
{
    Creature& c = Ready(3);
    Objects::GrabSkill& grab = *c.ClassSkills().GetGrabSkill();
    // While the eating cooldown runs, the skill forbids shrinking, so the dead node has to stay in
    // the body and be removed by a later step.
    grab.eatingCooldown.Set();
    c.allNodes[2]->Die();
    world.Step();
    EXPECT_EQ(c.NodeCount(), 3);
    grab.eatingCooldown.Finish();
    world.Step();
    EXPECT_EQ(c.NodeCount(), 2);
}

TEST_F(Damage, ALostRootIsReplacedAndACutOffPartIsPulledBackWithWorms)
{
    Creature& c = Ready(5);
    MonsterNode* root = c.tmpRoot;
    root->Die();
    // A leaf far from the root loses its joints: the walk cannot reach it.
    MonsterNode* leaf = nullptr;
    // The leaf must not hang on the root, whose death would disturb it anyway. The joint count is
    // tested first so that connectedNodes[0] exists.
    for (MonsterNode* n : c.allNodes)
        if (n != root && n->ConnectedNodes() == 1 && n->connectedNodes[0] != root)
            leaf = n;
    ASSERT_NE(leaf, nullptr);
    leaf->DisconnectAll();
    world.Step();
    EXPECT_EQ(c.NodeCount(), 4);
    ASSERT_NE(c.tmpRoot, nullptr);
    EXPECT_NE(c.tmpRoot, root);
    EXPECT_EQ(leaf->parent, &c);
    EXPECT_EQ(leaf->ConnectedNodes(), 1) << "re-chained";
    EXPECT_EQ(Players().WormCount(), 4) << "four worms show the way back";
    // Only the dead root is stored as a worm. The cut-off leaf stays a member of the body, and the
    // four running worms are not added to the stored total.
    EXPECT_EQ(world.worms, 1);
}

TEST_F(Damage, TheFireSurvivesTheLossOfItsNode)
{
    Creature& c = Ready(5);
    struct Torch : Zividuz::Engine::GameObject {
    } torch;
    MonsterNode& burning = *c.allNodes[4];
    burning.burner.Burn(&torch);
    // The burning node dies before the step. Its removal must hand the fire, together with who lit
    // it, to exactly one of the four survivors.
    burning.Die();
    world.Step();
    ASSERT_EQ(c.NodeCount(), 4);
    const auto lit = std::count_if(c.allNodes.begin(), c.allNodes.end(), [&](MonsterNode* n) {
        return n->burner.isBurning && n->burner.lastBurnedBy.Value() == &torch;
    });
    EXPECT_EQ(lit, 1);
}

TEST_F(Damage, ADeadCreatureLeavesNoWorms)
{
    Creature& c = Ready(3);
    c.Die();
    // Marks the node directly, so the step finds a lost node in a creature that is already dead
    // and must not store a worm for it.
    c.allNodes[2]->isDead = true;
    world.Step();
    EXPECT_EQ(world.worms, 0);
}

// ---- Worms ----

TEST_F(Damage, ADeathSendsFourWormsToTheNearerCorruptedHive)
{
    // From x = 200 the clean hive is 10 away, the near one 200 and the far one 700. The clean one
    // is closest but is passed over because it is not corrupted.
    TestHive far(Vector2(900, 100), true), near(Vector2(400, 100), true), clean(Vector2(210, 100), false);
    world.level->allHivePlaces = {&far, &near, &clean};
    Players().SpawnDeathWormSwarm(Vector2(200, 100));
    EXPECT_EQ(world.worms, 1);
    ASSERT_EQ(Players().WormCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Players().WormAt(i)->targetHivePlace, &near);

    world.level->allHivePlaces = {&clean};
    Players().SpawnDeathWormSwarm(Vector2(200, 100));
    EXPECT_EQ(world.worms, 2) << "stored even without a hive";
    // Still the four from the first swarm: no update has run to finish them, and the second swarm
    // had no corrupted hive to run to.
    EXPECT_EQ(Players().WormCount(), 4);
}

TEST_F(Damage, AWormRampsUpAndCreditsItsHiveOnArrival)
{
    TestHive hive(Vector2(600, 100), true);
    PlayerManager::WormRunningAway& w = Players().GetWorm();
    w.Start(Vector2(200, 100), hive);
    EXPECT_FLOAT_EQ(w.invDistance, 1.0f / 400.0f);
    EXPECT_GE(w.spriteOffset, 0.0f);
    EXPECT_LT(w.spriteOffset, 1.0f);
    EXPECT_EQ(w.Destination(), Vector2(600, 100));
    float speed = 0, time = 0;
    // Speed grows by 0.1 per update up to 4, which takes about 40 updates; the extra one allows
    // for rounding in the float sum. The distance covered is about 86 of 400, so the worm cannot
    // arrive inside this loop.
    for (int i = 0; i < 41; ++i) {
        speed = std::min(speed + 0.1f, 4.0f);
        time += speed * w.invDistance;
        w.Update();
        // Exact comparison works because the loop repeats the same float additions in the same
        // order as the worm; a reordered formula could differ in the last bits.
        ASSERT_EQ(w.speed, speed) << i;
        ASSERT_EQ(w.time, time) << i;
    }
    EXPECT_EQ(w.speed, 4.0f);
    while (Players().WormCount() > 0)
        Players().Update();
    EXPECT_EQ(hive.worms, 1);
    EXPECT_EQ(w.poolIndex, -1);
    // The worm is read after its return to the pool. Its target must be cleared by then, because
    // the next user of this worm may run somewhere else.
    EXPECT_EQ(w.targetHivePlace, nullptr);
}

TEST_F(Damage, AWormLeavingTheViewOrStartingAtItsGoalEndsAtOnce)
{
    TestHive hive(Vector2(600, 100), true);
    world.view = Engine::AABB(0, 0, 100, 100);
    Players().GetWorm().Start(Vector2(300, 300), hive);
    Players().Update();
    EXPECT_EQ(Players().WormCount(), 0);
    EXPECT_EQ(hive.worms, 1) << "credited all the same";

    // The wide view rules out leaving it as the cause, so only the arrival can end this worm. Its
    // distance is 0, which has no usable inverse, yet one update must be enough.
    world.view = Engine::AABB(-10000, -10000, 10000, 10000);
    Players().GetWorm().Start(Vector2(600, 100), hive);
    Players().Update();
    EXPECT_EQ(Players().WormCount(), 0) << "a worm already at its hive";
}

TEST_F(Damage, AWormFollowsItsCreatureThenItsHiveThenTheOrigin)
{
    Creature& c = Ready(3);
    PlayerManager::WormRunningAway& w = Players().GetWorm();
    w.Start(Vector2(0, 0), c);
    EXPECT_EQ(w.Destination(), c.Position(0));
    TestHive hive(Vector2(50, 60), true);
    w.targetHivePlace = &hive;
    // Once the creature is back in the pool the worm must stop following it, and it falls back to
    // the hive set above, then to the origin when that is gone too.
    Players().KillMonster(c);
    EXPECT_EQ(w.Destination(), Vector2(50, 60));
    w.targetHivePlace = nullptr;
    EXPECT_EQ(w.Destination(), Vector2());
}

TEST_F(Damage, AWormThePoolDoesNotHoldIsADesync)
{
    PlayerManager::WormRunningAway& w = Players().GetWorm();
    // Only one worm is in use, so index 7 does not match its place. KillWorm must notice the
    // mismatch and throw instead of removing another entry.
    w.poolIndex = 7;
    try {
        Players().KillWorm(w);
        FAIL() << "no error";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Something desynchronized in the MonsterManager.");
    }
}
