// The creature's steering: its two aims, the root node, the drive toward the target and the
// special actions its controller asks for.
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "engine/math/Vector2Extensions.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {
// Turning is capped per node: the clamp is reached when the sideways change of the aim exceeds
// maxRotation / rotationFactor, about 0.083, and the strongest push is then rotationArm *
// maxRotation = 0.2.
constexpr float rotationFactor = 0.15f;
constexpr float maxRotation = 0.0125f;
constexpr float rotationArm = 16.0f;
constexpr float attachedReach = 150.0f;
constexpr float chamberExitDistance = 2000.0f;
constexpr float chamberClipMargin = 4.0f;
constexpr const char* unspecifiedInteraction = "interaction_unspecified";
constexpr const char* depositInteraction = "interaction_deposit_biomass";
} // namespace

// Ages the samples without taking a new one, so position minus oldPosition becomes zero. It also
// lowers nearChamber, which UpdateAim only ever raises; without this call between two updates an
// old chamber side would go on counting.
void Zividuz::ControllerAim::Update()
{
    oldPosition = position;
    oldWorldPosition = worldPosition;
    nearChamber = false;
    chamberNormal = {};
}

// Turns a stick value into a world point and a relative aim; full deflection equals half the
// screen height. With h = 540, relativePosition (100, 0), the camera at (0, 0) and stick (0.5, 0),
// attached mode gives world (370, 0) and aim (0.5, 0). Free mode gives world (270, 0) and aim 170
// / 540, about 0.31.
void Zividuz::ControllerAim::UpdateAim(Vector2 relativePosition, float x, float y, bool isAttached)
{
    oldPosition = position;
    oldWorldPosition = worldPosition;
    const float h = static_cast<float>(system->PixelHeight() / 2);
    if (isAttached) {
        worldPosition = relativePosition + Vector2(x, y) * h;
        position = Vector2(x, y);
    } else {
        worldPosition = system->CameraCenter() + Vector2(x, y) * h;
        position = h > 0 ? Engine::Vector2Extensions::Clamp((worldPosition - relativePosition) / h, 1.0f) : Vector2();
    }
    if (system->HasCurrentChamber()) {
        // The clip comes after position is computed, so it moves only the world point and leaves
        // the strength of the aim alone. The side test below needs the clipped point.
        worldPosition = system->ChamberBounds().ClipVector(worldPosition, chamberClipMargin);
        Vector2 normal;
        if (!system->IsInsideForegroundCollision(worldPosition) && system->IsNearChamberSide(worldPosition, normal)) {
            nearChamber = true;
            chamberNormal = normal;
        }
    }
}

// Old and current values are made equal so that no movement is left over from the other body. The
// chamber flag and normal are not copied.
void Zividuz::ControllerAim::SetAim(const ControllerAim& other)
{
    position = oldPosition = other.position;
    worldPosition = oldWorldPosition = other.worldPosition;
}

void Zividuz::SetAim(const Zividuz& previous)
{
    aim->SetAim(*previous.aim);
    grabAim->SetAim(*previous.grabAim);
}

// Reach shrinks as the body grows: up to 14 nodes it stays at 1, 15 nodes give about 0.95 and 28
// about 0.51. An empty body also gets 1, which avoids a division by zero.
float Zividuz::TentacleRange(int nodeCount)
{
    return nodeCount > 0 ? std::min(1.0f, 1.0f / (0.07f * static_cast<float>(nodeCount))) : 1.0f;
}

