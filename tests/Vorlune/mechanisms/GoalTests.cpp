// The level goal: its layouts, what it builds, the opening half a second after the last
// activation, the bulb a second after it, the entry of the creature, the way back through a
// beaten level, the checkpoint entries and the wings' drawn offsets.
#include "GoalWorld.h"

#include "gameplay/logic/Nodes.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace MechanismTesting;
using Objects::GoalVariant;
using Objects::HiveParticle;
using Zividuz::Physics::CollisionMask;

namespace {

constexpr Framework::Color smoke{51, 51, 51, 255};

// The count is part of what identifies an effect: sparks come in sixes when the goal opens but in
// fours from a waiting wing, and only the number tells them apart.
int Bursts(const HiveWorld& hive, HiveParticle particle, int32_t count)
{
    return static_cast<int>(std::count_if(hive.bursts.begin(), hive.bursts.end(), [&](const auto& b) {
        return b.particle == particle && b.count == count;
    }));
}

} // namespace

// ---- Layouts ----

TEST(GoalLayouts, TheCountOfMatchingCheckpointsChoosesTheWings)
{
    // There are layouts for one to four wings and for six. Zero, five and anything above six fall
    // back to six, so the number of wings can differ from the number of checkpoints.
    const struct {
        int32_t checkpoints;
        std::size_t wings;
    } cases[] = {{0, 6}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 6}, {7, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(GoalVariant::ForCount(c.checkpoints).shutterOffsetsClosed.size(), c.wings) << c.checkpoints;
}

TEST(GoalLayouts, SixWingsOpenByTheirOwnDeltasAndTheFourthOfFourIsNoMirror)
{
    // Left and right wings nearly mirror each other but not quite, such as (-31, 0) against (30,
    // 1), so each delta is spelled out and none can be derived from its partner.
    const Vector2 deltas[] = {{-19, 27}, {-31, 0}, {-17, -26}, {16, -26}, {30, 1}, {17, 27}};
    const GoalVariant& six = Goal::goal6;
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(six.shutterOffsetsOpen[i], six.shutterOffsetsClosed[i] + deltas[i]) << i;
    // From the lower left this wing moves by (24, 24), down and to the right, instead of outwards
    // to the left.
    EXPECT_EQ(Goal::goal4.shutterOffsetsClosed[3], Vector2(-23, 23));
    EXPECT_EQ(Goal::goal4.shutterOffsetsOpen[3], Vector2(1, 47));
    // The three offset lists are read with the same wing index, so in every layout they must be
    // equally long.
    for (const GoalVariant* v : {&Goal::goal1, &Goal::goal2, &Goal::goal3, &Goal::goal4, &Goal::goal6}) {
        EXPECT_EQ(v->shutterOffsetsOpen.size(), v->shutterOffsetsClosed.size());
        EXPECT_EQ(v->shutterOffsetsDamaged.size(), v->shutterOffsetsClosed.size());
    }
}

TEST_F(GoalRoom, TheShutterAppendsTheNamedCollectionsFramesWithDurationOne)
{
    const auto frames = [this](const std::string& name) { return world.Sprites(name).Count(); };
    // The lookup returns a reference on purpose, because the address check below needs the world's
    // own sprites and not those of a temporary copy.
    const auto three = Goal::goal3.CombineShutterSprites([this](const std::string& n) -> auto& { return world.Sprites(n); });
    EXPECT_EQ(three.Count(), frames("Objects/goal_shutter_3_lt") + frames("Objects/goal_shutter_3_r") +
                                 frames("Objects/goal_shutter_3_lb"));
    EXPECT_EQ(three.duration, 1.0f);
    // The combined collection refers to the original frames. Index 1 is the right wing's first
    // frame because the left top wing, named first, contributes a single one.
    EXPECT_EQ(&three[1], &world.Sprites("Objects/goal_shutter_3_r")[0]) << "in the order named";
    // A copy is changed, so the shared goal1 layout stays intact for other tests.
    GoalVariant missing = Goal::goal1;
    missing.wingSprites.push_back("Objects/no_such_wing");
    EXPECT_ANY_THROW(missing.CombineShutterSprites([this](const std::string& n) -> auto& { return world.Sprites(n); }));
}

// ---- Building ----

TEST_F(GoalRoom, ItSitsAboveItsPositionWithAnEntrySensorAndOneGrabbableBodyPerWing)
{
    Nests(3, 7);
    Goal& goal = Make();
    Loaded();
    const auto& sprite = *world.Sprites("Objects/goal").LastSprite();
    // The sprite is raised by the part that lies below its pivot, which puts its lower edge on the
    // goal's position: 48 * (1 - 0.5) = 24.
    const Vector2 centre = goalAt - Vector2(0, sprite.Height() * (1 - sprite.FractionPivot().Y));
    EXPECT_EQ(goal.spritePosition, centre);
    EXPECT_EQ(goal.spritePosition, goalAt - Vector2(0, 24)) << "48 pixels with a centred pivot";
    EXPECT_EQ(goal.SpawnPosition(), goalAt);
    EXPECT_TRUE(goal.isGateCheckpoint);
    EXPECT_EQ(goal.get_CircuitNode(), goal.output);
    // The output is 1 while the goal is sealed and falls to 0 once it is fully open.
    EXPECT_EQ(goal.output->Value(), 1.0f);

    EXPECT_EQ(goal.body->radius, 48.0f);
    // A pure sensor: it has no flags by which others could collide with it, and itself looks only
    // for light biomass.
    EXPECT_EQ(goal.body->collisionFlags, CollisionMask::NONE);
    EXPECT_EQ(goal.body->collideWith, CollisionMask::LIGHT_BIOMASS);
    EXPECT_FALSE(goal.body->IsDynamic());
    EXPECT_TRUE(goal.body->IsActive());
    EXPECT_EQ(goal.body->center->Position(), centre);

    ASSERT_EQ(goal.wingBodies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& wing = *goal.wingBodies[i];
        // The bodies sit at half the drawn offset, so they are closer to the centre than the wings
        // look.
        EXPECT_EQ(wing.center->Position(), centre + Goal::goal3.shutterOffsetsClosed[i] * 0.5f) << i;
        EXPECT_EQ(wing.radius, 16.0f);
        EXPECT_EQ(wing.grabImportance, Zividuz::Physics::GrabPriority::USEFUL);
        EXPECT_EQ(wing.collideWith, CollisionMask::NONE);
        // Whoever grabs a wing body finds the goal through this pointer.
        EXPECT_EQ(wing.userData, &goal);
    }
    Vector2 marker;
    ASSERT_TRUE(world.level->GetGoalMarker(7, marker));
    EXPECT_EQ(marker, centre);
    EXPECT_EQ(world.level->TotalGoals(), 1u);
    EXPECT_EQ(world.level->GoalsOpened(), 0u);
}

TEST_F(GoalRoom, WithoutAMatchingCheckpointItIsOpenFromTheStartWithoutEffects)
{
    // The nest carries a different goal index, so it must not count for this goal.
    Nests(1, 99); // another goal's
    Goal& goal = Make();
    Loaded();
    EXPECT_EQ(goal.checkpointsToBeActivated, 0);
    EXPECT_EQ(goal.WingCount(), 6);
    // The progress starts at its end rather than sliding there, and the goal is reported as opened
    // straight away.
    EXPECT_EQ(goal.openProgress->current, 1.0f);
    EXPECT_TRUE(goal.IsOpened());
    EXPECT_EQ(world.level->GoalsOpened(), 1u);
    // Longer than both the half second before an opening and the second before the bulb, so an
    // effect that was merely delayed would show up here.
    Seconds(1.5);
    EXPECT_EQ(goal.output->Value(), 0.0f);
    EXPECT_EQ(Bursts(hive, HiveParticle::RUBBLE, 15), 0);
    EXPECT_EQ(Played("sounds/doors/level_end_door"), 0);
    EXPECT_TRUE(hive.discharges.empty()) << "no bulb breaks";
}

// ---- Opening ----

TEST_F(GoalRoom, ItOpensHalfASecondAfterTheLastActivationAndBreaksABulbAfterOne)
{
    Nests(2, 7);
    Goal& goal = Make();
    Loaded();
    Activate(1);
    Step(10);
    EXPECT_EQ(goal.activatedMatchingCheckpoints, 1);
    Activate(1);
    // This is 39 steps after the first activation but only 29 after the second. That the goal is
    // still closed shows that the delay runs from the last one.
    Step(29);
    EXPECT_EQ(goal.openProgress->target, 0.0f) << "not at the activation itself";
    EXPECT_EQ(goal.output->Value(), 1.0f);
    // Half a second of steps is 30 of them; the clock's sum may land a hair either side.
    Step(2);
    // The target jumps to 1 when the opening begins, while the current value slides after it over
    // the following steps.
    EXPECT_EQ(goal.openProgress->target, 1.0f);
    const Vector2 c = goal.spritePosition;
    // Returns the end iterator when nothing matches, so each use is preceded by an assertion
    // before the result is read.
    const auto burst = [&](HiveParticle particle, int32_t count) {
        return std::find_if(hive.bursts.begin(), hive.bursts.end(),
                            [&](const auto& b) { return b.particle == particle && b.count == count; });
    };
    ASSERT_NE(burst(HiveParticle::SMOKE, 30), hive.bursts.end());
    EXPECT_EQ(burst(HiveParticle::SMOKE, 30)->position, c);
    EXPECT_EQ(burst(HiveParticle::SMOKE, 30)->spread, 0.7f);
    EXPECT_EQ(burst(HiveParticle::SMOKE, 30)->color, smoke);
    ASSERT_NE(burst(HiveParticle::RUBBLE, 15), hive.bursts.end());
    EXPECT_EQ(burst(HiveParticle::RUBBLE, 15)->spread, 4.7f);
    ASSERT_NE(burst(HiveParticle::SPARKS, 6), hive.bursts.end());
    EXPECT_EQ(burst(HiveParticle::SPARKS, 6)->color, Framework::Color::White());
    EXPECT_EQ(Played("sounds/doors/level_end_door"), 1);
    EXPECT_EQ(Played("sounds/doors/level_end_door_seal"), 2) << "one per shown activation";

    // Together with the steps above this makes 59 since the last activation, and the next three
    // make 62. The two checks thus enclose the 60 steps of one second.
    Step(28);
    EXPECT_EQ(world.level->GoalsOpened(), 0u);
    Step(3);
    EXPECT_EQ(world.level->GoalsOpened(), 1u) << "one second after the activation";
    ASSERT_EQ(hive.discharges.size(), 1u);
    EXPECT_EQ(hive.discharges[0].position, c + Vector2(0, -44)) << "the only bulb, above the centre";

    EXPECT_GT(goal.output->Value(), 0.0f) << "still sliding open";
    Step(40);
    EXPECT_EQ(goal.openProgress->current, 1.0f);
    // One more step lets the output take over the finished progress.
    Step(1);
    EXPECT_EQ(goal.output->Value(), 0.0f);
    EXPECT_EQ(Played("sounds/doors/level_end_door"), 1) << "it never opens twice";
}

TEST_F(GoalRoom, EveryShownActivationSealsEveryGoalAndRestartsItsTimersButOnlyItsOwnCountRises)
{
    // One checkpoint for each of the two goals, so either activation completes only one of them.
    Nests(1, 7);
    Nests(1, 8);
    Goal& mine = Make(7, Vector2(200, 224));
    Goal& other = Make(8, Vector2(320, 224));
    Loaded();
    Activate(1, 7);
    Step(18);
    EXPECT_EQ(mine.activatedMatchingCheckpoints, 1);
    EXPECT_EQ(other.activatedMatchingCheckpoints, 0);
    EXPECT_EQ(Played("sounds/doors/level_end_door_seal"), 2) << "both goals";
    Activate(1, 8);
    Step(20);
    EXPECT_EQ(mine.openProgress->target, 0.0f) << "0.63 s after its own, 0.33 s after the other";
    // Now 32 steps, 0.53 seconds, have passed since the second activation. The first goal was
    // complete long before but had its delay restarted by a checkpoint that is not its own.
    Step(12);
    EXPECT_EQ(mine.openProgress->target, 1.0f);
    EXPECT_EQ(other.openProgress->target, 1.0f);
    // Two activations, each heard at both goals.
    EXPECT_EQ(Played("sounds/doors/level_end_door_seal"), 4);
}

TEST_F(GoalRoom, SevenCheckpointsDrawAndSparkOnlySixWingsAndNeedAllSeven)
{
    // More checkpoints than wings: drawing and sparks stop at the sixth wing, while the count
    // needed to open goes on to seven.
    Nests(7, 7);
    Goal& goal = Make();
    Loaded();
    EXPECT_EQ(goal.WingCount(), 6);
    for (int i = 0; i < 7; ++i)
        Activate(1);
    Step(1);
    EXPECT_EQ(goal.activatedMatchingCheckpoints, 7);
    hive.bursts.clear();
    // At most 28 more steps are needed to reach a multiple of 29, so with the one above the goal
    // is still short of the 30 that would open it.
    while (world.host.frame % 29 != 0)
        Step();
    EXPECT_EQ(Bursts(hive, HiveParticle::SPARKS, 4), 6) << "one per wing";
    // One nest is set back before the delay runs out, and the next activation makes the goal count
    // again. It must take the lower number and stay shut.
    nests.back()->activationState = NestState::BEFORE_ACTIVATION;
    Activate(0);
    Seconds(1);
    EXPECT_EQ(goal.openProgress->target, 0.0f) << "six of seven";
}

TEST_F(GoalRoom, WingsSparkOnlyOnStepsDivisibleBy29Or37AndOnlyBelowTheActivatedCount)
{
    // Four checkpoints with two activated: the goal cannot open during the 120 steps, and wings 2
    // and 3 have no reason to spark.
    Nests(4, 7);
    Goal& goal = Make();
    Loaded();
    Activate(1);
    Activate(1);
    for (int i = 0; i < 120; ++i) {
        const std::size_t before = hive.bursts.size();
        Step();
        const uint64_t f = world.host.frame;
        // The list grows over the whole test, so the sparks of this step are the total now less
        // those that were there before it.
        const int sparks = Bursts(hive, HiveParticle::SPARKS, 4) -
                           static_cast<int>(std::count_if(hive.bursts.begin(), hive.bursts.begin() + before,
                                                          [](const auto& b) { return b.count == 4; }));
        // Both activated wings spark on the same step, so it is two or nothing.
        EXPECT_EQ(sparks, f % 29 == 0 || f % 37 == 0 ? 2 : 0) << f;
        for (std::size_t k = before; k < hive.bursts.size(); ++k) {
            const Vector2 p = hive.bursts[k].position - goal.spritePosition;
            const bool onWing = [&] {
                for (int w = 0; w < 2; ++w) {
                    const Vector2 a = Goal::goal4.shutterOffsetsOpen[w], b = Goal::goal4.shutterOffsetsClosed[w];
                    // Projects the spark onto the line between the wing's offsets, 0 being open
                    // and 1 closed. It must fall within that range and lie practically on the
                    // line.
                    const float along = Vector2::Dot(p - a, b - a) / (b - a).LengthSquared();
                    if (along >= 0 && along <= 1 && Vector2::Distance(a + (b - a) * along, p) < 1e-3f)
                        return true;
                }
                return false;
            }();
            EXPECT_TRUE(onWing) << "between wing 0 or 1's open and closed offsets";
            // Every new burst is checked, so any other effect during the wait would fail by its
            // colour.
            EXPECT_EQ(hive.bursts[k].color, Framework::Color(255, 204, 51, 255));
            EXPECT_EQ(hive.bursts[k].spread, 4.0f);
        }
    }
}

TEST_F(GoalRoom, FullyOpenItPuffsOneSmokeEveryFourthStep)
{
    // Without nests the goal is open after loading, which is the state that smokes.
    Goal& goal = Make();
    Loaded();
    Step(40);
    ASSERT_EQ(hive.smokes.size(), 10u);
    for (const auto& s : hive.smokes) {
        const Vector2 d = s.position - goal.spritePosition;
        // One random value serves both axes, so the puffs start on a diagonal through the centre,
        // from -10 up to but not including 10. They drift only sideways.
        EXPECT_EQ(d.X, d.Y);
        EXPECT_GE(d.X, -10.0f);
        EXPECT_LT(d.X, 10.0f);
        EXPECT_EQ(s.velocity.Y, 0.0f);
        EXPECT_LT(std::abs(s.velocity.X), 0.8f);
        EXPECT_EQ(s.color, smoke);
    }
}

// ---- Entering ----

namespace {

// Adds a player creature already inside the entry sensor, so a test needs only the button.
struct GoalEntry : GoalRoom {
    CreatureTesting::Creature& creature()
    {
        // The sensor's centre is 24 above goalAt, so this is 10 to the left of it and well within
        // the radius of 48.
        auto& c = world.Players().SpawnMonster(5, goalAt + Vector2(-10, -24), false);
        world.Players().SetPlayer(&c);
        c.SetController(&world.controller);
        return c;
    }
    // The button is down for exactly one step and then let go, so each call is a separate press.
    void Press()
    {
        world.controller.interactionSpecial = true;
        Step();
        world.controller.interactionSpecial = false;
    }
};

} // namespace

TEST_F(GoalEntry, TheCreatureEntersOnlyOnceOpenAndAfterTheSwallowDelayThenBeatsTheLevelOnce)
{
    Nests(1, 7);
    Goal& goal = Make();
    Loaded();
    auto& c = creature();
    Step(30);
    Press();
    EXPECT_FALSE(world.level->IsCompleted) << "sealed";
    Activate(1);
    Step(31);
    ASSERT_EQ(goal.openProgress->target, 1.0f);
    // The wings have finished moving, but with the press only about 72 steps, 1.2 seconds, have
    // passed since the opening began. Nothing but the delay can turn the creature away.
    Step(70);
    ASSERT_EQ(goal.openProgress->current, 1.0f);
    Press();
    EXPECT_FALSE(world.level->IsCompleted) << "open, but not 1.5 s since the opening began";
    Step(22);
    // The press now falls some 94 steps after the opening began, past the 90 of the delay. The
    // creature must not be squeezing yet, or the later check would prove nothing.
    ASSERT_FALSE(c.IsSqueezing());
    Press();
    ASSERT_NE(c.hintToken, nullptr);
    EXPECT_STREQ(c.hintToken, "interaction_end_level");
    EXPECT_TRUE(world.level->IsCompleted);
    EXPECT_TRUE(world.level->IsBeaten);
    EXPECT_EQ(world.level->NextLevel, "next_level");
    // The level is beaten within the press, but the creature is drawn in a step later.
    Step();
    EXPECT_TRUE(c.IsSqueezing()) << "pulled into the goal";
    EXPECT_EQ(Played("sounds/hive/level_entrance_in"), 1);
    Press();
    EXPECT_EQ(Played("sounds/hive/level_entrance_in"), 1) << "later collisions do nothing";
}

TEST_F(GoalEntry, WithoutANextLevelItOffersTheEndOfTheGame)
{
    // An empty next level is what marks the last goal of the game.
    Goal& goal = Make(7, goalAt, "");
    Loaded();
    auto& c = creature();
    Seconds(1);
    ASSERT_EQ(goal.openProgress->current, 1.0f);
    Press();
    ASSERT_NE(c.hintToken, nullptr);
    EXPECT_STREQ(c.hintToken, "interaction_end_game");
    EXPECT_TRUE(world.level->IsBeaten);
    EXPECT_EQ(world.level->NextLevel, "");
}

// ---- The way back and the checkpoint entries ----

TEST_F(GoalRoom, ABeatenLevelLetsTheCreatureOutOfTheGoalItsGateNames)
{
    // The way back is settled while a goal is being made, so the overworld's memory has to be in
    // place first. LastLevel matches where these goals lead.
    world.level->IsBeaten = true;
    hive.overworld.LastLevel = "next_level";
    hive.overworld.GateIndex = 8;
    Goal& named = Make(8);
    // It leads to the same level but has another index, so it must neither take over the
    // checkpoint nor mark its entrance as reached.
    Goal& other = Make(9);
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&named));
    EXPECT_TRUE(hive.overworld.IsEntranceReached(world.level->Name(), 8));
    EXPECT_FALSE(hive.overworld.IsEntranceReached(world.level->Name(), 9));
    EXPECT_EQ(Played("sounds/hive/level_entrance_out"), 1);
    (void)other;

    // With index 0 no gate is named, so any goal leading to the last level qualifies and each new
    // one replaces the one before.
    hive.overworld.GateIndex = 0;
    Goal& first = Make(10);
    Goal& last = Make(11);
    EXPECT_NE(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&first));
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&last)) << "the last wins";

    world.level->IsBeaten = false;
    Make(12);
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&last)) << "not beaten";
}

