/*
 * Steers a scout drone one step at a time and saves and restores the state behind that. Update
 * passes a row of gates, each of which ends the step: no body or world, inactive, not deployed,
 * still climbing. What remains is the hunt or, without a target, the hover towards home. The hunt
 * keeps a goal near the target, asks the path follower for the next point and turns it into x and
 * y through two PID controllers. InitializeForLoad has to run first, since it supplies the world
 * and the follower.
 */
#include "gameplay/objects/machines/ScoutDroneController.h"

#include "engine/errors/EngineException.h"
#include "engine/math/Segment.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/ScoutDrone.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "saves/DataInstances.h"
#include "scene/paths/PathFollower.h"
#include "scene/paths/Pathfinder.h"

#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::AI {

namespace {

using Framework::Vector2;

constexpr const char* controllerRecord = "Zividuz.Gameplay.AI.ScoutDroneController+Data";
constexpr auto sightMask = static_cast<Physics::CollisionMask>(0x41); // LEVEL_BLOCK, STATIC_OBSTACLE

// A zero vector, as when drone and target share a position, gives (1, 0), so a charge has a
// direction and nothing is divided by zero.
Vector2 SafeUnit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2(1, 0);
}

// Shortens a vector but keeps its direction: (6, 8) with a limit of 4 has length 10, is scaled by
// 0.4 and becomes (2.4, 3.2).
Vector2 ClampLength(Vector2 v, float max)
{
    const float length = v.Length();
    return length > max ? v * (max / length) : v;
}

bool IsFinite(Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

} // namespace

ScoutDroneController::ScoutDroneController()
{
    aimMode = static_cast<Engine::ControllerAimMode>(3); // ATTACHED_AIM | ATTACHED_MOVEMENT
}

ScoutDroneController::~ScoutDroneController() = default;

void ScoutDroneController::Initialize(Objects::IMachineWorld& w, float multiplier)
{
    // Stored before the call below, which hands the value to the path follower's constructor.
    heuristicMultiplier = multiplier;
    InitializeForLoad(w);
}

void ScoutDroneController::InitializeForLoad(Objects::IMachineWorld& w)
{
    world = &w;
    Scene::Pathfinder* pathfinder = w.LevelPathfinder();
    if (!pathfinder)
        throw Engine::EngineException("A scout drone needs the level's pathfinder.");
    pathFollower = std::make_unique<Scene::PathFollower>(w.Clock(), *pathfinder, Scene::Pathfinder::QueryFloaterNodes,
                                                         maxPathNodes, heuristicMultiplier);
    pathFollower->pathCrawlerSpeed = crawlerSpeed;
    controller1 = Engine::PIDController(2, 0, 14);
    controller2 = Engine::PIDController(2, 0, 9);
    deploymentTimer.emplace(w.Clock(), deploymentSeconds);
}

void ScoutDroneController::RestartPath(Vector2 at)
{
    if (pathFollower)
        pathFollower->ClearPath(at);
}

// Makes the present position the new home and starts the climb again. The tests on the follower
// and the timer let it run before InitializeForLoad has built them.
void ScoutDroneController::Reset()
{
    isAlarmed = offensiveAction = false;
    followedObject = Engine::Handle<>::Null();
    const Vector2 p = controllee ? controllee->Position() : Vector2();
    RestartPath(p);
    lastPosition = pathfinderEnemyPosition = p;
    if (deploymentTimer)
        deploymentTimer->Set();
}

// A dead handle or an object that is not FOLLOWABLE clears the present target rather than keeping
// it. Update calls the followable getters without asking again.
void ScoutDroneController::Follow(Engine::Handle<> handle)
{
    Engine::GameObject* o = handle.BaseValue();
    followedObject = o && o->Is(Engine::Interface::FOLLOWABLE) ? handle : Engine::Handle<>::Null();
}

void ScoutDroneController::Chase()
{
    // The input has length 10, against at most 4 on a path, so a charge pushes much harder than
    // the hunt.
    x = controller1.Update(10.0f * attackDirection.X);
    y = controller2.Update(10.0f * attackDirection.Y);
    isMoving = true;
}

