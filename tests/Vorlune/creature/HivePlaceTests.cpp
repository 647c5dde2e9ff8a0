// The hive place: creation, arrival, the sensor, the interaction's state machine with saving and
// regrowth, the overworld variants, the cover's destruction and the roar answer.
#include "HiveWorld.h"

#include "alloc/AllocationCounter.h"
#include "engine/errors/EngineException.h"
#include "engine/math/RandomExtensions.h"
#include "gameplay/logic/Nodes.h"
#include "graphics/glyphs/IGlyphedText.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

// Nest arguments name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

// Fixed, because several cases count on the distances from here to the walls, the floor and the
// creature's starting place.
constexpr Vector2 nestAt{200, 216};

// Collects the prompt as plain text. A key becomes a fixed marker, so the expected strings do not
// depend on which key is bound.
struct TextRecorder : Engine::IGlyphedText {
    void Append(Engine::GameKeyCode) override { text += "[key]"; }
    void Append(std::string_view piece) override { text += piece; }
    std::string text;
};

// Cases set these with designated initialisers, which must follow the order of declaration, so
// moving a field breaks the calls.
struct NestArgs {
    bool isEntry = false;
    std::string nextLevel;
    bool isOverworldGoal = false, isOverworldEntry = false;
    uint32_t id = 5;
    uint32_t unlockedGoalID = 0;
};

struct Hive : ::testing::Test {
    CreatureWorld world;
    HiveWorld hive{world};
    // Declared last and so destroyed first, while the worlds it refers to still exist.
    std::unique_ptr<HivePlace> place = std::make_unique<HivePlace>();

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.recordSounds = true;
        // Takes the nest's state at the moment of the save, since the nest moves on to another
        // state afterwards. It always looks at the fixture's nest, not at one a test makes
        // locally.
        hive.saves.onSave = [this](SaveRecord& r) {
            r.state = place->activationState;
            r.creatureInside = place->squeezingMonster.IsValid();
            r.activatedCheckpoints = world.level->activatedCheckpoints;
        };
        // The overworld entry's cover has four frames in the content.
        hive.covers[HivePlace::coverName] = 4;
    }
    void TearDown() override
    {
        // Step ends with a physics update, so the physics is synchronised before Dispose takes the
        // nest's bodies out of it. Some tests call TearDown themselves between cases, and one
        // leaves the pointer null, hence the check.
        world.physics.SynchronizeWithMainThread();
        if (place)
            place->Dispose();
    }

    Scene::Chamber* Room() { return world.level->GetChamber(Vector2(16, 16)); }

    HivePlace& Make(const NestArgs& a = {})
    {
        // Initialize chooses the starting state from the overworld's progress and the level, so a
        // case has to set those up before calling Make. The nest is then entered in its room and
        // told that the level has loaded, as its own steps expect.
        place->Initialize(a.id, hive, a.isEntry, nestAt, Room(), a.nextLevel, a.isOverworldGoal, a.isOverworldEntry,
                          3, 2, a.unlockedGoalID);
        Room()->hiveCheckpoints.push_back(place.get());
        place->OnLevelLoad();
        return *place;
    }

    // The game's order: collision events, the level's objects, the nests, physics.
    void Step(int n = 1)
    {
        // The clock and frame move first, so all parts of a step see the same time. Physics comes
        // last, so contacts it finds reach the nest after the synchronisation of the next step.
        for (int i = 0; i < n; ++i) {
            ++world.host.frame;
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            world.structureCheck.Reset();
            world.physics.SynchronizeWithMainThread();
            world.level->UpdateObjects();
            place->Update();
            world.physics.Update();
        }
    }
    // Adding a half rounds to the nearest step. Without it a product such as 4.9 times 60 could
    // fall just short of 294 and lose a step.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    Creature& SpawnNear(int nodes = 5)
    {
        // About 20 pixels from the nest, well inside the sensor's radius of 48. The creature is
        // made the player and given the controller, so that Press reaches it.
        Creature& c = world.Players().SpawnMonster(nodes, nestAt + Vector2(-20, 4), false);
        world.Players().SetPlayer(&c);
        c.SetController(&world.controller);
        return c;
    }
    // Until the creature has unfolded and touches the sensor.
    void Settle(Creature& c)
    {
        // Both conditions can take many steps, and the limit of 200 keeps a failing case from
        // hanging. A fatal assertion in a helper leaves only the helper: the calling test goes on
        // after it.
        for (int i = 0; i < 200 && (c.IsSqueezing() || place->closestMonster.Value() != &c); ++i)
            Step();
        ASSERT_EQ(place->closestMonster.Value(), &c);
    }
    // Presses the interaction for one step.
    void Press()
    {
        // The button is down for a single step, so the nest sees one press and not a held button.
        world.controller.interactionSpecial = true;
        Step();
        world.controller.interactionSpecial = false;
    }
    void UntilSqueezed(Creature& c)
    {
        // Stops as soon as the creature is fully inside. The nest reacts in its own update, so
        // tests run one more step before looking at its state.
        for (int i = 0; i < 300 && !c.IsCompletelySqueezed(); ++i)
            Step();
        ASSERT_TRUE(c.IsCompletelySqueezed());
    }
    int Played(const std::string& path) const
    {
        int n = 0;
        for (const PlayedSound& s : world.played)
            n += s.path == path ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(Hive, CreationSeedsFromTheGameGeneratorAndBuildsBodiesAndTimers)
{
    // The nest's seed must be the first number of a generator started with 1234, so neither
    // loading the room nor creating the nest may draw one before it.
    Engine::EngineRandom expected(1234);
    HivePlace& p = Make();
    EXPECT_EQ(p.seed, expected.InternalSample());
    EXPECT_EQ(p.interfaces, 0x80500u);
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION);
    EXPECT_FALSE(p.isGateCheckpoint);
    EXPECT_EQ(p.switchNode->Value(), 0.0f);
    EXPECT_EQ(p.get_CircuitNode(), p.switchNode);
    EXPECT_EQ(p.SpawnPosition(), nestAt);

    const auto& sensor = *p.hiveInteractionBody;
    EXPECT_EQ(sensor.radius, 48.0f);
    EXPECT_EQ(sensor.collisionFlags, CollisionMask::NONE);
    EXPECT_EQ(sensor.collideWith, CollisionMask::LIGHT_BIOMASS);
    EXPECT_EQ(sensor.sponge, 0.0f);
    EXPECT_FALSE(sensor.IsDynamic());
    EXPECT_TRUE(sensor.IsActive());
    EXPECT_EQ(sensor.userData, &p);
    // The two bodies mirror each other: the sensor looks for biomass and offers no flags itself,
    // while the heart offers itself as interactive and looks for nothing.
    const auto& heart = *p.squishySquishyBody;
    EXPECT_EQ(heart.radius, 32.0f);
    EXPECT_EQ(heart.collisionFlags, CollisionMask::INTERACTIVE);
    EXPECT_EQ(heart.collideWith, CollisionMask::NONE);
    EXPECT_EQ(heart.grabImportance, Physics::GrabPriority::BACKGROUND_STATIC);
    EXPECT_FALSE(heart.IsActive()) << "only when corrupted or releasing";

    EXPECT_EQ(p.roarAnimation->Period(), 2.0f);
    EXPECT_EQ(p.chamberTime->Period(), 0.5f);
    EXPECT_EQ(p.assimilationTime->Period(), 5.0f);
    EXPECT_EQ(p.respawnTime->Period(), 1.0f);
    // A fresh nest holds nobody back after a save, but its resave timer is already running.
    EXPECT_TRUE(p.respawnTime->IsFinished());
    EXPECT_EQ(p.resaveTime->Period(), 5.0f);
    EXPECT_FALSE(p.resaveTime->IsFinished()) << "restarted at once";
    EXPECT_EQ(p.closestMonsterResetTime->Period(), 0.2f);
    EXPECT_EQ(p.interaction->sweepSpeed, 3.0f);
    EXPECT_EQ(p.heartGrowth->sweepSpeed, 0.4f);
    EXPECT_EQ(p.squishyOffset->sweepSpeed, 10.0f);
}