TEST_F(GoalRoom, StartingSavesWithABackupAndContinuingBringsTheCreatureOutFirst)
{
    Goal& goal = Make();
    goal.StartFromMe();
    ASSERT_EQ(hive.saves.saves.size(), 1u);
    EXPECT_TRUE(hive.saves.saves[0].backup);

    hive.overworld.LastMonsterSize = 6;
    std::size_t bodiesAtSave = 0;
    // Runs in the middle of the save and notes whether the creature exists at that moment.
    // Checking after the call could not tell which came first.
    hive.saves.onSave = [&](CreatureTesting::SaveRecord&) {
        bodiesAtSave = world.Players().Player() ? world.Players().Player()->allNodes.size() : 0;
    };
    goal.ContinueFromMe();
    ASSERT_EQ(hive.saves.saves.size(), 2u);
    EXPECT_TRUE(hive.saves.saves[1].backup);
    ASSERT_NE(world.Players().Player(), nullptr);
    EXPECT_GT(bodiesAtSave, 0u) << "the creature exists when the save is made";
    // Measured from the goal's own position. The sprite's centre is 24 higher, so a creature
    // brought out there would fail.
    EXPECT_LT(Vector2::Distance(world.Players().Player()->CurrentPosition(), goal.SpawnPosition()), 8.0f);
}