void Zividuz::Control()
{
    Note("Control");
    const float tentacleRange = TentacleRange(NodeCount());
    const bool canUseNormalMovement = classSkills->CanUseNormalMovement();
    // Read before the skills run, so a squeeze that one of them starts is seen by the steering on
    // the next call.
    const bool squeezingNow = squeezing->current != 0 || squeezing->target != 0;

    Note("grab.UpdateBowels");
    classSkills->UpdateBowelAttachments();
    // Cleared up front so that the early exits below leave it false; only a live, freely
    // controlled body sets it again.
    isSneaking = false;
    isImpersonating = manager->IsImpersonationRunning() && manager->IsPlayer(this);

    if (isImpersonating || isInJar != 0 || isElectrocutedByGrid > 0) {
        Note("impersonation.UpdateDuringImpersonation");
        if (ImpersonationSkill* skill = classSkills->GetImpersonationSkill())
            skill->UpdateDuringImpersonation();
        WalkRoot(tentacleRange, canUseNormalMovement);
        if (isInJar != 0 && controller) {
            Note("JarEscape");
            // The state before the controller update is kept to find the moment the stick starts
            // moving. Holding it in one direction therefore counts as a single push against the
            // jar.
            const bool wasMoving = controller->isMoving;
            controller->Update();
            if (!wasMoving && controller->isMoving) {
                if (BreakJar()) {
                    Unsqueeze(squeezingTargetPosition, 1.4f);
                    isInJar = 0;
                } else if (isInJar > 1) {
                    // Failed pushes count down to 1 and stop there: 3, 2, 1, 1. Only a successful
                    // BreakJar sets the value to 0 and ends this branch.
                    --isInJar;
                }
            }
        }
        return;
    }

    MonsterClassSkills::SkillProfile* profile = classSkills->CurrentSkillProfile();
    // A dead body still reads its controller and updates its profile, so that the player can
    // switch to another monster. Without a controller only the root walk remains.
    if (!controller || isDead) {
        WalkRoot(tentacleRange, canUseNormalMovement);
        if (controller) {
            controller->Update();
            if (controller->isSwitching)
                manager->ChooseNextPlayer(this, controller->utilityAction ? -1 : 1);
            if (profile) {
                Note("profile.Update");
                profile->Update(controller);
            }
        }
        return;
    }

    controller->Update();
    isSneaking = invisibility->target == 1;
    // A body that is empty has no root to steer; it goes back to the pool this step.
    if (allNodes.empty())
        return;

    ControlSteering(tentacleRange, canUseNormalMovement, squeezingNow);

    if (!isDead && splitCooldown->IsFinished() && controller->splitAction) {
        Note("grab.DisableEating");
        if (GrabSkill* grab = classSkills->GetGrabSkill())
            grab->DisableEating();
    }

    // More than half of the nodes must be counted; the division drops the remainder, so 9 nodes
    // need a count of 5. The hint is renewed on each call while this holds, whether or not the
    // button is pressed.
    if (hotSpringCounter > NodeCount() / 2 && splitCooldown->IsFinished()) {
        hintTimeout->Set();
        hintToken = depositInteraction;
        hintInteractor = nullptr;
        if (controller->interactionSpecial) {
            // Set before the deposit because the outer test needs this cooldown finished; a held
            // button then cannot deposit again on the next step.
            splitCooldown->Set();
            Note("DepositBiomass");
            CocoonManager* cocoons = world->Cocoons();
            Cocoon* cocoon = cocoons ? &cocoons->Create(currentPosition) : nullptr;
            const MonsterClass cls = classSkills->CurrentClass();
            // Stepping down subtracts one from the class value, so the flavourless classes must
            // stay numbered in order of size. The profile is switched only when the size change
            // reports a nonzero result.
            if (FlavorBits(cls) == MonsterClass::NONE && ToInt(cls) > ToInt(MonsterClass::INFILTRATOR)) {
                if (ChangeSizeToClass(MonsterClass(ToInt(cls) - 1), MonsterNodeResource::NONE, 0,
                                      MonsterSizeChange::MAINTAIN_HEALTH) != 0) {
                    classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE);
                    splitCooldown->Set();
                }
            } else if (cls == MonsterClass::INFILTRATOR && cocoon) {
                // INFILTRATOR has no lower step here, so the whole body squeezes into the new
                // cocoon instead. This needs a cocoon, which is null when the world has no cocoon
                // manager.
                SqueezeTo(currentPosition, -1.0f, 1.4f, true);
                cocoon->Impersonate();
            }
        }
    }

    if (controller->isSwitching)
        manager->ChooseNextPlayer(this, controller->isSneaking ? -1 : 1);
}