TEST_F(Hive, SameSeedGivesTheSameTendrilsAndMouthDirection)
{
    HivePlace& p = Make();
    HivePlace again;
    // Sets by hand the fields the rebuild starts from, then runs it. The tendrils and the mouth
    // are not copied: they come out equal because they are drawn again from the same seed.
    again.seed = p.seed;
    again.id = p.id;
    again.position = p.position;
    again.chamber = p.chamber;
    again.activationState = State::CORRUPTION;
    again.InitializeForLoad(hive);
    EXPECT_EQ(again.mouthDirection, p.mouthDirection);
    EXPECT_EQ(again.verletPositions, p.verletPositions);
    EXPECT_EQ(again.verletTargets, p.verletTargets);
    for (std::size_t i = 0; i < HivePlace::maxVerlets; ++i) {
        EXPECT_EQ(again.verletObjects[i].Count(), p.verletObjects[i].Count()) << i;
        EXPECT_EQ(again.verletObjects[i].Sprite(), p.verletObjects[i].Sprite()) << i;
    }
    EXPECT_TRUE(again.isCorrupted) << "a loaded corrupted nest is painted at once";
    EXPECT_TRUE(again.spreadAllAtOnce);
    // Painted at once means dated back: the timer stands at 2.5 of its 5 seconds.
    EXPECT_NEAR(again.assimilationTime->Progress(), 0.5f, 1e-6f);
    again.Dispose();
}

TEST_F(Hive, AnEntryHiveStartsCorruptedSwitchedOnAndLastActivated)
{
    HivePlace& p = Make({.isEntry = true});
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(p.switchNode->Value(), 1.0f);
    // Compared through the base class, which is the type of pointer the level keeps.
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&p));
    EXPECT_TRUE(p.isCorrupted);
    EXPECT_TRUE(p.spreadAllAtOnce);
    EXPECT_TRUE(p.squishySquishyBody->IsActive());
    EXPECT_FALSE(p.respawnTime->IsFinished());
    EXPECT_FALSE(p.resaveTime->IsFinished());
    EXPECT_TRUE(p.IsActivated());
    EXPECT_FALSE(p.IsMidGameCheckpoint());
}

TEST_F(Hive, ANestTowardABeatenLevelStartsCorruptedAndRespawnsAtOnce)
{
    // Must come before Make, because the nest asks whether its level is beaten while it is being
    // initialised.
    hive.overworld.SetCurrentLevelBeaten("Level2", 1, 0, -1);
    HivePlace& p = Make({.nextLevel = "Level2", .isOverworldGoal = true});
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_TRUE(p.canRespawnImmediately);
    EXPECT_TRUE(p.isGateCheckpoint);
    EXPECT_FALSE(p.CanTeleportToLevel()) << "a corrupted goal saves like an ordinary nest";
}

TEST_F(Hive, AnOverworldEntryStartsByArrivalAndWhetherItWasReached)
{
    struct Case {
        bool arrival, reached;
        State state;
        bool respawnAtOnce, lastActivated;
    };
    // Arrival means that the last level is the one this entry leads to; reached means that its id,
    // 5, is already noted for this level. A reached entry starts broken open, a first arrival
    // starts the cover's destruction, and neither leaves the cover whole. Only arrival makes the
    // nest the level's last activated one.
    const Case cases[] = {
        {true, true, State::OVERWORLD_DESTROYED, true, true},
        {true, false, State::OVERWORLD_COVER_DESTRUCTION, false, true},
        {false, true, State::OVERWORLD_DESTROYED, true, false},
        {false, false, State::BEFORE_ACTIVATION, false, false},
    };
    for (const Case& c : cases) {
        // The world is shared by all four cases, so what an earlier one left behind is cleared
        // before the next nest is made.
        world.level->lastActivatedCheckpoint = nullptr;
        world.played.clear();
        hive.overworld = {};
        if (c.arrival)
            hive.overworld.LastLevel = "hub";
        if (c.reached)
            hive.overworld.ReachEntrance(world.level->Name(), 5);
        HivePlace p;
        p.Initialize(5, hive, false, nestAt, Room(), "hub", false, true, 3, 2, 0);
        EXPECT_EQ(p.activationState, c.state) << c.arrival << c.reached;
        EXPECT_EQ(p.canRespawnImmediately, c.respawnAtOnce) << c.arrival << c.reached;
        EXPECT_EQ(world.level->lastActivatedCheckpoint == static_cast<Scene::LevelCheckpoint*>(&p), c.lastActivated);
        // Arriving marks the entrance as reached by itself, so the next visit finds it open.
        EXPECT_EQ(hive.overworld.IsEntranceReached(world.level->Name(), 5), c.arrival || c.reached);
        EXPECT_EQ(p.squishySquishyBody->grabImportance, Physics::GrabPriority::CANT_GRAB);
        EXPECT_TRUE(p.isGateCheckpoint);
        EXPECT_STREQ(p.PromptToken(), "interaction_end_level");
        p.Dispose();
    }
}

TEST_F(Hive, AnOverworldEntryWithoutTwoCoverFramesFailsNamingTheCover)
{
    // One frame can't show both a whole and a broken cover, so creation has to stop with an error
    // that names the sprite.
    hive.covers[HivePlace::coverName] = 1;
    HivePlace p;
    try {
        p.Initialize(5, hive, false, nestAt, Room(), "hub", false, true, 3, 2, 0);
        FAIL() << "no error";
    } catch (const Engine::EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("Objects/overworld_hive_entry"), std::string::npos) << e.what();
    }
    // Initialize threw partway, so Dispose also has to cope with a nest that was never completed.
    p.Dispose();
}

TEST_F(Hive, TheSensorTakesTheNearestLiveCreatureAndForgetsItAfterAFifthOfASecond)
{
    HivePlace& p = Make();
    Creature& c = SpawnNear();
    Settle(c);
    EXPECT_GT(p.interaction->target, 0.0f);
    const float d = Vector2::Distance(c.CurrentPosition(), nestAt);
    // The nearest node's contact counts when it is nearer than the creature's centre.
    EXPECT_GE(p.interaction->target, std::clamp(1.1f - 0.01f * d, 0.0f, 1.0f) - 1e-6f);
    EXPECT_TRUE(std::isinf(p.closestDistance)) << "reset after each step";

    // Far away: no contact; the creature is forgotten 0.2 s after the last one.
    world.Settle();
    // Every node is moved by the same offset, about 290 pixels and thus far out of the sensor, so
    // the body keeps its shape.
    for (MonsterNode* n : c.allNodes)
        n->center->TeleportTo(n->center->Position() + Vector2(250, -150));
    // Eleven steps are 0.183 s and thirteen are 0.217 s, on either side of the 0.2 s after which
    // the creature is forgotten.
    Step(11);
    EXPECT_EQ(p.closestMonster.Value(), &c);
    Step(2);
    EXPECT_EQ(p.closestMonster.Value(), nullptr);
    EXPECT_EQ(p.interaction->target, 0.0f);
}

TEST_F(Hive, TheSensorIgnoresADeadCreature)
{
    HivePlace& p = Make();
    Creature& c = SpawnNear();
    Step(60);
    c.isDead = true;
    // The creature was taken while alive, so the handle is emptied; the five steps show that its
    // contacts no longer fill it.
    p.closestMonster = {};
    Step(5);
    EXPECT_EQ(p.closestMonster.Value(), nullptr);
}

TEST_F(Hive, TheGlowTargetIsFullWithinTenPixelsAndNoneBeyondAHundredAndTen)
{
    HivePlace& p = Make();
    // The target is 1.1 minus a hundredth of the distance, held between 0 and 1: 5 gives 1.05 and
    // is cut to 1, 60 gives 0.5, and 110 gives 0.
    for (const auto& [distance, target] : std::vector<std::pair<float, float>>{{5, 1}, {10, 1}, {60, 0.5f}, {110, 0}, {300, 0}}) {
        // Set again for every case, because each update puts the distance back to infinity.
        p.closestDistance = distance;
        p.Update();
        EXPECT_NEAR(p.interaction->target, target, 1e-5f) << distance;
    }
}

