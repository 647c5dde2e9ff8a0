/*
 * Exercises the mind that drives dark creatures: its sight settings and timers, whom it counts as
 * hostile, and how its states follow one another. The fixture loads a room, spawns creatures
 * through the player manager and casts their controller to the type under test. Bodies placed by
 * hand act as humans and creature nodes, so a test can put a quarry exactly where the detector or
 * the hostility check needs it. Time passes through Step, and the state is read between steps.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ai/BiomassAIController.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::AI::BiomassAIController;
using Zividuz::Gameplay::Objects::MonsterClass;
using State = Zividuz::Gameplay::AI::BiomassAIState;

namespace {

// A dark creature's quarry in the affiliation table: the humans' machines.
struct Prey : Engine::GameObject {
    Prey() : GameObject(Interface::HURTABLE) {}
    uint32_t get_Affiliation() override { return static_cast<uint32_t>(AffiliationType::HUMAN_DEVICES); }
    bool get__Hurtable_IsDead() override { return false; }
};

// A one-point physics body whose owner and collision flags the test picks. The body is built from
// the address of the point, so the point is declared first, and a Piece has to stay where it was
// made.
struct Piece {
    Piece(HumanWorld& w, Engine::GameObject* owner, Vector2 at, CollisionMask flags = CollisionMask::CHARACTER)
        : point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        body.userData = owner;
        body.collisionFlags = flags;
        body.Activate();
        body.UpdateAABB();
    }
    // Refreshes the box right after the teleport, so the body's bounds match its new place before
    // the next physics step.
    void MoveTo(Vector2 at)
    {
        point.TeleportTo(at);
        body.UpdateAABB();
    }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// creature_room, 512 × 256; the camera shows all of it.
struct BiomassAI : ::testing::Test {
    HumanWorld world;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.allDuties = true;
    }
    // Settles once after the whole batch, so Step(30) is not the same as thirty calls of Step(1),
    // which settle thirty times.
    void Step(int n = 1)
    {
        world.Step(n);
        world.Settle();
    }
    Creature& Spawn(MonsterClass kind, Vector2 at) { return world.Players().SpawnMonster(kind, at, false); }
    // Throws instead of returning null, so a creature with another controller fails its test with
    // a message and not with a null dereference.
    static BiomassAIController& Mind(Creature& c)
    {
        auto* mind = dynamic_cast<BiomassAIController*>(c.Controller());
        if (!mind)
            throw std::runtime_error("no biomass AI");
        return *mind;
    }
};

} // namespace

TEST_F(BiomassAI, EveryDarkCreatureGetsTheMindWithItsSightAndTimers)
{
    Creature& dark = Spawn(MonsterClass::DARK_ENFORCER, Vector2(200, 200));
    BiomassAIController& mind = Mind(dark);
    EXPECT_EQ(mind.controllee, &dark);
    EXPECT_EQ(static_cast<int>(mind.aimMode), 3);
    const auto& d = mind.Detector();
    EXPECT_EQ(d.sightDimensions, Vector2(450, 450));
    EXPECT_EQ(d.detectionLag, 1.0f);
    EXPECT_EQ(d.minDetectionDuration, 1.0f);
    EXPECT_EQ(d.levelMask, static_cast<CollisionMask>(0x881001));
    EXPECT_EQ(d.enemyMask, static_cast<CollisionMask>(0x108006));
    EXPECT_NEAR(d.Fov().X, std::cos(std::numbers::pi_v<float>), 1e-6f);
    EXPECT_EQ(mind.RandomMovementTimer().Period(), 1.5f);
    EXPECT_EQ(mind.AttackTimeout().Period(), 5.0f);
    EXPECT_EQ(mind.RunningAwayTimeout().Period(), 3.0f);
    EXPECT_EQ(mind.State(), State::MOVEMENT);
    mind.Reset();
    EXPECT_EQ(mind.State(), State::MOVEMENT);
    // Null is the pass here: an ordinary enforcer carries a controller of another type, or none.
    EXPECT_EQ(dynamic_cast<BiomassAIController*>(Spawn(MonsterClass::ENFORCER, Vector2(300, 200)).Controller()),
              nullptr);
}

TEST_F(BiomassAI, ADarkCreatureHuntsLightCreaturesAndALightOneNeverTargetsCreatures)
{
    Creature& dark = Spawn(MonsterClass::DARK_ENFORCER, Vector2(100, 200));
    Creature& otherDark = Spawn(MonsterClass::DARK_INFILTRATOR, Vector2(200, 200));
    Creature& light = Spawn(MonsterClass::ENFORCER, Vector2(300, 200));
    // The light enforcer does not come with this mind, so one is built by hand around it to ask
    // the same question from the light side.
    BiomassAIController lightMind(world, world, light);
    Prey prey;
    Piece human(world, &prey, Vector2(400, 200));
    Piece darkNode(world, otherDark.tmpRoot, Vector2(400, 200), CollisionMask::DARK_BIOMASS);
    Piece lightNode(world, light.tmpRoot, Vector2(400, 200), CollisionMask::LIGHT_BIOMASS);
    struct Case {
        const char* name;
        BiomassAIController* mind;
        Physics::Body* body;
        bool passes;
    };
    Physics::RaycastResult result;
    // The two sides are not mirror images. Both accept the human, but the dark mind also accepts a
    // light node, while the light mind refuses nodes of both kinds.
    for (const Case& c : {Case{"dark, a human", &Mind(dark), &human.body, true},
                          Case{"dark, a light node", &Mind(dark), &lightNode.body, true},
                          Case{"dark, a dark node", &Mind(dark), &darkNode.body, false},
                          Case{"light, a human", &lightMind, &human.body, true},
                          Case{"light, a light node", &lightMind, &lightNode.body, false},
                          Case{"light, a dark node", &lightMind, &darkNode.body, false}}) {
        EXPECT_EQ(c.mind->HostilityTest(*c.body, Vector2(), result), c.passes) << c.name;
    }
}

TEST_F(BiomassAI, TheCreatureWandersAndLeavesMovementTheStepItDetectsItsEnemy)
{
    Creature& dark = Spawn(MonsterClass::DARK_ENFORCER, Vector2(200, 200));
    BiomassAIController& mind = Mind(dark);
    Step(1);
    // The direction is random, so the test can hold the aim only to unit length.
    EXPECT_NEAR(std::hypot(mind.aimX, mind.aimY), 1.0f, 1e-4f) << "a random first direction";
    EXPECT_TRUE(mind.isMoving);
    Prey prey;
    Piece human(world, &prey, Vector2(300, 200));
    bool detected = false;
    for (int i = 0; i < 300 && !detected; ++i) {
        // The creature wanders, so the human is put back 60 px to its right before each step and
        // stays within reach of its sight.
        human.MoveTo(dark.CurrentPosition() + Vector2(60, 0));
        // Read before the step, because the claim is about a step that begins in MOVEMENT and ends
        // with an enemy detected.
        const State before = mind.State();
        Step(1);
        if (mind.Detector().IsEnemyDetected() && before == State::MOVEMENT) {
            detected = true;
            EXPECT_NE(mind.State(), State::MOVEMENT);
        }
    }
    EXPECT_TRUE(detected);
}

TEST_F(BiomassAI, TheSkillAndTossingStatesKeepTheirStepsAndEatingNeedsAnEdibleBody)
{
    Creature& dark = Spawn(MonsterClass::DARK_ENFORCER, Vector2(200, 200));
    BiomassAIController& mind = Mind(dark);
    Step(1);
    struct Case {
        State state;
        int steps;
        State next;
    };
    // All cases run on one mind, each starting from the state the last one left. TOSS_AROUND has
    // to come last: it ends in EAT, which the check after the loop carries on from.
    for (const Case& c : {Case{State::USE_OFFENSIVE, 120, State::MOVEMENT}, Case{State::USE_DEFENSIVE, 120, State::MOVEMENT},
                          Case{State::TOSS_AROUND, 120, State::EAT}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        mind.SwitchTo(c.state);
        // The state must still hold after step 120 and give way on step 121. The assertion inside
        // stops at the first early change and prints its step.
        for (int i = 0; i < c.steps; ++i) {
            Step(1);
            ASSERT_EQ(mind.State(), c.state) << i;
            if (c.state == State::USE_OFFENSIVE) {
                EXPECT_TRUE(mind.offensiveAction);
                EXPECT_TRUE(mind.interaction && mind.interactionTrigger);
            } else if (c.state == State::USE_DEFENSIVE) {
                EXPECT_TRUE(mind.defensiveAction);
            } else {
                EXPECT_FALSE(mind.isMoving);
            }
        }
        Step(1);
        EXPECT_EQ(mind.State(), c.next);
    }
    // Nothing edible is held: eating ends at once.
    Step(1);
    EXPECT_EQ(mind.State(), State::MOVEMENT);
}

// The enemy right at the eating part once gave 0 / 0 to the aim and the movement.
TEST_F(BiomassAI, AnEnemyAtTheEatingPartLeavesTheAimFinite)
{
    Creature& dark = Spawn(MonsterClass::DARK_ENFORCER, Vector2(200, 200));
    BiomassAIController& mind = Mind(dark);
    Prey prey;
    Piece human(world, &prey, dark.EatingPartPosition());
    for (int i = 0; i < 240 && !mind.Detector().IsEnemyDetected(); ++i) {
        // Follows the eating part as the creature moves, until the detector reports the human or
        // 240 steps have passed.
        human.MoveTo(dark.EatingPartPosition());
        Step(1);
    }
    ASSERT_TRUE(mind.Detector().IsEnemyDetected());
    mind.SwitchTo(State::ATTACK);
    const Vector2 at = dark.EatingPartPosition();
    human.MoveTo(at);
    Step(1);
    // Confirms the premise: the enemy is known at exactly the sampled point, so the offset from
    // that point to it is zero.
    ASSERT_EQ(mind.Detector().EnemyPosition(), at);
    for (float v : {mind.aimX, mind.aimY, mind.x, mind.y})
        EXPECT_TRUE(std::isfinite(v));
    // A zero vector is finite too, so the length is checked as well: the aim must still be a real
    // direction.
    EXPECT_NEAR(std::hypot(mind.aimX, mind.aimY), 1.0f, 1e-5f);
    // A bad value in the movement would reach the creature's position through the physics, so
    // thirty more steps give it time to show.
    for (int i = 0; i < 30; ++i)
        Step(1);
    EXPECT_TRUE(std::isfinite(dark.CurrentPosition().X) && std::isfinite(dark.CurrentPosition().Y));
}
