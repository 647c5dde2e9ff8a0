/*
 * Steers a dark creature with a state machine. Each Update refreshes the awake flag, then sight
 * and enemies, then runs the current state, which writes the controller's aim, movement and grab
 * values. Wandering leads to an attack or a skill, a successful grab leads to tossing, and tossing
 * leads back to attack or on to eating and wandering. Aim, movement and grab keep their values
 * between steps, so a state that wants them changed must write them.
 */
#include "gameplay/ai/BiomassAIController.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/IParticleSetWorld.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <memory>
#include <numbers>

namespace Zividuz::Gameplay::AI {

using Objects::MonsterClass;
using Objects::Zividuz;
using Physics::CollisionMask;
using State = BiomassAIState;

namespace {

Framework::Vector2 Normalized(Framework::Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// Every dark creature of a running level gets this mind; worlds without sight keep the stand-in.
const bool installed = [] {
    // Registering the maker is a side effect of initialising the constant, so no other code has to
    // call in here.
    Zividuz::aiMaker = [](Objects::IMonsterWorld& world, Zividuz& creature) -> std::unique_ptr<Engine::Controller> {
        auto* sightWorld = dynamic_cast<IDetectorWorld*>(&world);
        if (!sightWorld)
            return nullptr;
        return std::make_unique<BiomassAIController>(world, *sightWorld, creature);
    };
    return true;
}();

} // namespace

BiomassAIController::BiomassAIController(Objects::IMonsterWorld& world, IDetectorWorld& sightWorld, Zividuz& monster)
    : game(&world),
      detector(sightWorld, sight, 1.0f, 1.0f, CollisionMask::LEVEL_SOLID | CollisionMask::AI_OBSCURER,
               CollisionMask::BIOMASS | CollisionMask::CHARACTER, std::numbers::pi_v<float>),
      stateTracker(world.Clock(), State::MOVEMENT),
      randomMovementTimer(world.Clock(), 1.5f),
      attackTimeout(world.Clock(), 5.0f),
      runningAwayTimeout(world.Clock(), 3.0f)
{
    (void)installed;
    controllee = &monster;
    aimMode = static_cast<Engine::ControllerAimMode>(3);
    // The test keeps this, so the controller must not be moved or copied while its detector is in
    // use.
    detector.CustomTest = [this](Physics::Body& body, Vector2 center, EnemyDetector::EnemyDetectorTestResult& result) {
        return HostilityTest(body, center, result);
    };
}

double BiomassAIController::Random() { return game->Random().Sample(); }

// Without a root node the creature's current position stands in, so sight and probes have a start
// point.
BiomassAIController::Vector2 BiomassAIController::RootPoint() const
{
    const Objects::MonsterNode* root = controllee->tmpRoot;
    return root ? root->center->Position() : controllee->CurrentPosition();
}

void BiomassAIController::Grab(bool on) { interaction = interactionTrigger = on; }

bool BiomassAIController::IsHolding() const
{
    const Objects::GrabSkill* grab = controllee->ClassSkills().GetGrabSkill();
    return grab && grab->usedObjectsSlots > 0;
}

// Bodies that are not creature nodes pass as enemies. Between creatures, only a dark one is
// hostile and only to one that is not dark; a node without a parent counts as not dark.
bool BiomassAIController::HostilityTest(Physics::Body& body, Vector2, EnemyDetector::EnemyDetectorTestResult&)
{
    auto* node = dynamic_cast<Objects::MonsterNode*>(body.userData);
    if (!node)
        return true;
    const bool dark = Objects::IsDark(controllee->ClassSkills().CurrentClass());
    const bool otherDark = node->parent && Objects::IsDark(node->parent->ClassSkills().CurrentClass());
    return dark && !otherDark;
}

void BiomassAIController::Update()
{
    Zividuz& monster = *controllee;
    if (game->HasCurrentChamber()) {
        const Engine::AABB chamber = game->ChamberBounds();
        UpdateActiveState(&chamber, monster.AABB());
    } else {
        UpdateActiveState(nullptr, monster.AABB());
    }
    stateTracker.Update();
    // These two last a single step: only the skill states below raise them again.
    defensiveAction = offensiveAction = false;
    // Asleep, the mind lets go and skips the detection work, but its state is kept for when it
    // wakes.
    if (!isActive) {
        Grab(false);
        return;
    }
    detector.UpdateSightNoFOV(RootPoint(), Vector2());
    detector.DetectEnemies(&monster, monster.AABB());
    switch (stateTracker.CurrentState) {
    case State::MOVEMENT:
        ProcessMovement();
        break;
    case State::ATTACK:
        ProcessAttack();
        break;
    case State::TOSS_AROUND:
        ProcessTossAround();
        break;
    case State::EAT:
        ProcessEat();
        break;
    case State::USE_OFFENSIVE:
    case State::USE_DEFENSIVE:
        // Gives up when nothing was caught within 120 frames, so a failed skill cannot hold the
        // creature forever.
        if (stateTracker.StateFrames() > 120) {
            stateTracker.SetState(State::MOVEMENT);
            break;
        }
        Grab(true);
        if (stateTracker.CurrentState == State::USE_OFFENSIVE)
            offensiveAction = true;
        else
            defensiveAction = true;
        if (IsHolding())
            stateTracker.SetState(State::TOSS_AROUND);
        break;
    case State::RUNAWAY:
        break;
    }
}

void BiomassAIController::ProcessMovement()
{
    if (detector.IsEnemyDetected()) {
        UseRandomStrategy();
        return;
    }
    if (randomMovementTimer.IsFinished()) {
        Grab(false);
        Vector2 v(aimX, aimY);
        if (v.X != 0.0f || v.Y != 0.0f) {
            const float a = static_cast<float>(Random() * 40.0 - 20.0);
            // Adds a times the perpendicular, so a is the tangent of the turn: (1, 0) with a = 1
            // becomes (1, 1), a turn of 45 degrees. The turn stays below 90 degrees, so the
            // creature does not reverse.
            v = Normalized(Vector2(v.X - a * v.Y, a * v.X + v.Y));
        } else {
            // Eating leaves the aim at zero, which has no direction to turn from.
            v = Engine::RandomExtensions::OnUnitCircle(game->Random());
        }
        aimX = x = v.X;
        aimY = y = v.Y;
        randomMovementTimer.Set();
        isMoving = true;
    }
    const Vector2 root = RootPoint();
    const Vector2 move(x, y);
    Physics::RaycastResult hit;
    // The probe is as long as the movement is strong: 40 units at full speed, 20 after one halving
    // below.
    if (!game->PhysicsWorld().Raycast(Engine::Segment(root, root + move * 40.0f),
                                      CollisionMask::LEVEL_SOLID | CollisionMask::STATIC_OBSTACLE, hit))
        return;
    if (hit.body && (hit.body->collisionFlags & CollisionMask::STATIC_OBSTACLE) != CollisionMask::NONE) {
        // Done before the state changes, because an attack aims at the detector's enemy position
        // and no real enemy was found.
        detector.ImagineEnemy(hit.body->center ? hit.body->center->Position() : hit.point);
        RemoveObstacle(hit.body->userData);
    }
    const Vector2 n = hit.normal;
    // Only a heading clearly into the surface turns. The new aim lies within 90 degrees of the
    // normal, so it points away from the wall. Movement keeps its old direction at half strength
    // until the timer picks a new one.
    if (n.X * move.X + n.Y * move.Y < -0.2f) {
        const float a = static_cast<float>(Random() * 200.0 - 100.0);
        const Vector2 turned = Normalized(Vector2(n.X - a * n.Y, a * n.X + n.Y));
        aimX = turned.X;
        aimY = turned.Y;
        x *= 0.5f;
        y *= 0.5f;
    }
}

void BiomassAIController::RemoveObstacle(Engine::GameObject* owner)
{
    // A null owner gives a null obstacle and ends in the random strategy.
    auto* obstacle = dynamic_cast<IShotgunObstacle*>(owner);
    const Objects::MonsterClassSkills::SkillProfile* profile = controllee->ClassSkills().CurrentSkillProfile();
    const Objects::MonsterSkill* offensive = profile ? profile->Offensive() : nullptr;
    if (obstacle && obstacle->Strength() > 1.0f && offensive &&
        offensive->UpgradeType() == Objects::SkillUpgradeType::ENFORCER_OFFENSIVE) {
        stateTracker.SetState(State::USE_OFFENSIVE);
        return;
    }
    UseRandomStrategy();
}

void BiomassAIController::UseRandomStrategy()
{
    // With samples spread evenly from 0 to 1, attack gets 60 percent and each skill 20 percent.
    if (Random() > 0.4)
        stateTracker.SetState(State::ATTACK);
    else
        stateTracker.SetState(Random() > 0.5 ? State::USE_DEFENSIVE : State::USE_OFFENSIVE);
}

void BiomassAIController::ProcessAttack()
{
    if (!detector.IsEnemyDetected()) {
        stateTracker.SetState(State::MOVEMENT);
        return;
    }
    // An enemy right at the eating part gives a zero difference: the safe normalisation keeps
    // the aim finite.
    const Vector2 to = Normalized(detector.EnemyPosition() - controllee->EatingPartPosition());
    // Backs away while still facing the enemy. The other timer was last set in an attacking step,
    // so the retreat lasts its 3.0; then attackTimeout is set again and the next 5.0 are spent
    // attacking.
    if (attackTimeout.IsFinished()) {
        Grab(false);
        aimX = to.X;
        aimY = to.Y;
        x = -to.X;
        y = -to.Y;
        isMoving = true;
        if (runningAwayTimeout.IsFinished())
            attackTimeout.Set();
        return;
    }
    // The approach gets 15 frames before the grab begins.
    if (stateTracker.StateFrames() > 15)
        Grab(true);
    aimX = x = to.X;
    aimY = y = to.Y;
    isMoving = true;
    if (IsHolding())
        stateTracker.SetState(State::TOSS_AROUND);
    runningAwayTimeout.Set();
}

void BiomassAIController::ProcessTossAround()
{
    const int64_t frames = stateTracker.StateFrames();
    // More than 30 frames must pass first, so the prey is swung at least once before a new enemy
    // draws the creature away.
    if (frames > 30 && detector.IsEnemyDetected()) {
        stateTracker.SetState(State::ATTACK);
        return;
    }
    if (frames > 120) {
        stateTracker.SetState(State::EAT);
        return;
    }
    isMoving = false;
    if (frames % 30 == 0) {
        // The sign alternates so that the aim swings back and forth: ignoring the random part, (1,
        // 0) turns to (0, 1) at frame 30 and back to (1, 0) at frame 60.
        const float s = frames % 60 != 0 ? 1.0f : -1.0f;
        const Vector2 side = Vector2(-aimY, aimX) * (s * 0.7f);
        const Vector2 v = Normalized(side + Engine::RandomExtensions::OnUnitCircle(game->Random()) * 0.3f);
        aimX = v.X;
        aimY = v.Y;
    }
}

void BiomassAIController::ProcessEat()
{
    const Objects::GrabSkill* grab = controllee->ClassSkills().GetGrabSkill();
    // Stays still for up to 80 frames while the held body is edible. The grab is not released
    // here; wandering does that when its timer next finishes.
    if (stateTracker.StateFrames() <= 80 && grab && grab->IsBodyEdible) {
        aimX = aimY = 0.0f;
        isMoving = false;
        return;
    }
    stateTracker.SetState(State::MOVEMENT);
}

} // namespace Zividuz::Gameplay::AI