TEST_F(Hive, AFirstActivationSavesWithTheCreatureInsideAndReleasesItFiveSecondsLater)
{
    HivePlace& p = Make();
    Creature& c = SpawnNear();
    Settle(c);
    EXPECT_STREQ(p.PromptToken(), "interaction_activate_checkpoint");
    Press();
    ASSERT_EQ(p.activationState, State::SQUEEZING_MONSTER);
    EXPECT_EQ(p.squeezingMonster.Value(), &c);
    EXPECT_EQ(c.squeezingTargetPosition, nestAt);
    UntilSqueezed(c);
    Step();
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION_SWEEP);
    EXPECT_EQ(p.switchNode->Value(), 1.0f);
    EXPECT_EQ(world.level->activatedCheckpoints, 1);
    ASSERT_EQ(hive.saves.saves.size(), 1u);
    const SaveRecord& save = hive.saves.saves[0];
    EXPECT_FALSE(save.backup);
    // The record already says corrupted while the nest itself still waits for its sweep, so a
    // loaded game does not wait for a sweep that is not coming.
    EXPECT_EQ(save.state, State::CORRUPTION);
    EXPECT_TRUE(save.creatureInside);
    EXPECT_EQ(save.activatedCheckpoints, 1);
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&p));
    EXPECT_TRUE(p.isCorrupted);

    // Without a goal marker the sweep is skipped 5 s after the corruption started.
    StepSeconds(4.9);
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION_SWEEP);
    EXPECT_TRUE(c.IsCompletelySqueezed());
    StepSeconds(0.2);
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    // The shown number follows the real one when the wait for the sweep ends, not at the save.
    EXPECT_EQ(world.level->shownActivatedCheckpoints, 1);
    EXPECT_EQ(hive.sweeps, 0);
    // Released once the second after the skipped sweep has passed.
    StepSeconds(0.9);
    // 0.9 s is still within the second after the skipped sweep and 1.1 s is past it.
    EXPECT_TRUE(p.squeezingMonster.IsValid());
    StepSeconds(0.2);
    EXPECT_FALSE(p.squeezingMonster.IsValid());
    EXPECT_EQ(c.squeezing->target, 0.0f);
    EXPECT_TRUE(p.squishySquishyBody->IsActive());
    // Letting the creature out writes no further save.
    EXPECT_EQ(hive.saves.saves.size(), 1u);
}

TEST_F(Hive, AFirstActivationThatCannotSaveCountsNothingAndStaysCorrupted)
{
    // Three ways to miss the save: saving is not possible (0), the switch is already on (1), or
    // the creature is lost while it squeezes in (2). In each the nest still becomes corrupted and
    // the last activated one, but counts nothing.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // Disposes the nest of the round before, then starts over with a new one, an empty list in
        // the room and the counters at zero.
        TearDown();
        place = std::make_unique<HivePlace>();
        Room()->hiveCheckpoints.clear();
        world.level->activatedCheckpoints = 0;
        hive.saves.saves.clear();
        hive.saves.canSave = variant != 0;
        HivePlace& p = Make();
        if (variant == 1)
            p.switchNode->SetState(1.0f);
        Creature& c = SpawnNear();
        Settle(c);
        Press();
        ASSERT_EQ(p.activationState, State::SQUEEZING_MONSTER);
        if (variant == 2) {
            // The creature is dead and the nest's handle is empty, so there is nobody whose
            // arrival could be waited for.
            c.isDead = true;
            p.squeezingMonster = {};
        } else {
            UntilSqueezed(c);
        }
        Step();
        EXPECT_EQ(p.activationState, State::CORRUPTION);
        EXPECT_EQ(world.level->activatedCheckpoints, 0);
        EXPECT_TRUE(hive.saves.saves.empty());
        EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&p));
        // Removes this round's creature, so the sensor of the next nest can't pick it up.
        world.Players().KillMonster(c);
    }
}

TEST_F(Hive, ReEntryIsRefusedForFiveSecondsAfterASaveAndSavesAgainAfterwards)
{
    HivePlace& p = Make({.isEntry = true});
    Creature& c = SpawnNear();
    Settle(c);
    EXPECT_STREQ(p.PromptToken(), "interaction_save_game");
    // The entry hive was saved from just now: the button does nothing.
    Press();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(c.hintToken, nullptr) << "not even a prompt";
    // The release's wait for the corruption (painted 2.5 s back) held the resave timer until
    // 2.5 s from now, so the nest opens 5 s after that.
    while (world.clock.time < 7.4)
        Step();
    // The creature may have moved during the wait, so it has to touch the sensor again before a
    // press can count.
    Settle(c);
    Press();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    while (world.clock.time < 7.55)
        Step();
    Settle(c);
    Press();
    ASSERT_EQ(p.activationState, State::SQUEEZING_CORRUPTED);
    // Half of the usual 0.4, so the hearts change more slowly while a creature enters a corrupted
    // nest.
    EXPECT_EQ(p.heartGrowth->sweepSpeed, 0.2f);
    UntilSqueezed(c);
    Step();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    ASSERT_EQ(hive.saves.saves.size(), 1u);
    EXPECT_EQ(hive.saves.saves[0].state, State::CORRUPTION);
    EXPECT_TRUE(hive.saves.saves[0].creatureInside);
    // Out again a second later.
    StepSeconds(1.1);
    EXPECT_FALSE(p.squeezingMonster.IsValid());
    EXPECT_EQ(c.squeezing->target, 0.0f);
}

TEST_F(Hive, EnteringWithinASecondOfASaveLetsTheCreatureOutWithoutASecondSave)
{
    HivePlace& p = Make({.isEntry = true});
    Creature& c = SpawnNear();
    Settle(c);
    StepSeconds(3.0);
    Settle(c);
    // Another nest saved last: this one can be entered at once.
    HivePlace other;
    // The five-second refusal holds for the nest that was activated last, so pointing the level at
    // another one lifts it here.
    world.level->lastActivatedCheckpoint = &other;
    // Started by hand, as if a save had just been made; it runs for one second.
    p.respawnTime->Set();
    Press();
    ASSERT_EQ(p.activationState, State::SQUEEZING_CORRUPTED);
    UntilSqueezed(c);
    ASSERT_FALSE(p.respawnTime->IsFinished()) << "the squeeze took less than a second";
    // The creature is inside before that second is over, so the nest skips the save and goes
    // straight to letting it out.
    Step();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_TRUE(hive.saves.saves.empty());
    StepSeconds(1.0);
    EXPECT_FALSE(p.squeezingMonster.IsValid());
    EXPECT_TRUE(hive.saves.saves.empty());
    // The level would otherwise keep a pointer to a local nest that is destroyed at the end of
    // this test.
    world.level->lastActivatedCheckpoint = nullptr;
}

TEST_F(Hive, ANestThatCannotSaveKeepsTheCreatureUntilItCan)
{
    HivePlace& p = Make({.isEntry = true});
    // Lifts the wait that follows a nest's own activation, so the press is refused or taken for
    // the reason tested here.
    world.level->lastActivatedCheckpoint = nullptr;
    Creature& c = SpawnNear();
    Settle(c);
    StepSeconds(1.0);
    Settle(c);
    hive.saves.canSave = false;
    Press();
    UntilSqueezed(c);
    // Two seconds of steps change nothing: the nest asks again in each update and keeps the
    // creature until saving is allowed, then saves once in the first step after that.
    StepSeconds(2.0);
    EXPECT_EQ(p.activationState, State::SQUEEZING_CORRUPTED);
    EXPECT_TRUE(c.IsCompletelySqueezed());
    hive.saves.canSave = true;
    Step();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(hive.saves.saves.size(), 1u);
}

TEST_F(Hive, RegrowthTakesOneStoredWormPerNodeUpToTheClassMaximum)
{
    struct Case {
        int nodes, worms;
        Objects::MonsterClass maxClass;
        int nodesAfter, left;
    };
    // In the third case two of the five worms are used, because three nodes grow to the class
    // limit of five. In the last one seven of ten are used to get from five nodes to twelve.
    const Case cases[] = {
        {3, 0, Objects::MonsterClass::INFILTRATOR, 3, 0},
        {3, 1, Objects::MonsterClass::INFILTRATOR, 4, 0},
        {3, 5, Objects::MonsterClass::INFILTRATOR, 5, 3}, // up to 5 nodes
        {5, 10, Objects::MonsterClass::ENFORCER, 12, 3},  // up to 12 nodes
    };
    for (const Case& k : cases) {
        // The number joins both values, so a failure marked 305 belongs to three nodes and five
        // worms.
        SCOPED_TRACE(k.nodes * 100 + k.worms);
        TearDown();
        place = std::make_unique<HivePlace>();
        Room()->hiveCheckpoints.clear();
        hive.regrown = 0;
        hive.wormStarts.clear();
        world.light.maxClass = k.maxClass;
        HivePlace& p = Make({.isEntry = true});
        // Without this the nest would refuse the creature for the first seconds, being an entry
        // hive that counts as activated last.
        world.level->lastActivatedCheckpoint = nullptr;
        Creature& c = SpawnNear(k.nodes);
        Settle(c);
        StepSeconds(1.0);
        Settle(c);
        // Given just before the press, so the worms are there for this one regrowth.
        world.worms = k.worms;
        Press();
        UntilSqueezed(c);
        Step();
        // A regrowth that reaches a larger class grows to its default count at once.
        EXPECT_EQ(c.NodeCount(), k.nodesAfter);
        EXPECT_EQ(world.worms, k.left);
        EXPECT_EQ(k.worms - k.left, k.nodesAfter - k.nodes) << "one stored worm per node";
        // Compared with zero only, because reaching a larger class adds several nodes in one go
        // and the number of regrowths can be lower than the number of nodes.
        EXPECT_EQ(hive.regrown > 0, k.nodesAfter > k.nodes);
        EXPECT_EQ(hive.wormStarts.size(), static_cast<std::size_t>(4 * hive.regrown));
        EXPECT_EQ(p.activationState, State::CORRUPTION);
        world.Players().KillMonster(c);
    }
}

