/*
 * Turns a destination into control values for a scripted actor: x, y and the moving and running
 * flags. Follow steers a human on foot and on ladders with stepped directions, while FollowFloat
 * steers a floating object through two PID controllers. Both ask the shared path follower for the
 * next point, so Initialize must come first, and FollowFloat also needs both controllers set up.
 * They return true once the actor has arrived or when there is no suitable owner.
 */
#include "gameplay/sequences/SequenceActorController.h"

#include "engine/errors/EngineException.h"
#include "engine/math/Segment.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "gameplay/sequences/SequenceHuman.h"
#include "gameplay/sequences/SequenceWorld.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Sequences {

using Framework::Vector2;

namespace {

// Zero gives 0, so a direction of "none" stays none instead of turning right.
float Sign(float value) { return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f); }

// Without a physics system this reports no hit, and hit is then left untouched.
bool Hits(ISequenceWorld& world, Vector2 from, Vector2 to, uint64_t mask, Physics::RaycastResult& hit)
{
    Physics::PhysicsSystem* physics = world.Physics();
    return physics &&
           physics->Raycast(Engine::Segment(from, to), static_cast<Physics::CollisionMask>(mask), Physics::RaycastMode::NORMAL, hit);
}

} // namespace

SequenceActorController& SequenceActorController::Initialize(ISequenceWorld& world, Scene::Pathfinder& pathfinder,
                                                              Scene::Pathfinder::OnNeighborsRequest neighborsRequest,
                                                              float heuristicMultiplier, float crawlerSpeed,
                                                              int32_t maxPathLength, float followDelay)
{
    game = &world;
    // Calling Initialize again replaces the timers and the path follower, so progress along an
    // earlier path is lost.
    followTimer.emplace(world.Clock(), followDelay);
    runningCooldown.emplace(world.Clock(), 1.0f);
    path = std::make_unique<Scene::PathFollower>(world.Clock(), pathfinder, neighborsRequest, maxPathLength,
                                                 heuristicMultiplier);
    path->pathCrawlerSpeed = crawlerSpeed;
    return *this;
}

Engine::PIDController& SequenceActorController::SetupController1(float kP, float kI, float kD)
{
    // Setting up again replaces the controller together with its accumulated state.
    return controller1.emplace(kP, kI, kD);
}

Engine::PIDController& SequenceActorController::SetupController2(float kP, float kI, float kD)
{
    return controller2.emplace(kP, kI, kD);
}

void SequenceActorController::SetOwner(Engine::GameObject* object)
{
    owner = object;
    // The generation is remembered so that Owner can tell this object from a later use of the same
    // pointer: set at generation 4, the owner reads as null once the object reports 5.
    ownerGeneration = object ? object->Generation() : 0;
}

Engine::GameObject* SequenceActorController::Owner() const
{
    return owner && owner->Generation() == ownerGeneration ? owner : nullptr;
}

void SequenceActorController::RequireInitialized(const char* operation) const
{
    if (!path || !game)
        throw Engine::EngineException(std::string("The sequence actor controller's ") + operation +
                                      " needs Initialize first.");
}

bool SequenceActorController::Follow(float radius, Vector2 destination, bool canRun)
{
    auto* human = dynamic_cast<SequenceHuman*>(Owner());
    // A missing or non-human owner counts as arrived, so a script waiting for the result doesn't
    // wait forever. This comes before the Initialize check and so doesn't throw.
    if (!human)
        return true;
    RequireInitialized("Follow");
    const Vector2 position = human->get_Position();
    // Takes the longer of path and straight line, so a short or empty path can't make a distant
    // goal look near.
    const float length = std::max(path->GetTotalLength(), Vector2::Distance(position, destination));
    // The wider limit for a standing actor prevents stop-and-go at the edge. With radius 40 a
    // moving actor stops below 40, and a standing one sets off only from 50.
    bool near = isMoving ? length < radius : length < 1.25f * radius;
    const Vector2 next = path->Update(position, destination, 16, 24);
    if (!followTimer->IsFinished())
        near = true;
    const Vector2 delta = next - position;
    Physics::RaycastResult hit;
    // Beyond 1.5 times the radius, or with a wall in between, the goal isn't reached, however near
    // it seemed above. With radius 40 that distance is 60.
    const float mustMoveRadius = 1.5f * radius;
    const bool mustMove = Vector2::DistanceSquared(position, destination) >= mustMoveRadius * mustMoveRadius ||
                          Hits(*game, position, destination, humanWallMask, hit);

    if (near || !mustMove) {
        // While the path is marked as scheduled, the last direction is kept, so the actor doesn't
        // halt at this point.
        if (!path->IsScheduled) {
            x = y = 0;
            isMoving = false;
        }
        isRunning = false;
        // The timer starts only on a real arrival and then holds the actor in place until it
        // finishes, even if the goal moves a little.
        if (!mustMove)
            followTimer->Set();
        return !mustMove;
    }

    // The sensors must be refreshed before the isAboveHuman and isBelowHuman tests that follow.
    human->UpdateAISensors();
    bool verticalAllowed;
    if (delta.Y > 0 && human->isBelowHuman())
        verticalAllowed = true;
    else if (delta.Y < 0 && human->isAboveHuman())
        verticalAllowed = true;
    else
        verticalAllowed = !human->isAboveHuman() && !human->isBelowHuman();

    float desiredX = x;
    // Small offsets keep the old direction: delta (5, 10) leaves x as it was, while (5, 20) gives
    // 1 because of the larger vertical distance.
    if (std::abs(delta.X) > 8 || (std::abs(delta.Y) > 16 && std::abs(delta.X) > 1))
        desiredX = Sign(delta.X);
    // The product is negative only for a reversal, which needs four calls in a row: going from 1
    // to -1, x stays 1 for three calls and flips on the fourth. Starting from 0 is immediate.
    if (desiredX * x < 0) {
        if (++turningFrames >= 4) {
            x = desiredX;
            turningFrames = 0;
        }
    } else {
        turningFrames = 0;
        x = desiredX;
    }

    bool verticalForced = false;
    if (human->isClimbing()) {
        // Between the ends of a ladder, sideways input is dropped and vertical movement is forced,
        // so the actor doesn't stall halfway. At an end it lets go once the goal is more than 8 to
        // the side.
        if (!human->isOnTopOfLadder() && !human->isAtBottomOfLadder()) {
            x = 0;
            verticalForced = true;
        } else if (std::abs(delta.X) > 8) {
            human->IsClimbing(false);
        }
    }

    // With delta.Y at -10 this gives -1 in mid-ladder but 0 elsewhere, since 10 is within the
    // limit of 16. A disallowed direction gives 0 in both cases.
    const float desiredY = verticalAllowed && (std::abs(delta.Y) > 16 || verticalForced) ? Sign(delta.Y) : 0.0f;
    if (desiredY != y) {
        if (human->canClimb())
            runningCooldown->Set();
        // As with turning, a new y takes effect on the fourth differing call in a row, which
        // filters out brief changes.
        if (++climbingFrames >= 4) {
            y = desiredY;
            climbingFrames = 0;
        }
    } else {
        climbingFrames = 0;
    }
    if (human->isClimbing())
        runningCooldown->Set();

    // Two limits keep running from flickering. With radius 40 it starts above 40 - 32 + 250 = 258,
    // and below 208 the cooldown is set again and ends it; in between, the current state holds
    // unless the cooldown is active.
    if (!isRunning && delta.Y < 16 && length > radius - 32 + 250)
        isRunning = canRun;
    if (length < radius - 32 + 200 || human->isClimbing())
        runningCooldown->Set();
    if (!runningCooldown->IsFinished())
        isRunning = false;

    isMoving = true;
    return false;
}