void ScoutDroneController::Update()
{
    if (!controllee || !world)
        return;
    Objects::ScoutDrone& drone = *controllee;
    const Vector2 p = drone.Position();
    const std::optional<Engine::AABB> chamber = world->CurrentChamber();
    UpdateActiveState(chamber ? &*chamber : nullptr, p);
    // An inactive drone stops charging but stays alarmed; an undeployed one, below, loses both
    // flags.
    if (!isActive) {
        offensiveAction = false;
        return;
    }
    if (!drone.get_IsDeployed()) {
        offensiveAction = isAlarmed = false;
        return;
    }
    isMoving = false;

    // The input here is (0, -2), straight up. Home moves along with the climb, and the goal is
    // kept on the target so that the hunt starts from a current one.
    if (deploymentTimer && !deploymentTimer->IsFinished()) {
        lastPosition = p;
        if (Engine::GameObject* o = followedObject.BaseValue())
            pathfinderEnemyPosition = o->get__Followable_ChamberPosition();
        x = controller1.Update(2.0f * deploymentDirection.X);
        y = controller2.Update(2.0f * deploymentDirection.Y);
        isMoving = true;
        return;
    }

    if (Engine::GameObject* o = followedObject.BaseValue()) {
        const auto own = static_cast<AffiliationType>(drone.get_Affiliation());
        const auto theirs = static_cast<AffiliationType>(o->get_Affiliation());
        // The target is dropped and the step ends without movement; the next step finds no target
        // and hovers.
        if (!Affiliations::IsAggressive(own, theirs) || dynamic_cast<Objects::ScoutDrone*>(o) ||
            dynamic_cast<Objects::GrabSkill::TentacleBodyUserData*>(o)) {
            followedObject = Engine::Handle<>::Null();
            return;
        }
        lastPosition = p;
        const Vector2 t = o->get__Followable_ChamberPosition();
        // Small moves of the target leave the path's goal alone: with the goal at (0, 0), a target
        // at (100, 0) changes nothing, while one at (130, 0) becomes the new goal.
        if (Vector2::Distance(pathfinderEnemyPosition, t) > goalJump)
            pathfinderEnemyPosition = t;
        Physics::PhysicsSystem& physics = world->PhysicsWorld();
        if (offensiveAction) {
            attackDirection = SafeUnit(t - p);
            Chase();
            // Chase has already set x and y, so the charge lasts through this step. The next one
            // plans a new path from here.
            if (physics.RaycastHits(Engine::Segment(p, t), sightMask)) {
                RestartPath(p);
                offensiveAction = isAlarmed = false;
            }
            return;
        }
        // The flags take effect in the next step; this one still steers by the path. The cheap
        // distance test comes first and spares the raycast for far targets.
        if (Vector2::Distance(t, p) < sightRange && !physics.RaycastHits(Engine::Segment(p, t), sightMask))
            offensiveAction = isAlarmed = true;
        const Vector2 next = pathFollower->Update(p, pathfinderEnemyPosition, 8, 16);
        // One node is left, for example index 11 of 12. A complete path leads to the goal, so the
        // charge begins; a partial one is thrown away and searched again from here.
        if (pathFollower->PathLength() - pathFollower->CurrentIndex() == 1) {
            if (pathFollower->IsComplete()) {
                attackDirection = SafeUnit(pathfinderEnemyPosition - p);
                isAlarmed = offensiveAction = true;
            } else {
                RestartPath(p);
            }
        }
        // Moves a tenth of the way to 16 times the velocity in each hunting step. At a steady
        // velocity of (2, 0) it goes from 0 to 3.2, then 6.08, nearing 32. Subtracted from the
        // next point, it makes a fast drone ease off early.
        velocityCorrection += (drone.Velocity() * 16.0f - velocityCorrection) * 0.1f;
        const Vector2 steer = ClampLength(next - velocityCorrection - p, 4.0f);
        isMoving = true;
        x = controller1.Update(steer.X);
        y = controller2.Update(steer.Y);
        return;
    }

    // This pull goes into x and y directly, past the PID controllers, and shrinks with the
    // distance once that is below 2.
    const Vector2 home = ClampLength(lastPosition - velocityCorrection - p, 2.0f);
    x = home.X;
    y = home.Y;
    isMoving = true;
}

// ---------------------------------------------------------------- the record

void ScoutDroneController::Describe(Reflection::TypeBuilder<ScoutDroneController>& type)
{
    type.Name("Zividuz.Gameplay.AI.ScoutDroneController", vorluneModule);
}

void ScoutDroneController::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(controllerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("followedObject", &Data::followedObject);
    type.Field("attackDirection", &Data::attackDirection);
    type.Field("lastPosition", &Data::lastPosition);
    type.Field("heuristicMultiplier", &Data::heuristicMultiplier);
    type.Field("offensiveAction", &Data::offensiveAction);
    type.Field("isAlarmed", &Data::isAlarmed);
}

void ScoutDroneController::Data::OnSave(Saves::DataInstances& instances, ScoutDroneController& c)
{
    followedObject = instances.SaveRef(c.followedObject.BaseValue());
    attackDirection = c.attackDirection;
    lastPosition = c.lastPosition;
    heuristicMultiplier = c.heuristicMultiplier;
    offensiveAction = c.offensiveAction;
    isAlarmed = c.isAlarmed;
}

void ScoutDroneController::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, ScoutDroneController& c)
{
    using Objects::MechanismRecords;
    // NaN compares false with everything, so the sign test alone would let it through. Zero is
    // accepted. The three checks come before the first write to the controller.
    if (!std::isfinite(heuristicMultiplier) || heuristicMultiplier < 0.0f)
        MechanismRecords::Corrupted(controllerRecord, "heuristicMultiplier", std::to_string(heuristicMultiplier));
    if (!IsFinite(attackDirection))
        MechanismRecords::Corrupted(controllerRecord, "attackDirection", "not finite");
    if (!IsFinite(lastPosition))
        MechanismRecords::Corrupted(controllerRecord, "lastPosition", "not finite");
    c.followedObject = Engine::Handle<>(instances.Load<Engine::GameObject>(followedObject));
    c.attackDirection = attackDirection;
    // The path's goal is not saved. It starts at home, and the first hunting step moves it if the
    // target is more than goalJump away.
    c.lastPosition = c.pathfinderEnemyPosition = lastPosition;
    c.heuristicMultiplier = heuristicMultiplier;
    c.offensiveAction = offensiveAction;
    c.isAlarmed = isAlarmed;
    // The path follower, the steering and the timer come with the drone's restore, which owns
    // the world.
}

namespace {
const Reflection::Registration<ScoutDroneController> registration;
const Reflection::Registration<ScoutDroneController::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::AI