TEST_F(Hive, AnUnbeatenOverworldGoalEndsTheLevelFiveSecondsAfterTheCreatureSettles)
{
    HivePlace& p = Make({.nextLevel = "Level2", .isOverworldGoal = true});
    Creature& c = SpawnNear();
    Settle(c);
    EXPECT_STREQ(p.PromptToken(), "interaction_end_level");
    Press();
    UntilSqueezed(c);
    Step();
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION_SWEEP);
    // A goal that ends the level neither counts as an activated checkpoint nor writes a save.
    EXPECT_EQ(world.level->activatedCheckpoints, 0);
    EXPECT_TRUE(hive.saves.saves.empty());
    EXPECT_FALSE(world.level->IsCompleted);
    // Just past the five seconds for which the nest waits in this state. The level is then
    // completed, which is not the same as beaten.
    StepSeconds(5.1);
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_TRUE(world.level->IsCompleted);
    EXPECT_FALSE(world.level->IsBeaten);
    EXPECT_EQ(world.level->NextLevel, "Level2");
    EXPECT_TRUE(hive.saves.saves.empty());
    // Nothing is released while the level is completed.
    StepSeconds(2.0);
    EXPECT_TRUE(p.squeezingMonster.IsValid());
}

TEST_F(Hive, AnOverworldGoalThatCannotSaveStaysSqueezing)
{
    hive.saves.canSave = false;
    HivePlace& p = Make({.nextLevel = "Level2", .isOverworldGoal = true});
    Creature& c = SpawnNear();
    Settle(c);
    Press();
    UntilSqueezed(c);
    Step();
    // The goal writes no save itself but still asks whether saving is possible, and holds the
    // creature until it is.
    EXPECT_EQ(p.activationState, State::SQUEEZING_MONSTER);
}

TEST_F(Hive, AnActivationSweepRunsToTheGoalMarkerAndItsNotificationCorrupts)
{
    // The marker has the id that the nest unlocks, and it must be there before Make, when the
    // sweep's points are built.
    world.level->idMarkers.push_back({9, Vector2(400, 100)});
    HivePlace& p = Make({.unlockedGoalID = 9});
    ASSERT_EQ(p.activationSweep.Points().size(), 3u);
    EXPECT_EQ(p.activationSweep.Points()[0].target, Vector2(400, 100));
    // The event hangs on the second of three points, so the nest is told while the camera is at
    // that point and not when the sweep is over.
    EXPECT_EQ(p.activationSweep.Points()[1].sweepEvent, &p.activationSweepEvent);
    Creature& c = SpawnNear();
    Settle(c);
    Press();
    UntilSqueezed(c);
    Step();
    ASSERT_EQ(p.activationState, State::BEFORE_ACTIVATION_SWEEP);
    // Up to 400 steps, or 6.7 s, which leaves room for the five seconds and ends the loop if no
    // sweep starts.
    for (int i = 0; i < 400 && hive.sweeps == 0; ++i)
        Step();
    EXPECT_EQ(hive.sweeps, 1);
    EXPECT_EQ(hive.sweptPoints, 3u);
    // A hundredth below five seconds, to allow for rounding in the summed clock.
    EXPECT_GE(p.assimilationTime->TimeDifference(), 4.99);
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION_SWEEP);
    // The camera sweeps from now on: the state moves on in the next step.
    Step();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(hive.sweeps, 1);
    // Puts the nest back by hand to test the notification alone: it corrupts the nest and brings
    // the shown count up to the real one, here 4.
    world.level->activatedCheckpoints = 4;
    p.activationState = State::BEFORE_ACTIVATION_SWEEP;
    p.activationSweepEvent.Notify();
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(world.level->shownActivatedCheckpoints, 4);
}

TEST_F(Hive, TheCoverBreaksInStepsBetweenTwoAndSixSecondsThenReleasesTheCreature)
{
    // The same level as the entry leads to, which makes this an arrival. The creature that is
    // created inside takes its node count from the remembered size of 5.
    hive.overworld.LastLevel = "hub";
    hive.overworld.LastMonsterSize = 5;
    HivePlace& p = Make({.nextLevel = "hub", .isOverworldEntry = true});
    ASSERT_EQ(p.activationState, State::OVERWORLD_COVER_DESTRUCTION);
    // Continuing creates the player inside the nest and writes a backup save, all before the cover
    // starts to break.
    p.ContinueFromMe();
    Creature* c = p.squeezingMonster.Value();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(world.Players().Player(), c);
    EXPECT_EQ(c->NodeCount(), 5);
    ASSERT_EQ(hive.saves.saves.size(), 1u);
    EXPECT_TRUE(hive.saves.saves[0].backup);

    // Four frames: n = 3; frames 1 and 2 appear at 2 + 4/3 s and 2 + 8/3 s, the broken one after 6 s.
    std::vector<std::pair<double, int32_t>> changes;
    std::vector<std::size_t> shakesAt, burstsAt;
    int32_t last = p.overworldProgress;
    // The time limit ends the loop should the cover never finish breaking.
    while (p.activationState == State::OVERWORLD_COVER_DESTRUCTION && world.clock.time < 7.0) {
        Step();
        if (p.overworldProgress != last) {
            changes.emplace_back(world.clock.time, p.overworldProgress);
            shakesAt.push_back(hive.shakes.size());
            burstsAt.push_back(hive.bursts.size());
            last = p.overworldProgress;
        }
    }
    ASSERT_EQ(changes.size(), 3u);
    // A change must show in the first step after its moment, so it may be late by one step at
    // most, plus a little for rounding.
    const double step = 1.0 / 60.0 + 1e-9;
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_GE(changes[0].first, 2.0 + 4.0 / 3.0);
    EXPECT_LT(changes[0].first, 2.0 + 4.0 / 3.0 + step);
    EXPECT_EQ(changes[1].second, 2);
    EXPECT_GE(changes[1].first, 2.0 + 8.0 / 3.0);
    EXPECT_LT(changes[1].first, 2.0 + 8.0 / 3.0 + step);
    EXPECT_EQ(changes[2].second, 3);
    EXPECT_GT(changes[2].first, 6.0);
    EXPECT_LT(changes[2].first, 6.0 + step);
    EXPECT_EQ(p.activationState, State::OVERWORLD_DESTROYED);
    EXPECT_EQ(world.level->lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(&p));

    // The sizes are read after each change: one shake per change, and two, two and then five
    // bursts, which add up to 2, 4 and 9.
    EXPECT_EQ(shakesAt, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(hive.shakes[0], std::make_pair(60.0f, 0.3f));
    EXPECT_EQ(hive.shakes[2], std::make_pair(60.0f, 1.0f));
    EXPECT_EQ(burstsAt, (std::vector<std::size_t>{2, 4, 9}));
    EXPECT_EQ(hive.bursts[0].particle, HiveParticle::SPARKS);
    EXPECT_EQ(hive.bursts[0].count, 30);
    EXPECT_EQ(hive.bursts[0].spread, 4.0f);
    EXPECT_EQ(hive.bursts[1].particle, HiveParticle::PRESSURIZED_SMOKE);
    EXPECT_EQ(hive.bursts[1].count, 60);
    EXPECT_EQ(hive.bursts[1].spread, 20.0f);
    EXPECT_EQ(hive.bursts[1].color, Framework::Color(255, 255, 255, 178));
    EXPECT_EQ(hive.bursts[8].particle, HiveParticle::SPARKS);
    EXPECT_EQ(hive.bursts[8].count, 120);
    EXPECT_TRUE(p.squeezingMonster.IsValid());
    // The last change and the release fall in different steps, so the creature is still held when
    // the cover has just broken.
    Step();
    EXPECT_FALSE(p.squeezingMonster.IsValid()) << "released on the next step";
}

TEST_F(Hive, AnOverworldEntryEndsTheLevelEveryTimeTheCreatureSettles)
{
    hive.overworld.ReachEntrance(world.level->Name(), 5);
    HivePlace& p = Make({.nextLevel = "hub", .isOverworldEntry = true});
    ASSERT_EQ(p.activationState, State::OVERWORLD_DESTROYED);
    Creature& c = SpawnNear();
    Settle(c);
    Press();
    ASSERT_EQ(p.activationState, State::SQUEEZING_OVERWORLD);
    UntilSqueezed(c);
    Step();
    // The state goes back to what it was before the press and not to corruption, so the same entry
    // can end the level again.
    EXPECT_EQ(p.activationState, State::OVERWORLD_DESTROYED);
    EXPECT_TRUE(world.level->IsCompleted);
    EXPECT_EQ(world.level->NextLevel, "hub");
    EXPECT_TRUE(hive.saves.saves.empty());
}

TEST_F(Hive, AnOverworldEntryNeitherArrivedAtNorReachedOffersNothing)
{
    HivePlace& p = Make({.nextLevel = "hub", .isOverworldEntry = true});
    Creature& c = SpawnNear();
    Settle(c);
    // The creature is settled at the sensor, so the press does arrive; the state alone makes the
    // nest ignore it.
    Press();
    EXPECT_EQ(p.activationState, State::BEFORE_ACTIVATION);
    EXPECT_EQ(p.overworldProgress, 0) << "the intact cover";
}

TEST_F(Hive, AnOverworldEntryAddsTheLevelsProgressToThePrompt)
{
    // The level info has to be set before Make, since the nest works out its percentage while it
    // is created.
    hive.overworld.SetLevelInfo("hub", {1, 2, 0, 2, 0, 0});
    hive.overworld.ReachEntrance(world.level->Name(), 5);
    HivePlace& p = Make({.nextLevel = "hub", .isOverworldEntry = true});
    TextRecorder text;
    p.AppendCustomText(text);
    // Without a locale a token's text is its key.
    EXPECT_EQ(text.text, " - level_breached (" + p.levelCompletion + "%)");
    EXPECT_EQ(p.levelCompletion, std::to_string(Zividuz::Gameplay::TotalProgress(hive.overworld.GetLevelInfo("hub"))));

    HivePlace plain;
    // A nest that leads to no level has nothing to add, so the prompt stays as it is.
    plain.Initialize(6, hive, false, nestAt, Room(), "", false, false, 0, 0, 0);
    TextRecorder none;
    plain.AppendCustomText(none);
    EXPECT_EQ(none.text, "");
    plain.Dispose();
}

TEST_F(Hive, ContinuingWithImmediateRespawnMakesThePlayerOutsideAndSavesABackup)
{
    hive.overworld.SetCurrentLevelBeaten("Level2", 1, 0, -1);
    hive.overworld.LastMonsterSize = 4;
    HivePlace& p = Make({.nextLevel = "Level2"});
    // A handle and not a pointer, because the creature is killed below and the handle can still be
    // asked whether it exists.
    const Engine::Handle<Creature> old(&SpawnNear());
    ASSERT_TRUE(p.canRespawnImmediately);
    p.ContinueFromMe();
    EXPECT_FALSE(old.IsValid()) << "the old player was killed";
    Creature* player = world.Players().Player();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsDead());
    // One step lets the manager settle after the change of player, so that the living can be
    // counted.
    Step();
    EXPECT_EQ(world.Players().AliveCount(), 1);
    // The new player stands at the nest and is not held by it, which is the difference between
    // this and a creature created inside.
    EXPECT_LT(Vector2::Distance(player->CurrentPosition(), nestAt), 2.0f);
    EXPECT_EQ(player->NodeCount(), 4);
    EXPECT_FALSE(p.squeezingMonster.IsValid());
    ASSERT_EQ(hive.saves.saves.size(), 1u);
    EXPECT_TRUE(hive.saves.saves[0].backup);

    // Starting from the nest goes the same way as continuing and also writes a backup.
    p.StartFromMe();
    ASSERT_EQ(hive.saves.saves.size(), 2u);
    EXPECT_TRUE(hive.saves.saves[1].backup);
}