// The caller must have updated a non-null controller. The order matters: aims first, then the
// skills that read them, then rotation, root choice, wall test and finally the drive.
void Zividuz::ControlSteering(float tentacleRange, bool canUseNormalMovement, bool squeezingNow)
{
    MonsterClassSkills::SkillProfile* profile = classSkills->CurrentSkillProfile();
    // The grab skill's eating node is the origin once the grab exists.
    Vector2 origin;
    if (!TryGetAimingPosition(origin))
        origin = tmpRoot ? tmpRoot->center->Position() : currentPosition;
    grabAim->UpdateAim(origin, controller->aimX, controller->aimY,
                       controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM));
    aim->UpdateAim(origin, controller->x, controller->y,
                   controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_MOVEMENT));

    // The skills read their buttons (the grab its aim, copied from grabAim) here.
    if (!squeezingNow && profile) {
        Note("profile.Update");
        profile->Update(controller);
    }

    float strength = controller->isMoving && !squeezingNow ? aim->position.Length() : 0.0f;

    if (controller->isRotating) {
        const Vector2 p = aim->position, d = p - aim->oldPosition;
        // The cross product divided by the length is the part of the stick change that lies
        // sideways to the aim. From (0.5, 0) to (0.5, 0.05) c is 0.025 and the length about
        // 0.5025, so w is about 0.0075.
        const float c = p.X * d.Y - p.Y * d.X;
        const float length = p.Length();
        if (length > 0) {
            const float w = std::clamp(c * rotationFactor / length, -maxRotation, maxRotation);
            for (MonsterNode* node : allNodes) {
                // The push is at right angles to the line from the body's position. It grows with
                // distance up to rotationArm and stays level beyond; a node exactly at the
                // position has no direction and is skipped.
                const Vector2 offset = node->center->Position() - currentPosition;
                const float l = offset.Length();
                if (l > 0)
                    node->AddForce(Vector2(-offset.Y, offset.X) / l * std::min(rotationArm, l) * w);
            }
        }
    }

    Vector2 rootPosition = tmpRoot ? tmpRoot->center->Position() : aim->worldPosition;
    Vector2 target = controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM)
                         ? rootPosition + aim->position * attachedReach
                         : aim->worldPosition;
    // The target is captured by reference, so the later call for a chamber exit picks a root for
    // the changed target. The timer restarts only when the root really changes, which limits how
    // often it can jump.
    const auto chooseRoot = [&] {
        MonsterNode* old = tmpRoot;
        tmpRoot = GetMovementNode(target, true);
        if (tmpRoot != old)
            rootChange->Set();
    };
    if (!tmpRoot || rootChange->IsFinished())
        chooseRoot();
    if (tmpRoot)
        rootPosition = tmpRoot->center->Position();

    Physics::RaycastResult hit;
    const bool blocked =
        world->PhysicsWorld().Raycast(Engine::Segment(rootPosition, target), CollisionMask::LEVEL_SOLID, hit);
    // The target is moved off the wall by the hit normal, so the body is not driven toward a point
    // behind solid level.
    if (blocked)
        target = hit.point + hit.normal;
    // Near an open chamber side the clipped aim would hold the body inside, so the target is put
    // far out along the normal. A moving stick then chooses a root at once, without waiting for
    // rootChange, and drives at full strength.
    if (world->HasCurrentChamber() && !blocked && aim->nearChamber) {
        target = rootPosition + aim->chamberNormal * chamberExitDistance;
        if (controller->isMoving) {
            chooseRoot();
            strength = 1;
        }
    }

    if (canUseNormalMovement && strength > 0) {
        const int n = NodeCount();
        // One or two nodes get less drive but never under half: at strength 1, one node gets about
        // 0.67 and two about 0.83.
        if (n < 3)
            strength = (strength - strength / 2) * (static_cast<float>(n) / 3.0f) + strength / 2;
        if (isSneaking)
            strength *= 0.5f;
        PropelRoot(target, strength, tentacleRange);
        // The volume starts from zero at the threshold: full strength gives 0.54, and a sneaking
        // body, already halved, at most 0.24.
        if (strength > 0.1f && swimmingNodes > 0 && swimCooldown->IsFinished()) {
            world->PlayOneShot(currentPosition, (strength - 0.1f) * 0.6f, swimSound);
            swimCooldown->Set();
        }
    } else {
        WalkRoot(tentacleRange, canUseNormalMovement);
    }
}

void Zividuz::PropelRoot(Vector2 target, float strength, float tentacleRange)
{
    if (parts)
        parts->Propelled(target, strength, tentacleRange);
    if (tmpRoot)
        tmpRoot->ReachPropelling(*tmpRoot, target, strength, tentacleRange, true, isTouchingWalls, 0, -1);
}

void Zividuz::WalkRoot(float tentacleRange, bool canUseNormalMovement)
{
    if (tmpRoot) {
        Note("tmpRoot.Update");
        tmpRoot->Update(tentacleRange, canUseNormalMovement);
    }
}