// ---- Drawing ----

TEST_F(GoalRoom, OpenWingsRestAtTheirOpenOffsetsAndASpareWingStaysPushedOut)
{
    // Five checkpoints use the six-wing layout, which leaves wing 5 without a checkpoint of its
    // own.
    Nests(5, 7);
    Goal& goal = Make();
    Loaded();
    for (int i = 0; i < 5; ++i)
        Activate(1);
    // One step is enough for the goal to count the activations, and far too short for it to open.
    Step();
    const double t = 0.13; // the shake is near its peak
    EXPECT_NE(goal.WingOffset(0, t), goal.shutterOffsetsClosed[0]) << "finished wings tremble";
    const float s = goal.ShakeAmount(t) * goal.biomassMultiplier;
    // The shake is zero at time 0, so the difference leaves only the trembling and drops the fixed
    // offset.
    const Vector2 moved = goal.WingOffset(5, t) - goal.WingOffset(5, 0.0);
    // A quarter of the damaged offset plus a twentieth of the way to open. For wing 5 that way is
    // (17, 27), so a shake of 1 adds (0.85, 1.35) from the second part.
    const Vector2 expected = goal.shutterDamagedOffset[5] * (s * 0.25f) +
                             (goal.shutterOffsetsOpen[5] - goal.shutterOffsetsClosed[5]) * (0.05f * s);
    EXPECT_NEAR(moved.X, expected.X, 1e-4f) << "the spare wing trembles at a quarter";
    EXPECT_NEAR(moved.Y, expected.Y, 1e-4f);
    EXPECT_EQ(goal.WingOffset(5, 0.0), goal.shutterOffsetsClosed[5] + goal.shutterDamagedOffset[5]);
    // At full opening the same moment t gives the exact open offsets: nothing trembles any more,
    // and only the spare wing keeps its damaged offset.
    goal.openProgress->Set(1.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(goal.WingOffset(i, t), goal.shutterOffsetsOpen[i]) << i;
    EXPECT_EQ(goal.WingOffset(5, t), goal.shutterOffsetsOpen[5] + goal.shutterDamagedOffset[5]);
}

TEST_F(GoalRoom, TheShakeDoublesOnceEveryCheckpointIsIn)
{
    Nests(2, 7);
    Goal& goal = Make();
    Loaded();
    Activate(1);
    Step();
    // With one of two checkpoints in, the peak is 1 and half of the rise gives 0.5. Once both are
    // in, the same moment gives 1.
    const float p = goal.ShakeAmount(0.0625); // halfway up the triangle
    EXPECT_FLOAT_EQ(p, 0.5f);
    Activate(1);
    Step();
    EXPECT_FLOAT_EQ(goal.ShakeAmount(0.0625), 1.0f);
}

TEST_F(GoalRoom, AGoalOutsideTheViewStillAdvancesItsOpeningAndItsLightWidensTheCullingBox)
{
    Goal& goal = Make();
    Loaded();
    // Without checkpoints the goal starts open, so it is put back by hand to have some opening
    // left to advance.
    goal.openProgress->Set(0.0f);
    goal.openProgress->target = 1.0f;
    // The view is far from the goal, so Draw skips the picture but still has to move the progress
    // on, or a goal out of sight would never open.
    hive.view = Engine::AABB(2000, 2000, 2100, 2100);
    goal.Draw(1.0);
    EXPECT_GT(goal.openProgress->current, 0.0f);
    EXPECT_FALSE(goal.goalCommon->WasDrawn());
    const Engine::AABB far(5000, 5000, 5010, 5010);
    // Until a light has been drawn there is nothing to add, and the box comes back unchanged.
    EXPECT_TRUE(goal.goalCommon->GetAABB(far).Equals(far));
    // Calls the light directly, since the goal is out of view. A strength of 0.5 results in an
    // intensity of 0.4.
    goal.goalCommon->DrawAnusLight(goal.spritePosition, 0.5f);
    ASSERT_TRUE(goal.goalCommon->OpenLight());
    EXPECT_FLOAT_EQ(goal.goalCommon->OpenLight()->intensity, 0.4f);
    EXPECT_TRUE(goal.goalCommon->WasDrawn());
    const Engine::AABB merged = goal.goalCommon->GetAABB(far);
    EXPECT_EQ(merged.minX, std::min(far.minX, goal.goalCommon->OpenLight()->aabb.minX)) << "the light's box joins";
    EXPECT_FALSE(merged.Equals(far));
}