TEST_F(Hive, OutsideTheLevelWorldTheNestNeverSaves)
{
    hive.levelWorld = false;
    HivePlace& p = Make();
    Creature& c = SpawnNear();
    Settle(c);
    Press();
    UntilSqueezed(c);
    Step();
    // The corruption takes place all the same; the activation is just not counted.
    EXPECT_EQ(p.activationState, State::CORRUPTION);
    EXPECT_EQ(world.level->activatedCheckpoints, 0);
}

TEST_F(Hive, TheRoarAnswerDependsOnTheVariantAndCorruption)
{
    auto* muffled = world.FindSoundDescription("sounds/monster/roar_answer_muffled");
    auto* clear = world.FindSoundDescription("sounds/monster/roar_answer");
    struct Case {
        NestArgs args;
        bool corrupted;
        Objects::EcholocationResponse answer;
        bool roarAnimation;
    };
    // Corruption decides first for ordinary nests and goals, and those also play the roar
    // animation. An intact goal and an overworld entry give no answer, and an intact ordinary nest
    // answers without the animation.
    const Case cases[] = {
        {{.nextLevel = "hub", .isOverworldEntry = true}, false, Objects::EcholocationResponse::NONE, false},
        {{}, true, Objects::EcholocationResponse::CORRUPTED_HIVE_PLACE, true},
        {{.nextLevel = "L", .isOverworldGoal = true}, true, Objects::EcholocationResponse::CORRUPTED_HIVE_PLACE, true},
        {{.nextLevel = "L", .isOverworldGoal = true}, false, Objects::EcholocationResponse::NONE, false},
        {{}, false, Objects::EcholocationResponse::HIVE_PLACE, false},
    };
    for (const Case& k : cases) {
        HivePlace p;
        p.Initialize(5, hive, false, nestAt, Room(), k.args.nextLevel, k.args.isOverworldGoal, k.args.isOverworldEntry,
                     0, 0, 0);
        // Set directly, so the answer is tested without having to run a corruption.
        p.isCorrupted = k.corrupted;
        world.clock.time += 10;
        EXPECT_EQ(p.Roar(muffled, clear), k.answer);
        EXPECT_EQ(!p.roarAnimation->IsFinished(), k.roarAnimation);
        p.Dispose();
    }
}

TEST_F(Hive, AddWormIsBoundByFourWormsPerStoredWorm)
{
    HivePlace& p = Make();
    // Two stored worms allow for eight small ones, and a step fills the nest up to that limit.
    world.worms = 2;
    Step();
    EXPECT_EQ(p.wormsStored, 8);
    // From 6 the first call gives 7, the second 8, and the third changes nothing.
    p.wormsStored = 6;
    p.AddWorm();
    EXPECT_EQ(p.wormsStored, 7);
    p.AddWorm();
    p.AddWorm();
    EXPECT_EQ(p.wormsStored, 8);
    // The limit is now zero, and the next call brings the count down to it instead of adding one.
    world.worms = 0;
    p.AddWorm();
    EXPECT_EQ(p.wormsStored, 0);
}

TEST_F(Hive, PullingTheHeartMovesItsOffsetUpToEightPixels)
{
    HivePlace& p = Make();
    bool finished = true;
    // A pull of 10 moves the heart by 2; the pull of 100 that follows would move it much further
    // and is held at a length of 8.
    EXPECT_EQ(p._Interactive_OnContinueInteraction(nullptr, nullptr, Vector2(10, 0), finished), p.squishySquishyBody.get());
    EXPECT_FALSE(finished);
    EXPECT_EQ(p.squishyOffset->current, Vector2(2, 0));
    p._Interactive_OnContinueInteraction(nullptr, nullptr, Vector2(0, 100), finished);
    EXPECT_NEAR(p.squishyOffset->current.Length(), 8.0f, 1e-5f);
    EXPECT_TRUE(p.get__Interactive_CanInteract());
    EXPECT_FALSE(p.get__Interactive_DisablesCloak());
    EXPECT_FALSE(p.get__Interactive_CanInteractWithCobweb());
}