bool SequenceActorController::FollowFloat(float radius, Vector2 destination, float stopRadius)
{
    // A script can reach this; a missing set-up is its mistake, not a crash.
    if (!controller1 || !controller2)
        throw Engine::EngineException(std::string("The sequence actor controller's FollowFloat needs ") +
                                      (!controller1 ? "SetupController1" : "SetupController2") + " first.");
    Engine::GameObject* object = Owner();
    if (!object || !object->Is(Engine::Interface::FOLLOWABLE))
        return true;
    RequireInitialized("FollowFloat");
    const Vector2 position = object->get__Followable_ChamberPosition();
    const Vector2 velocity = object->get__Followable_Velocity();
    const Vector2 next = path->Update(position, destination, 8, 24);
    // A stopRadius of 0 means "use radius"; radius has no other part in this method.
    if (stopRadius == 0)
        stopRadius = radius;
    // The first call aims at the actor's own position, so the controllers start with no error
    // instead of a jump.
    if (!isTargetSet) {
        target = position;
        isTargetSet = true;
    } else {
        target = next;
    }

    Physics::RaycastResult hit;
    // Keeps the target away from walls at the sides, testing the right first and the left only if
    // the right is clear. A hit at X 100 on the right moves the target to 100 - wallClearance.
    if (Hits(*game, target, target + Vector2(wallClearance, 0), floaterWallMask, hit))
        target = hit.point - Vector2(wallClearance, 0);
    else if (Hits(*game, target, target - Vector2(wallClearance, 0), floaterWallMask, hit))
        target = hit.point + Vector2(wallClearance, 0);

    Vector2 error = target - position;
    const float length = error.Length();
    // Limits the error to length 3 but keeps its direction: (6, 8) has length 10 and becomes (1.8,
    // 2.4). Far goals therefore don't drive the controllers harder than near ones.
    if (length > 3)
        error *= 3 / length;
    isMoving = true;
    x = controller1->Update(error.X);
    y = controller2->Update(error.Y);
    // Being close isn't enough: speed must be under 0.5 and the control output under 1, so passing
    // through the goal doesn't count as arriving.
    return Vector2::DistanceSquared(position, destination) < stopRadius * stopRadius && velocity.LengthSquared() < 0.25f &&
           x * x + y * y < 1;
}

void SequenceActorController::Aim(Vector2 from, Vector2 to)
{
    // The aim is the plain difference, not a unit vector, so its length grows with the distance.
    aimX = to.X - from.X;
    aimY = to.Y - from.Y;
}

void SequenceActorController::Update()
{
    // The flag is set before the count drops, so utilityFrames of 2 gives true for two updates and
    // false on the third.
    utilityAction = utilityFrames > 0;
    if (utilityFrames > 0)
        --utilityFrames;
}

void SequenceActorController::DrawDebug(Graphics::PixelBatch& pixels) const
{
    if (path)
        path->DrawDebug(pixels);
}

void SequenceActorController::Reset()
{
    // Clears only the control values. The owner, path, timers, controllers and isTargetSet stay,
    // so following can go on without a new Initialize.
    x = y = aimX = aimY = 0;
    utilityFrames = 0;
    interaction = interactionSpecial = offensiveAction = utilityAction = false;
    isMoving = isRunning = isDroppingWeapon = false;
}

} // namespace Zividuz::Gameplay::Sequences
