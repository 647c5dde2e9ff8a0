/*
 * Checks the fire that can burn on an object or a creature's node: when it starts and goes out,
 * when it ticks, and the sounds, flames, light and harm it causes. Burn lights it and sets a
 * counter, and Update then advances the counter, with true as its result on a tick. Several tests
 * set the counter to 0 to make the next step a tick.
 */
#include "CreatureWorld.h"

#include "gameplay/objects/components/Burner.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace CreatureTesting;
using Objects::Burner;

namespace {

struct Burning : ::testing::Test {
    CreatureWorld world;
    struct Thing : Zividuz::Engine::GameObject {
    } owner, torch, source;
    Burner burner;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        burner.Initialize(world, &owner, 60);
    }
    bool Step() { return burner.Update(Vector2(100, 50), Vector2(2, 0), false, nullptr); }
    // Counts the flame sound alone, since other sounds land in the same list.
    long Sounds() const
    {
        return std::count_if(world.played.begin(), world.played.end(),
                             [](const PlayedSound& s) { return s.path == "sounds/weapons/single_flame"; });
    }
};

} // namespace

TEST_F(Burning, TheFirstTickComesWhenTheRandomCounterNextReachesAMultipleOfThePeriod)
{
    EXPECT_EQ(burner.lastBurnTime, Burner::never);
    EXPECT_FALSE(Step()) << "not burning";
    world.clock.time = 12;
    burner.Burn(&torch);
    EXPECT_EQ(burner.lastBurnTime, 12.0);
    EXPECT_EQ(burner.burnCounter, static_cast<int>(burner.random * 100));
    EXPECT_EQ(burner.Aggressor(), &torch);
    const int start = burner.burnCounter;
    // The number of the step that ticks first. A step ticks when the counter it finds is a
    // multiple of 60, so a start of 37 gives 23 + 1 = 24, and a start of 0 or 60 gives 1.
    const int first = (60 - start % 60) % 60 + 1;
    for (int k = 1; k < first; ++k)
        ASSERT_FALSE(Step()) << k;
    EXPECT_TRUE(Step());
    for (int k = 1; k < 60; ++k)
        ASSERT_FALSE(Step()) << k;
    EXPECT_TRUE(Step()) << "then one tick per 60 steps";

    world.clock.time = 20;
    const int counter = burner.burnCounter;
    burner.Burn(&source);
    EXPECT_EQ(burner.lastBurnTime, 12.0) << "a burning fire only changes its lighter";
    EXPECT_EQ(burner.burnCounter, counter);
    EXPECT_EQ(burner.Aggressor(), &source);
}

TEST_F(Burning, ACounterOfZeroTicksAtOnceAndSoundsAndFlamesKeepTheirRhythm)
{
    burner.Burn(&torch);
    burner.burnCounter = 0;
    world.played.clear();
    EXPECT_TRUE(Step());
    // Together with the step above, the counter runs from 0 to 63. Sounds fall on 0 and 32, flames
    // on 0, 4 and so on up to 60, which makes 16.
    for (int k = 1; k < 64; ++k)
        Step();
    EXPECT_EQ(Sounds(), 2) << "every 32nd step";
    ASSERT_EQ(world.flames.size(), 16u) << "every 4th step";
    EXPECT_EQ(world.flames[0].source, &torch) << "the lighter when no source is given";
    EXPECT_EQ(world.flames[0].velocity, Vector2(-0.2f, -1));
    EXPECT_LE(Vector2::Distance(world.flames[0].position, Vector2(102, 50)), 8.0f);
    // Makes a flame due on this step, so that its source can be checked.
    burner.burnCounter = 0;
    burner.Update(Vector2(100, 50), Vector2(), false, &source);
    EXPECT_EQ(world.flames.back().source, &source);
    ASSERT_NE(burner.FlameLight(), nullptr);
    EXPECT_EQ(burner.FlameLight()->Position(), Vector2(100, 50)) << "the light follows";
}

TEST_F(Burning, WaterPutsTheFireOutAndClearsTheLighter)
{
    burner.Burn(&torch);
    burner.heatUpProgress = 3;
    EXPECT_FALSE(burner.Update(Vector2(), Vector2(), true, nullptr));
    EXPECT_FALSE(burner.isBurning);
    EXPECT_FALSE(burner.lastBurnedBy.IsValid());
    EXPECT_EQ(burner.heatUpProgress, 0);
    EXPECT_FALSE(burner.IsActive());
}

TEST_F(Burning, ABurningNodeHurtsItsCreatureOnEachTickWithoutConcussion)
{
    Creature& c = world.Players().SpawnMonster(3, Vector2(200, 100), false);
    c.squeezing->current = c.squeezing->target = 0;
    c.invulnerability->Finish();
    world.Step();
    MonsterNode& n = *c.allNodes[0];
    n.burner.Burn(nullptr);
    n.burner.burnCounter = 0;
    world.clock.time += 5;
    // Step moves the clock forward before the creature is hurt, so the cooldown starts one fixed
    // step later than the time set above.
    const double now = world.clock.time + Engine::IEngineTime::fixedStepSeconds;
    world.Step();
    EXPECT_EQ(c.hurtCooldown->StartTime(), now);
    EXPECT_EQ(c.concussion, 0.0f);
    EXPECT_TRUE(c.isBurning);
}

TEST_F(Burning, ABurnTickPushesEveryOtherNodeWithStrengthOneAndAHalf)
{
    Creature& c = world.Players().SpawnMonster(3, Vector2(200, 100), false);
    c.squeezing->current = c.squeezing->target = 0;
    c.invulnerability->Finish();
    world.Step();
    world.Settle();
    MonsterNode& n = *c.allNodes[0];
    n.burner.Burn(nullptr);
    n.burner.burnCounter = 0;
    world.clock.time += 5;
    // Clears older forces so that what is measured is the push of this tick.
    for (MonsterNode* node : c.allNodes)
        node->center->SetForce(Vector2());
    n.UpdateCore(Vector2(), 1, true);
    ASSERT_EQ(c.hurtCooldown->StartTime(), world.clock.time);
    // Starts at 1 because node 0 is the one on fire.
    for (size_t i = 1; i < c.allNodes.size(); ++i)
        EXPECT_NEAR(c.allNodes[i]->center->Force().Length(), 1.5f, 1e-4f) << i;
}