TEST_F(Hive, TheCorruptionSeedsEightyWalkersOnBothLayersInTheirColours)
{
    HivePlace& p = Make({.isEntry = true});
    ASSERT_EQ(p.currentSpread, 80);
    // Checks each channel by itself against the range of the two colours, whichever of them is
    // larger, so rounding of the mixed colour doesn't matter.
    const auto isBlend = [](Framework::Color c, Framework::Color a, Framework::Color b) {
        return c.R >= std::min(a.R, b.R) && c.R <= std::max(a.R, b.R) && c.G >= std::min(a.G, b.G) &&
               c.G <= std::max(a.G, b.G) && c.B >= std::min(a.B, b.B) && c.B <= std::max(a.B, b.B);
    };
    for (int i = 0; i < 80; ++i) {
        const HivePlace::SpreadNode& n = p.nodes[static_cast<std::size_t>(i)];
        // Walkers alternate between the layers: even ones paint the background and odd ones the
        // foreground.
        const bool background = i % 2 == 0;
        EXPECT_EQ(n.layer, background ? world.level->Background() : world.level->Foreground()) << i;
        EXPECT_EQ(n.position, nestAt);
        EXPECT_EQ(n.origin, nestAt);
        EXPECT_EQ(n.life, 1.0f);
        EXPECT_EQ(n.limit.maxX, Room()->Bounds().maxX);
        // The bias is a direction of length 1, which the limit on a walker's step depends on.
        EXPECT_NEAR(n.bias.Length(), 1.0f, 1e-4f);
        if (background)
            EXPECT_TRUE(n.color == Framework::Color(33, 20, 46, 255) ||
                        isBlend(n.color, Framework::Color(7, 5, 5, 255), Framework::Color(15, 5, 5, 255)))
                << i;
        else
            EXPECT_TRUE(n.color == Framework::Color(76, 51, 178, 255) ||
                        isBlend(n.color, Framework::Color(178, 10, 10, 255), Framework::Color(255, 76, 76, 255)))
                << i;
    }
}

TEST_F(Hive, AWalkerOutsideItsBoxDiesAndOneInTheOpenMovesAndAges)
{
    HivePlace& p = Make();
    Engine::EngineRandom random(7);
    HivePlace::SpreadNode outside;
    outside.limit = Room()->Bounds();
    outside.layer = world.level->Foreground();
    outside.life = 1;
    outside.bias = Vector2(1, 0);
    // One pixel past the right edge of its box, which is enough to end the walker in its first
    // step.
    outside.position = Vector2(outside.limit.maxX + 1, 100);
    EXPECT_FALSE(outside.Spread(random, *p.monsterSpread, 0, 0));
    EXPECT_EQ(outside.life, 0.0f);
    EXPECT_EQ(outside.position, Vector2(outside.limit.maxX + 1, 100)) << "a dead walker does not move";
    EXPECT_EQ(outside.spreadIndex, 0.0f);

    // On the box's edge it still lives (the bounds belong to the box).
    HivePlace::SpreadNode edge = outside;
    // The copy comes from the walker that has just died, so its life has to be given back first.
    edge.life = 1;
    edge.position = Vector2(edge.limit.maxX, 100);
    edge.Spread(random, *p.monsterSpread, 0, 0);
    // In the open a step costs a ten-thousandth of the walker's life.
    EXPECT_FLOAT_EQ(edge.life, 1.0f - 0.0001f);

    HivePlace::SpreadNode open = outside;
    open.life = 1;
    open.position = Vector2(256, 100);
    open.Spread(random, *p.monsterSpread, 1, 0);
    EXPECT_FLOAT_EQ(open.life, 1.0f - 0.0001f);
    EXPECT_FLOAT_EQ(open.spreadIndex, 0.01f);
    EXPECT_NE(open.position, Vector2(256, 100));
    // The bias and the wander each have at most length 1, so their weighted sum can't move a
    // walker more than one pixel per step.
    EXPECT_LE(Vector2::Distance(open.position, Vector2(256, 100)), 1.0f + 1e-5f) << "0.4 bias + 0.6 wander";
}

TEST_F(Hive, TheSpreadEndsAfterSixSecondsAndTheSameSeedWalksTheSameWay)
{
    HivePlace& p = Make();
    // The nest's generator as its construction left it (after the tendrils and the mouth).
    const Engine::EngineRandom built = p.random;
    p.StartCorruption();
    for (int i = 0; i < 30; ++i)
        p.SpreadCorruption();
    HivePlace again;
    again.Initialize(5, hive, false, nestAt, Room(), "", false, false, 3, 2, 0);
    // Initialize drew a seed of its own for this nest, so the seed and the generator are both
    // replaced before it starts to spread.
    again.seed = p.seed;
    again.random = built;
    again.StartCorruption();
    for (int i = 0; i < 30; ++i)
        again.SpreadCorruption();
    ASSERT_EQ(again.currentSpread, p.currentSpread);
    // Walkers can have children, so there may be more than the 80 it began with; the comparison
    // covers them all.
    EXPECT_GE(p.currentSpread, 80);
    for (int i = 0; i < p.currentSpread; ++i)
        EXPECT_EQ(again.nodes[static_cast<std::size_t>(i)].position, p.nodes[static_cast<std::size_t>(i)].position) << i;
    again.Dispose();

    EXPECT_TRUE(p.isBeingAssimilated);
    // 5.9 s is still within the six seconds and the further 0.11 s goes past them. The spread ends
    // in the next call, not by the clock alone.
    world.clock.time += 5.9;
    p.SpreadCorruption();
    EXPECT_TRUE(p.isBeingAssimilated);
    world.clock.time += 0.11;
    p.SpreadCorruption();
    EXPECT_FALSE(p.isBeingAssimilated);
    const int32_t iterations = p.growthIteration;
    p.SpreadCorruption();
    EXPECT_EQ(p.growthIteration, iterations) << "a settled corruption no longer walks";
}

TEST_F(Hive, ANestsStepsAllocateNothingWhileTheCorruptionSpreads)
{
    // Recording a sound adds to a list and would itself allocate.
    world.recordSounds = false;
    HivePlace& p = Make();
    Creature& c = SpawnNear();
    Settle(c);
    Press();
    UntilSqueezed(c);
    // The walkers spread, children included, until the corruption settles.
    Step(60);
    // One second has passed, so what the start of the corruption needed is already allocated and
    // the count below covers steady spreading.
    ASSERT_TRUE(p.isBeingAssimilated);
    {
        // Up to the release, which wakes the heart's body once.
        TestSupport::AllocationCounter counter;
        // The counter lives in this block alone, so allocations of the steps that follow it are
        // left out. With the 60 steps before, 260 steps or 4.3 s have passed.
        Step(200);
        EXPECT_EQ(counter.Allocations(), 0);
    }
    // This makes 380 steps, about 6.3 s and so past the six seconds of spreading; the last count
    // is for a nest at rest.
    Step(120);
    EXPECT_FALSE(p.isBeingAssimilated);
    TestSupport::AllocationCounter counter;
    Step(60);
    EXPECT_EQ(counter.Allocations(), 0);
}

TEST_F(Hive, EnteringTheChamberOfACorruptedNestRepaintsItAtOnceThroughTheVeinPass)
{
    HivePlace& plain = Make();
    plain.OnChamberActivate();
    EXPECT_FALSE(plain.spreadAllAtOnce) << "an uncorrupted nest has nothing to repaint";

    place->Dispose();
    place = std::make_unique<HivePlace>();
    Room()->hiveCheckpoints.clear();
    HivePlace& p = Make({.isEntry = true});
    ASSERT_TRUE(p.spreadAllAtOnce);
    // The frame's vein pass settles the corruption. It picks its atlas quarter from a generator
    // of its own: a frame drawn or not never changes the game's next random number.
    const Engine::EngineRandom before = world.random;
    p.DrawPendingCorruption();
    EXPECT_FALSE(p.spreadAllAtOnce);
    EXPECT_FALSE(p.isBeingAssimilated);
    // Both generators are copied, because drawing a number changes a generator. Equal next numbers
    // show that the pass took none from the game.
    EXPECT_EQ(Engine::EngineRandom(before).Next(), Engine::EngineRandom(world.random).Next());

    // Headless, the chamber has no graphics: entering it paints at once again.
    world.clock.time += 3;
    p.OnChamberActivate();
    EXPECT_TRUE(p.spreadAllAtOnce);
    EXPECT_TRUE(p.isBeingAssimilated);
    EXPECT_FALSE(p.chamberTime->IsFinished());
    const int32_t iterations = p.growthIteration;
    // An ordinary step leaves the iteration count alone as long as the whole picture waits to be
    // painted.
    Step();
    EXPECT_EQ(p.growthIteration, iterations) << "walkers wait while the picture is pending";
    // The pending picture is painted here, and with it the corruption counts as settled.
    p.DrawPendingCorruption();
    EXPECT_FALSE(p.isBeingAssimilated);
}