// One pass keeps the nearest node, the nearest with a clear line and the nearest blocked one, by
// squared distance. An empty body yields null, so callers must allow for having no root.
MonsterNode* Zividuz::GetMovementNode(Vector2 aimPos, bool preferDirect)
{
    MonsterNode* closest = nullptr;
    MonsterNode* preferred = nullptr;
    MonsterNode* closestBlocked = nullptr;
    float closestDistance = std::numeric_limits<float>::infinity();
    float preferredDistance = closestDistance, blockedDistance = closestDistance;
    for (MonsterNode* node : allNodes) {
        bool blocked = false;
        const float d = node->GetSqrDistanceFromPos(aimPos, preferDirect, blocked);
        if (d < closestDistance) {
            closestDistance = d;
            closest = node;
        }
        if (!blocked && d < preferredDistance) {
            preferredDistance = d;
            preferred = node;
        }
        if (blocked && d < blockedDistance) {
            blockedDistance = d;
            closestBlocked = node;
        }
    }
    // When all nodes are blocked, the nearest blocked node is also the nearest overall, so the
    // equality test below returns it without another raycast.
    if (!preferred)
        preferred = closestBlocked;
    if (!preferDirect)
        return closest;
    if (!closest || !preferred || closest == preferred)
        return preferred ? preferred : closest;
    Physics::RaycastResult hit;
    const bool hits = world->PhysicsWorld().Raycast(
        Engine::Segment(closest->center->Position(), preferred->center->Position()), CollisionMask::LEVEL_SOLID, hit);
    // A wall between the two candidates means the nearest node is cut off from the one that can
    // see the target, so the clear one wins. Otherwise the nearest is used even if its own line is
    // blocked.
    return hits ? preferred : closest;
}

// Unlike GetMovementNode, a clear node here beats a nearer blocked one without a further raycast;
// a blocked node is returned only when no clear one exists.
MonsterNode* Zividuz::GetGrabbingNode(Vector2 aimPos, bool performRaycast)
{
    MonsterNode* preferred = nullptr;
    MonsterNode* closestBlocked = nullptr;
    float preferredDistance = std::numeric_limits<float>::infinity(), blockedDistance = preferredDistance;
    for (MonsterNode* node : allNodes) {
        bool blocked = false;
        const float d = node->GetSqrDistanceFromPos(aimPos, performRaycast, blocked);
        if (!blocked && d < preferredDistance) {
            preferredDistance = d;
            preferred = node;
        }
        if (blocked && d < blockedDistance) {
            blockedDistance = d;
            closestBlocked = node;
        }
    }
    return preferred ? preferred : closestBlocked;
}

// Takes a random node, for when there is no aim to judge by, as after SplitByDamage loses the
// root. An empty body gets a null root.
void Zividuz::ChangeTmpRoot()
{
    MonsterNode* old = tmpRoot;
    tmpRoot = allNodes.empty() ? nullptr : allNodes[static_cast<size_t>(world->Random().Next(0, NodeCount()))];
    if (tmpRoot != old)
        rootChange->Set();
}

void Zividuz::ChangeTmpRoot(Vector2 aimPos)
{
    MonsterNode* old = tmpRoot;
    tmpRoot = GetMovementNode(aimPos, true);
    if (tmpRoot != old)
        rootChange->Set();
}

// A call has side effects even when it returns false: the old interactor is dropped and, unless
// the early exit is taken, the hint is renewed. True needs the special button and a body that is
// not squeezed.
bool Zividuz::WantsToPerformExternalInteraction(const char* token, Engine::GameObject* interactor)
{
    hintInteractor = nullptr;
    if (!token || !*token)
        token = unspecifiedInteraction;
    if (manager->IsImpersonationRunning() || !controller)
        return false;
    hintTimeout->Set();
    hintToken = token;
    if (interactor && interactor->Is(Engine::Interface::CUSTOM_INTERACTION_UI))
        hintInteractor = interactor;
    return squeezing->current == 0 && controller->interactionSpecial;
}

Framework::Vector2 Zividuz::GetPropelDirection() const
{
    return controller && controller->isMoving ? Vector2(controller->x, controller->y) : Vector2();
}

float Zividuz::HurtCooldownProgress() const { return hurtCooldown->Progress(); }

} // namespace Zividuz::Gameplay::Objects