TEST_F(Hive, ACulledNestAdvancesNeitherItsHeartsNorItsGlow)
{
    HivePlace& p = Make({.isEntry = true});
    p.interaction->target = 1;
    // Out of view: nothing moves.
    hive.view = Engine::AABB(2000, 2000, 2100, 2100);
    // The result tells whether the nest is in view. The box starts at (2000, 2000) and the nest is
    // at (200, 216), so neither value moves although the glow has a target of 1.
    EXPECT_FALSE(p.AdvanceDrawnState());
    EXPECT_EQ(p.interaction->current, 0.0f);
    EXPECT_EQ(p.heartGrowth->current, 0.0f);
    EXPECT_EQ(p.heartGrowth->target, 0.0f);

    // In view, painted 2.5 s back: the hearts of the last activated nest grow toward 1.
    hive.view = Engine::AABB(0, 0, 480, 270);
    EXPECT_TRUE(p.AdvanceDrawnState());
    EXPECT_EQ(p.heartGrowth->target, 1.0f);
    // One step's worth of the sweep speed: 0.4 per second for the hearts and 3 per second for the
    // glow.
    EXPECT_NEAR(p.heartGrowth->current, 0.4f / 60.0f, 1e-4f);
    EXPECT_NEAR(p.interaction->current, 3.0f / 60.0f, 1e-4f);
    world.level->lastActivatedCheckpoint = nullptr;
    p.AdvanceDrawnState();
    // A corrupted nest that isn't the last activated one keeps its hearts at half size.
    EXPECT_EQ(p.heartGrowth->target, 0.5f);
}

TEST_F(Hive, TheLightBrightensWithTheGlowAndDimsAtCorruptedNestsThatAreNotTheLast)
{
    HivePlace& p = Make();
    const Framework::Color red(255, 25, 0), blue(0, 25, 255);
    // Plain, uncorrupted, nobody near: base intensity, colour from the wave alone.
    p.interaction->current = 0;
    // The argument is the wave, from -1 to 1. Half of it plus a half gives the share of blue: 1 is
    // all blue and -1 is all red.
    HivePlace::LightState a = p.ComputeLight(1.0f);
    EXPECT_FLOAT_EQ(a.intensity, 0.8f);
    EXPECT_TRUE(a.joins);
    EXPECT_FLOAT_EQ(a.sine, 2.0f);
    EXPECT_EQ(a.color, blue) << "w = 1: fully the assimilating colour";
    EXPECT_EQ(p.ComputeLight(-1.0f).color, red);

    // Full glow: brighter and blue whatever the wave.
    p.interaction->current = 1;
    a = p.ComputeLight(-1.0f);
    EXPECT_FLOAT_EQ(a.intensity, 1.8f);
    EXPECT_EQ(a.color, blue);
    EXPECT_FLOAT_EQ(a.sine, 2.0f);

    // Corrupted (progress 1) but not the last activated nest: dimmed until the creature comes near.
    p.StartCorruption();
    // Past the five-second period, so the corruption's progress is 1. It adds 0.25 to the
    // intensity, and a nest that isn't the last activated one keeps a fifth of the sum: 1.05
    // becomes 0.21.
    world.clock.time += 6;
    world.level->lastActivatedCheckpoint = nullptr;
    p.interaction->current = 0;
    a = p.ComputeLight(0.0f);
    EXPECT_FLOAT_EQ(a.intensity, (0.8f + 0.25f) * 0.2f);
    EXPECT_EQ(a.color, red) << "max(0, 0.5 w + 0.5 - c) = 0";
    p.interaction->current = 1;
    // The glow lifts the dimming altogether: 0.8 + 0.25 + 1 = 2.05.
    EXPECT_FLOAT_EQ(p.ComputeLight(0.0f).intensity, 2.05f);
    world.level->lastActivatedCheckpoint = &p;
    p.interaction->current = 0;
    // For the last activated nest the dimming doesn't apply even without a glow, which leaves 0.8
    // + 0.25.
    EXPECT_FLOAT_EQ(p.ComputeLight(0.0f).intensity, 1.05f);

    // An entry hive lights only once corrupted; an uncorrupted overworld goal never does.
    HivePlace goal;
    goal.Initialize(6, hive, false, nestAt, Room(), "L", true, false, 0, 0, 0);
    EXPECT_FALSE(goal.IsPlain());
    EXPECT_FALSE(goal.ComputeLight(0.0f).joins);
    goal.Dispose();
    // The nest is destroyed before the world, so the level must not keep pointing at it.
    world.level->lastActivatedCheckpoint = nullptr;
}

// The demo's entry hive is the level's checkpoint but saves nothing at the start: the demo's
// host tests count the frames from the first step.
TEST(HiveInTheDemo, AnEntryHiveStartsTheLevelAndAnotherNestWaitsInTheEastRoom)
{
    CreatureWorld world(1234, true);
    ASSERT_TRUE(world.Load("demo"));
    Scene::Level& level = *world.level;
    ASSERT_EQ(level.allHivePlaces.size(), 2u);
    auto* entry = dynamic_cast<HivePlace*>(level.allHivePlaces[0]);
    auto* east = dynamic_cast<HivePlace*>(level.allHivePlaces[1]);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(east, nullptr);
    // The entry hive serves as the level's checkpoint, so the level makes none by itself.
    EXPECT_FALSE(level.isAutoFirstTimeCheckpoint);
    EXPECT_EQ(level.lastActivatedCheckpoint, static_cast<Scene::LevelCheckpoint*>(entry));
    EXPECT_EQ(entry->activationState, State::CORRUPTION);
    EXPECT_EQ(entry->Chamber(), level.GetChamber(entry->Position()));
    EXPECT_EQ(east->activationState, State::BEFORE_ACTIVATION);
    EXPECT_NE(east->Chamber(), entry->Chamber());
    EXPECT_EQ(world.Players().Count(), 3) << "the nests make no creature of their own";
}

// The tendrils reach for the walls of the room around the nest: a wall beyond √32 px of the root
// is the far end, a nearer one gives 32 px, none within 300 px leaves the end 300 px out.
TEST_F(Hive, TendrilsAreFifteenPinnedRopesThrownFromNearTheNestToAWall)
{
    const Scene::Layer& walls = *world.level->Foreground();
    // Open all along the ray up to `length`.
    const auto open = [&](Vector2 from, Vector2 direction, float length) {
        // Samples the ray pixel by pixel, starting one pixel away from the root.
        for (float d = 1; d < length; d += 1)
            if (walls.IsInsideCollision(from + direction * d))
                return false;
        return true;
    };
    // Each rope is counted under one of three endings, and all three are added up at the end.
    int far = 0, near = 0, wall = 0;
    // Mid-room above the floor, and 8 px from the left wall.
    for (const Vector2 at : {nestAt, Vector2(24, 100)}) {
        HivePlace nest;
        nest.Initialize(9, hive, false, at, Room(), "", false, false, 0, 0, 0);
        for (std::size_t i = 0; i < HivePlace::maxVerlets; ++i) {
            const Objects::VerletObject& rope = nest.verletObjects[i];
            const Vector2 root = nest.verletPositions[i], target = nest.verletTargets[i];
            // The roots lie in a ring from 5 to 15 pixels around the nest.
            const float fromNest = Vector2::Distance(root, at);
            EXPECT_GE(fromNest, 5.0f - 1e-4f) << i;
            EXPECT_LE(fromNest, 15.0f + 1e-4f) << i;
            const float reach = Vector2::Distance(root, target);
            const Vector2 along = (target - root) / reach;
            // A root inside a wall meets no face: its ray hits nothing.
            if (std::abs(reach - 300.0f) < 1e-3f && (open(root, along, 300.0f) || walls.IsInsideCollision(root))) {
                ++far;
            } else if (std::abs(reach - 32.0f) < 1e-3f && !open(root, along, std::sqrt(32.0f) + 1.0f)) {
                // A wall within about 5.7 pixels of the root, plus one pixel for the sampling,
                // gives the fixed length of 32, so this end can lie inside the wall.
                ++near;
            } else {
                // The way is clear up to a pixel before the end and solid two pixels behind it,
                // which puts the end on the wall's face within the accuracy of the sampling.
                EXPECT_TRUE(open(root, along, reach - 1.0f)) << i;
                EXPECT_TRUE(walls.IsInsideCollision(target + along * 2.0f)) << i;
                ++wall;
            }
            EXPECT_FLOAT_EQ(rope.settings.hardness, 0.7f);
            EXPECT_EQ(rope.CollisionFlags(), CollisionMask::NONE);
            EXPECT_EQ(rope.CollideWith(), CollisionMask::NONE);
            EXPECT_FALSE(rope.limitDisplayedLength);
            EXPECT_TRUE(rope.Sprite() != nullptr &&
                        (rope.Sprite() == nest.tendrilSprites[0] || rope.Sprite() == nest.tendrilSprites[1])) << i;
            // Held at both ends, at its own root and at the nest, so a rope can't drift away from
            // either.
            EXPECT_TRUE(rope.IsFixedA());
            EXPECT_EQ(rope.fixA, root);
            EXPECT_TRUE(rope.IsFixedB());
            EXPECT_EQ(rope.fixB, at);
        }
        world.physics.SynchronizeWithMainThread();
        nest.Dispose();
    }
    // Two nests with fifteen ropes each.
    EXPECT_EQ(far + near + wall, 30);
    // The nest close to the left wall is there for this kind, which needs a wall almost at the
    // root.
    EXPECT_GT(near, 0);
    EXPECT_GT(wall, 0);
}

TEST_F(Hive, TendrilsAreThrownOneByOneEachWithOneSoundAtItsWall)
{
    HivePlace& p = Make();
    p.StartCorruption();
    const double start = p.assimilationTime->StartTime();
    const std::string throwSound = "sounds/hive/tendril_throw";
    // Tendril i starts at 2 + i / 7.2 s and is out 1 / 1.8 s later.
    struct Probe {
        double at;
        int out;
    };
    // The first tendril is out at 2 + 0.556 = 2.556 s, so it is tested 0.02 s before and after
    // that. Tendril 4 is out at 3.111 s, which makes five, and tendril 14 at 4.5 s, which makes
    // all fifteen.
    const Probe probes[] = {{1.9, 0}, {2.0 + 1.0 / 1.8 - 0.02, 0}, {2.0 + 1.0 / 1.8 + 0.02, 1},
                            {2.0 + 4.0 / 7.2 + 1.0 / 1.8 + 0.02, 5}, {2.0 + 14.0 / 7.2 + 1.0 / 1.8 + 0.02, 15}};
    for (const Probe& probe : probes) {
        // The clock jumps from probe to probe. A call throws all tendrils that have become due
        // since the last one, so none is lost in the jump.
        world.clock.time = start + probe.at;
        world.physics.SynchronizeWithMainThread();
        p.SpreadCorruption();
        EXPECT_EQ(Played(throwSound), probe.out) << probe.at;
    }
    EXPECT_EQ(HivePlace::GetTime(0.0, 0), 0.0f);
    // GetTime counts from the first throw, without the two seconds before it. Tendril 1 starts at
    // 0.139 s, and half of its 0.556 s later it is at 0.5.
    EXPECT_FLOAT_EQ(HivePlace::GetTime(1.0 / 7.2 + 0.5 / 1.8, 1), 0.5f);
    for (std::size_t i = 0; i < HivePlace::maxVerlets; ++i)
        EXPECT_TRUE(std::any_of(world.played.begin(), world.played.end(), [&](const PlayedSound& s) {
            return s.path == throwSound && s.position == p.verletTargets[i];
        })) << i;
    // Long after, no tendril is thrown again.
    world.clock.time += 10;
    p.SpreadCorruption();
    EXPECT_EQ(Played(throwSound), 15);
}

TEST_F(Hive, ANestPaintedAtOnceThrowsNoTendrilSound)
{
    HivePlace& p = Make({.isEntry = true});
    world.clock.time += 10;
    // The timer was dated back and ten more seconds have passed, so all throws are due, yet a nest
    // painted in one go stays silent.
    p.SpreadCorruption();
    EXPECT_EQ(Played("sounds/hive/tendril_throw"), 0);
}

TEST_F(Hive, HeartbeatsPlayOnlyAtTheLastActivatedNestAfterTwoAndAHalfSeconds)
{
    struct Case {
        const char* what;
        bool last;
        double since;
        int beats;
    };
    // One second of steps: one beat a, one beat b.
    const Case cases[] = {{"last, 3 s in", true, 3.0, 2}, {"last, 2 s in", true, 2.0, 0}, {"not last, 3 s in", false, 3.0, 0}};
    for (const Case& c : cases) {
        world.played.clear();
        HivePlace& p = Make();
        p.StartCorruption();
        world.level->lastActivatedCheckpoint = c.last ? static_cast<Scene::LevelCheckpoint*>(&p) : nullptr;
        // Set once and then left alone while the loop moves just the frame counter, so the beats
        // are shown to follow the frames. The cases at 2 and 3 s lie on either side of the 2.5 s.
        world.clock.time = p.assimilationTime->StartTime() + c.since;
        for (int i = 0; i < 60; ++i) {
            ++world.host.frame;
            world.physics.SynchronizeWithMainThread();
            p.SpreadCorruption();
        }
        EXPECT_EQ(Played("sounds/hive/heart_beat_a") + Played("sounds/hive/heart_beat_b"), c.beats) << c.what;
        // Both sounds take turns, so half of the beats are of the first kind.
        EXPECT_EQ(Played("sounds/hive/heart_beat_a"), c.beats / 2) << c.what;
        world.physics.SynchronizeWithMainThread();
        // Each case gets a fresh nest, because a corruption that has begun would carry its timers
        // into the next one.
        place->Dispose();
        place = std::make_unique<HivePlace>();
    }
}

TEST_F(Hive, TheGrowthLoopStartsWithTheCorruptionPansOverTenSecondsAndStopsWithTheChamber)
{
    HivePlace& p = Make();
    p.StartCorruption();
    ASSERT_EQ(hive.growth.size(), 1u);
    EXPECT_EQ(hive.growth[0].kind, GrowthLoopCall::START);
    EXPECT_EQ(hive.growth[0].position, nestAt);
    EXPECT_EQ(hive.growth[0].loop, 1.0f);
    EXPECT_EQ(hive.growth[0].pan, 0.0f);
    // Four of ten seconds give a pan of 0.4.
    world.clock.time = p.assimilationTime->StartTime() + 4.0;
    p.SpreadCorruption();
    EXPECT_EQ(hive.lastGrowthMove.position, nestAt);
    EXPECT_NEAR(hive.lastGrowthMove.pan, 0.4f, 1e-5f);

    p.OnChamberDeactivate();
    ASSERT_EQ(hive.growth.back().kind, GrowthLoopCall::STOP);
    // Remembers the number of moves, so the next call can be shown to leave a stopped loop alone.
    const int moves = hive.growthMoves;
    p.SpreadCorruption();
    EXPECT_EQ(hive.growthMoves, moves) << "a stopped loop is not moved";
    // Entering the chamber again starts it anew; disposing the nest stops it.
    p.OnChamberActivate();
    EXPECT_EQ(hive.growth.back().kind, GrowthLoopCall::START);
    world.physics.SynchronizeWithMainThread();
    p.Dispose();
    EXPECT_EQ(hive.growth.back().kind, GrowthLoopCall::STOP);
    // The nest is already disposed, and a null pointer keeps TearDown from doing it a second time.
    place.reset();
}

TEST_F(Hive, TheTendrilsSettleDuringTheLastEighthOfTheChamberEntry)
{
    HivePlace& p = Make();
    p.StartCorruption();
    // Every tendril is fully out, so only the settling touches their speed.
    world.clock.time = p.assimilationTime->StartTime() + 5.0;
    // Started after the clock was moved, so the entry's half second runs from here.
    p.chamberTime->Set();
    Objects::VerletObject* longest = &p.verletObjects[0];
    // The longest rope has a middle point well away from the two pinned ends, where the speed
    // isn't governed by the pins.
    for (Objects::VerletObject& rope : p.verletObjects)
        longest = rope.Count() > longest->Count() ? &rope : longest;
    Objects::VerletObject& rope = *longest;
    ASSERT_GE(rope.Count(), 3);
    const int32_t middle = rope.Count() / 2;
    struct Case {
        double progress;
        float kept;
    };
    // d = max(0, progress × 4 − 3) scales the speed.
    const Case cases[] = {{0.5, 0.0f}, {0.95, 0.8f}, {1.0, 1.0f}};
    // The factor stays at 0 until three quarters of the half second are over and then rises to 1
    // in the last 0.125 s: a progress of 0.95 gives 3.8 - 3 = 0.8.
    for (const Case& c : cases) {
        // A microsecond early, so that the timer is still running in the case with full progress.
        world.clock.time = p.chamberTime->StartTime() + 0.5 * c.progress - 1e-6;
        world.physics.SynchronizeWithMainThread();
        // The call before has scaled the speeds, so every point gets the same one again.
        for (int i = 0; i < rope.Count(); ++i)
            rope.Item(i)->SetVelocity(Vector2(3, 0));
        p.SpreadCorruption();
        EXPECT_NEAR(rope.Item(middle)->Velocity().X, 3.0f * c.kept, 0.01f) << c.progress;
    }
}
