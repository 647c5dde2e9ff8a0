// The human's per-step control (the current controller's intentions turned into walking,
// climbing, facing and weapon use), its turning, its senses and its interactions.
#include "gameplay/objects/humans/Human.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/ICollisionLayer.h"
#include "physics/AABBUtils.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BucketQueries.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

using F = HumanAnimationFlags;
using Physics::CollisionMask;

namespace {

// Zero and NaN both give 0, which Control reads as no wish to move or turn. 0.3 gives 1 and -7
// gives -1, so the size of the input is lost.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

bool Any(CollisionMask flags, CollisionMask mask) { return (flags & mask) != CollisionMask::NONE; }

// The box may reach past the level, so its bucket span is clamped to the layer's grid before it is
// used in a query.
Physics::BucketSpan SpanOf(const Physics::ICollisionLayer& layer, const Engine::AABB& box)
{
    const int32_t w = layer.BucketsW(), h = layer.BucketsH();
    return Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h);
}

} // namespace

// A running one-shot refuses a second one, so holding the utility button cannot restart the
// special animation while the flags still report ONE_SHOT.
bool Human::CanPerformSpecialActionNow() const
{
    return !isArmored && !climbing && (currentAnimationFlags & (F::ONE_SHOT | F::LYING)) == 0;
}

// Runs one step in a fixed order: the brain refreshes the intentions, then come walking, climbing,
// weapon use and last the facing. The weapon is therefore used with the facing of the previous
// step, and a human told to aim behind itself turns first and can fire in a later step. An AI and
// a player go through the same path and differ in how the aim is made and which weapon method
// runs.
void Human::Control()
{
    if (traceBody)
        traceBody(*this, "Control");
    if (screams)
        screams->Update(center->Position(), center->Velocity());
    Engine::Controller* controller = brain->Controller();
    brain->Update();
    // The rest reads the controller's intentions: without one there are none to read.
    if (!controller)
        return;
    // An impersonated human's aim is computed relative to its position; an AI's is already a
    // direction from the human, so nothing is subtracted.
    zeroedAim = IsImpersonated() ? brain->GetZeroedAim(_Followable_Position(0.0f)) : brain->GetZeroedAim(Vector2());
    const bool locked = (currentAnimationFlags & F::LOCK_MOVEMENT) != 0;

    // Both targets start at zero in each step, so a controller that stops moving lets the human
    // slow down without a separate stop command. The push below uses the smoothed current value,
    // not the target chosen here.
    walkingForce->target = 0.0f;
    runningLean->target = 0.0f;
    walkingX = walkingForce->current;
    runScaler = maxRunScaler;
    float climbSpeed = 0.0f;
    if (controller->isMoving) {
        if (controller->isRunning) {
            runScaler = maxRunScaler;
            // The lean depends on whether the human runs towards its aim. Running right (walkingX
            // 2) while aiming left (aim X -1) gives a product of -2 and a lean of -0.5; running
            // the way it aims gives 1.
            if (weapon && walkingX != 0.0f)
                runningLean->target = walkingX * zeroedAim.X < 0.0f ? -0.5f : 1.0f;
            // Sign drops the stick's magnitude, so x of 0.2 and x of 1 ask for the same speed.
            // Running scales walking by runScaler but climbing by a fixed 2.
            walkingForce->target = Sign(controller->x) * xMovement * runScaler;
            climbSpeed = Sign(controller->y) * yMovement * 2.0f;
        } else {
            walkingForce->target = Sign(controller->x) * xMovement;
            climbSpeed = Sign(controller->y) * yMovement;
        }
    }

    const bool grounded = get_IsGrounded();
    // Either end of a ladder counts as support besides the ground, so a human can step off
    // sideways there. A smoothed speed of 0.1 or less gives no push.
    if (!locked && std::fabs(walkingX) > 0.1f && (grounded || atBottomOfLadder || onTopOfLadder)) {
        Vector2 force = right * (0.1f * walkingX);
        // Without ground under the feet, at a ladder's end, only a quarter of the sideways push
        // remains.
        if (!grounded)
            force.X *= 0.25f;
        // The mass factor makes the acceleration equal for light and heavy bodies; without damping
        // the force is zero.
        body->AddForce(force * (isDamping ? center->mass : 0.0f));
    }

    if (!locked && canClimbHere && isPlatformerPhysics) {
        float positionGain = 1.0f, velocityGain = 1.0f;
        // Half the vertical range is needed to take hold of the ladder, so a slight tilt while
        // walking past does not start a climb. The raised gains pull the climber to the ladder's
        // middle faster and damp the sideways speed harder.
        if (std::fabs(controller->y) >= 0.5f) {
            IsClimbing(true);
            positionGain = 2.0f;
            velocityGain = 8.0f;
        }
        const Vector2 c = center->Position();
        float v = 0.0f;
        // A damped spring towards the ladder's centre line. At rest 10 units to its left, the pull
        // is 10 * 0.15 = 1.5, or 3 with the doubled position gain. The velocity term counters the
        // swing past the centre.
        if (climbing)
            v = (perfectLadderPosition - c.X) * 0.15f * positionGain - center->Velocity().X * 0.1f * velocityGain;
        // Y grows downwards, so a negative climbSpeed means up. At the top it is raised to at
        // least 0, which stops climbing beyond the ladder. The centring pull is dropped when the
        // human walks without climbing down, or it could not leave the ladder sideways.
        if (onTopOfLadder) {
            if (climbSpeed < runScaler * 0.1f && walkingX != 0.0f)
                v = 0.0f;
            climbSpeed = std::max(climbSpeed, 0.0f);
        }
        // Mirror of the top: walking without climbing up releases the pull, and once the feet
        // (centre plus half the height) are below the ladder's end, no downward speed is left to
        // press them into the floor.
        if (atBottomOfLadder) {
            if (climbSpeed > runScaler * -0.1f && walkingX != 0.0f)
                v = 0.0f;
            if (c.Y + body->Height() * 0.5f > perfectLadderElevation)
                climbSpeed = std::min(climbSpeed, 0.0f);
        }
        center->AddForce(Vector2(v, climbSpeed * 0.1f) * center->mass);
    }
    body->canExtendGroundedDetector = !climbing;

    isAlarmed = controller->isAlarmed;
    // An alarm breaks off whatever prop the human is busy with. The sound source is shared with
    // screams, so it is stopped only if it is playing the prop's sound; a scream already under way
    // goes on.
    if (isAlarmed && propAction != PropActionType::NONE) {
        propAction = PropActionType::NONE;
        if (screams && propAnimations && propAnimations->PropSound && screams->IsPlaying(propAnimations->PropSound))
            screams->Stop();
    }

    if (weapon) {
        if (IsImpersonated())
            UseWeapon(*controller);
        else
            UseWeaponAsAI();
    }

    if (controller->utilityAction && CanPerformSpecialActionNow() && specialAnimation)
        SwitchRootTo(*specialAnimation);

    // Unarmed, the human faces where it wants to walk; armed, where it aims. Scaling by 100 and
    // cutting to an integer ignores tiny walking targets: 0.005 becomes 0, while -0.5 becomes -50
    // and then -1. A result of 0 keeps the old facing.
    const int32_t s = isWeaponHidden ? static_cast<int32_t>(Sign(static_cast<float>(
                                           static_cast<int32_t>(walkingForce->target * 100.0f))))
                                     : static_cast<int32_t>(Sign(zeroedAim.X));
    if (!locked && s != 0 && (currentAnimationFlags & F::LOCK_FACING) == 0 && propAction == PropActionType::NONE)
        direction = s;
}

// Weapon use for a player. Shoot comes before the weapon's own Update in the step, and a dropped
// weapon is handled last, so a shot asked for in the same step still goes out.
void Human::UseWeapon(Engine::Controller& controller)
{
    if (!weapon)
        return;
    // A weapon that can process while concealed keeps working on a ladder or when hidden, but an
    // interaction stops every weapon. CleanUp runs just once per interruption as long as it ends
    // isProcessing.
    if (((climbing || isWeaponHidden) && !weapon->canProcessWhileConcealed) || isInteracting) {
        if (weapon->isProcessing)
            weapon->CleanUp();
        return;
    }
    const Vector2 eyes = center->Position() + eyesOffset;
    // The product is positive only when aim and facing point the same way, so aiming behind or
    // straight up or down does not fire.
    if (zeroedAim.X * static_cast<float>(direction) > 0.0f && controller.offensiveAction && weapon->HasAmmo(eyes) &&
        (currentAnimationFlags & F::WEAPON_VISIBLE) != 0 && weapon->CanShoot())
        weapon->Shoot(this, eyes, zeroedAim, true);
    weapon->Update();
    if (controller.isDroppingWeapon)
        DropWeapon();
}

// Weapon use for an AI. The wish to shoot and the permission to shoot are separate: the human
// states its wish in aiWantsToShoot, and the hook or the manager decides. The shot itself then
// depends on the permission, not on offensiveAction directly.
void Human::UseWeaponAsAI()
{
    if (!weapon || climbing || isInteracting || isWeaponHidden)
        return;
    const bool forward = zeroedAim.X * static_cast<float>(direction) > 0.0f;
    // Raised before the permission is asked for, and not lowered anywhere in this method.
    if (isPlatformerPhysics && aiController->isActive && aiController->offensiveAction && forward)
        aiWantsToShoot = true;
    // The manager's shooter selectors decide who may fire (a test may decide instead).
    const bool mayShoot = canShootHook ? canShootHook(*this) : parent && parent->CanHumanShoot(*this);
    if (mayShoot) {
        // DetectTurning starts weaponTurnCooldown when a shield bearer turns, so such a human
        // cannot fire in the moment after facing about.
        if (forward && (currentAnimationFlags & F::WEAPON_VISIBLE) != 0 && weapon->CanShoot() &&
            weaponTurnCooldown->IsFinished())
            weapon->Shoot(this, center->Position() + eyesOffset, zeroedAim, false);
    } else if (!isAlarmed) {
        // Without permission the weapon is uncocked, unless the human is alarmed and keeps it
        // ready.
        weapon->isCocked = false;
    }
    weapon->Update();
    if (aiController->isDroppingWeapon)
        DropWeapon();
}

// The weapon object stays attached and is merely marked hidden, so code that tests the weapon
// pointer still finds it; isWeaponHidden is what tells armed from unarmed.
void Human::DropWeapon()
{
    isWeaponHidden = true;
    if (weapon)
        weapon->CleanUp();
    // The comparison with the current root avoids restarting the unarmed animation when it is
    // already playing.
    if (animation && animationUnarmed && &animation->CurrentState() != animationUnarmed)
        SwitchRootTo(*animationUnarmed);
}

void Human::TurnTo(int32_t value)
{
    direction = value;
    DetectTurning();
}

// Compares the facing with oldDirection, which is left unchanged here, so a second call before
// oldDirection is updated sees the same turn again.
void Human::DetectTurning()
{
    if (traceBody)
        traceBody(*this, "DetectTurning");
    if (oldDirection == direction)
        return;
    // The cooldowns stand before the early returns below, so a shield bearer pays for a turn even
    // when no turning animation is played.
    if (shield->get_Active()) {
        shieldTurnCooldown->Set();
        weaponTurnCooldown->Set();
    }
    if (isInteracting || climbing || isLying)
        return;
    // An armed player turns without animation, and so does an armed AI whose weapon points
    // steeply, with a horizontal part of 0.4 or less.
    if (!isWeaponHidden && (IsImpersonated() || std::fabs(weaponAim.X) <= 0.4f))
        return;
    TriggerTurningAnimation();
    // The switch changed the playing node, so the flags are read again; otherwise the rest of the
    // step would work with those of the old node.
    currentAnimationFlags = animation->GetCombinedFlags();
}

void Human::TriggerTurningAnimation()
{
    Animation::AnimationNode* runningNode = isWeaponHidden ? turningBackRunningAnimation : turningBackRunningAnimationArmed;
    Animation::AnimationNode* walkingNode = isWeaponHidden ? turningBackAnimation : turningBackAnimationArmed;
    // A seated, standing-up or possessed human's root is a single node: there is no sub-tree to
    // turn in, so only the facing changes.
    auto* subTree = animation ? dynamic_cast<Animation::AnimationSystem*>(&animation->CurrentState()) : nullptr;
    if (!subTree)
        return;
    Animation::AnimationNode* node = IsRunning() && runningNode ? runningNode : walkingNode;
    if (!node)
        return;
    // A human that turns again in mid-turn goes on at the same fraction of the new animation:
    // halfway through, with a new duration of 0.4, it starts at 0.2. This must be read before
    // SwitchState replaces the current state.
    const double start =
        (currentAnimationFlags & F::TURNING_BACK) != 0 ? subTree->CurrentState().frameBasedPeriodTime * node->Duration() : 0.0;
    SwitchState(*subTree, *node);
    node->SetTime(start);
}

// The PANIC flag keeps repeated calls from restarting the loop.
void Human::BeScared()
{
    if ((currentAnimationFlags & F::PANIC) != 0 || scaredAnimations.empty() || !animation)
        return;
    // Only a sub-tree can switch to the scared loop.
    if (auto* subTree = dynamic_cast<Animation::AnimationSystem*>(&animation->CurrentState()))
        SwitchState(*subTree, *scaredAnimations.front());
}

// The cast fails for a player's controller, so a human under impersonation is not confused.
void Human::Confuse()
{
    if (traceBody)
        traceBody(*this, "Confuse");
    if (auto* mind = dynamic_cast<AI::HumanController*>(brain->Controller()))
        mind->Confuse();
}

void Human::Scream() { PlayScream(screamSound); }

void Human::PanicBreathing() { PlayScream(game->Random().Sample() > 0.5 ? terrifiedSound : hystericalSound); }

// Rate limit for screams and panic breathing together. The timer is restarted even when there was
// no sound to play, so a silent attempt also blocks the next ones until it runs out.
void Human::PlayScream(Sounds::SoundDescription* sound)
{
    if (!screamTimer->IsFinished() || IsImpersonated())
        return;
    if (sound && screams)
        screams->PlaySoundAI(sound, center->Position(), center->Velocity(), 0.7f, Sounds::AISoundType::HUMAN_SCREAM);
    screamTimer->Set();
}

// Sounds reach the AI only while it is the current controller; during impersonation they are
// dropped.
void Human::_Hearing_HearSound(Vector2 position, float attenuation, Sounds::AISoundType type)
{
    if (brain && aiController && brain->Controller() == aiController.get())
        aiController->HearSound(position, attenuation, type);
}

// Senses

void Human::UpdateAISensors()
{
    if (!isLying) {
        Physics::PhysicsSystem& physics = game->PhysicsWorld();
        tmpBodies->clear();
        if (const Physics::ICollisionLayer* layer = physics.ActiveLayer())
            physics.QueryBucketUnique(SpanOf(*layer, detectAABB),
                                      CollisionMask::CHARACTER | CollisionMask::STATIC_OBSTACLE |
                                          CollisionMask::AI_INTERACTIVE,
                                      *tmpBodies);
        const Vector2 ownCentre((aabb.minX + aabb.maxX) * 0.5f, (aabb.minY + aabb.maxY) * 0.5f);
        const float ownDx = center->Position().X - center->OldPosition().X;
        bool interacted = false;
        // The loop walks tmpBodies directly, so nothing called from it may refill that list.
        for (Physics::Body* other : *tmpBodies) {
            if (other == body.get())
                continue;
            const Engine::AABB& box = other->AABB();
            if (Any(other->collisionFlags, CollisionMask::CHARACTER | CollisionMask::STATIC_OBSTACLE) &&
                box.Overlaps(aabb)) {
                auto* single = dynamic_cast<Physics::Bodies::SinglePointBody*>(other);
                // Single-point bodies with a sponge of 0.05 or more are not treated as obstacles.
                if (!(single && single->sponge >= 0.05f)) {
                    auto* otherHuman = dynamic_cast<Human*>(other->userData);
                    // A human may own several bodies; only its main body stands for it, and others
                    // are handled as plain boxes.
                    if (otherHuman && &otherHuman->get_Body() != other)
                        otherHuman = nullptr;
                    const Engine::AABB& otherAabb = otherHuman ? otherHuman->aabb : box;
                    const Vector2 otherCentre((otherAabb.minX + otherAabb.maxX) * 0.5f,
                                              (otherAabb.minY + otherAabb.maxY) * 0.5f);
                    if (climbing && otherHuman && otherHuman->climbing) {
                        // The climber with the larger Y is the lower one. At equal height the
                        // smaller poolIndex is taken as the lower, so the two humans, each running
                        // this test, get opposite roles.
                        if (ownCentre.Y > otherCentre.Y ||
                            (ownCentre.Y == otherCentre.Y && poolIndex < otherHuman->poolIndex))
                            belowHuman = true;
                        else
                            aboveHuman = true;
                    }
                    const float otherDx = other->center->Position().X - other->center->OldPosition().X;
                    // Bodies moving against each other are let through: 0.5 and -0.5 give -0.25
                    // and raise no wall, while a standing one gives 0 and does. Humans block each
                    // other only when both are unarmed.
                    if (ownDx * otherDx >= -0.01f &&
                        (!otherHuman || (isWeaponHidden && otherHuman->isWeaponHidden))) {
                        if (ownCentre.X > otherCentre.X)
                            isNearWallOnLeft = true;
                        else if (ownCentre.X < otherCentre.X)
                            isNearWallOnRight = true;
                    }
                    // An unarmed human standing exactly inside an armed one with nearly the same
                    // velocity gets no side from the test above. The pool index picks one, so that
                    // it has a direction to move away from.
                    if (otherHuman && ownCentre.X == otherCentre.X &&
                        (center->Velocity() - other->center->Velocity()).Length() < 0.1f &&
                        !otherHuman->isWeaponHidden && isWeaponHidden) {
                        if (poolIndex < otherHuman->poolIndex)
                            isNearWallOnLeft = true;
                        else
                            isNearWallOnRight = true;
                    }
                }
            }
            // One successful interaction per step is enough; the loop goes on to complete the wall
            // flags.
            if (!interacted)
                interacted = InteractWithObjects(*other, box);
        }
    }
    tmpBodies->clear();
    Physics::PhysicsSystem& physics = game->PhysicsWorld();
    const Vector2 c = center->Position();
    const CollisionMask floor = CollisionMask::LEVEL_ALL | CollisionMask::STATIC_OBSTACLE;
    // A ray 16 units to the side runs 40 units down from the centre's height; no floor on it means
    // an edge. Next to a wall the flag keeps its former value.
    if (!isNearWallOnRight)
        isOnRightEdge = !physics.RaycastHits(Engine::Segment(c + Vector2(16, 0), c + Vector2(16, 40)), floor);
    if (!isNearWallOnLeft)
        isOnLeftEdge = !physics.RaycastHits(Engine::Segment(c + Vector2(-16, 0), c + Vector2(-16, 40)), floor);
}

// Returns true when the object has claimed this step, which stops callers from trying further
// ones. The prompt is reported before the button is checked, so a player sees it without pressing
// anything.
bool Human::InteractWithObjects(Physics::Body& other, const Engine::AABB& box)
{
    if (!Any(other.collisionFlags, CollisionMask::INTERACTIVE | CollisionMask::AI_INTERACTIVE) ||
        !box.Overlaps(detectAABB))
        return false;
    Engine::GameObject* owner = other.userData;
    if (auto* door = dynamic_cast<PlainDoor*>(owner)) {
        if (door->get_CanInteract() && !climbing && (currentAnimationFlags & F::SPECIAL_ACTION) == 0) {
            brain->RecognizeInteraction(door->isOpened ? PlayerLocalization::INTERACTION_CLOSE()
                                                       : PlayerLocalization::INTERACTION_OPEN());
            Engine::Controller* controller = brain->Controller();
            if (!controller || !controller->interaction)
                return false;
            // An AI must also pass its own memory of doors, or it would open and close the same
            // one over and over. A player may toggle it at will.
            const bool ai = controller == aiController.get();
            if (ai && !aiController->CanInteractWithDoor(*door))
                return false;
            if (!InteractWithDoor(door))
                return false;
            if (ai)
                aiController->RememberInteractionWithDoor(*door);
            return true;
        }
        return false;
    }
    // These objects answer only to a player. Unlike a door, one of them claims the step by showing
    // its prompt, even if the button is not pressed.
    if (owner && IsImpersonated() && owner->Is(Engine::Interface::IMPERSONATION_INTERACTIVE) &&
        owner->get__ImpersonationInteractive_CanDisplayPrompt() && (currentAnimationFlags & F::SPECIAL_ACTION) == 0) {
        brain->RecognizeInteraction(owner->get__ImpersonationInteractive_InteractionToken());
        owner->_ImpersonationInteractive_OnRecognizeInteraction();
        Engine::Controller* controller = brain->Controller();
        if (controller && controller->interaction) {
            const Vector2 bodyCentre = other.center->Position();
            PlayInteraction(static_cast<int32_t>(owner->get__ImpersonationInteractive_Animation()), bodyCentre.X - get_Position().X);
            owner->_ImpersonationInteractive_OnImpersonationInteraction(this, center->Position() - bodyCentre);
        }
        return true;
    }
    return false;
}

// The door moves even when a one-shot or lying pose forbids the animation. Climbers are refused.
bool Human::InteractWithDoor(PlainDoor* door)
{
    if (!door || climbing)
        return false;
    // Measured before the door is opened or closed, so its movement cannot influence the facing
    // chosen at the end.
    const int32_t side = static_cast<int32_t>(Sign(door->GetSideDistance(center->Position().X)));
    const Engine::Controller* controller = brain->Controller();
    const float alarmed = controller && controller->isAlarmed ? 1.0f : 0.0f;
    if (door->isOpened)
        door->Close(this, alarmed, false);
    else
        door->Open(this, alarmed);
    lastInteraction = get_Position();
    if ((currentAnimationFlags & (F::ONE_SHOT | F::LYING)) == 0 && interactionState[0])
        SwitchRootTo(*interactionState[0]);
    direction = side;
    return true;
}

void Human::PlayInteraction(int32_t index, float dx)
{
    lastInteraction = get_Position();
    // Indices 0 to 4 select an interactionState entry; 5 or a negative index plays nothing but
    // still turns the human towards the object.
    constexpr int32_t noAnimation = 5;
    if ((currentAnimationFlags & (F::ONE_SHOT | F::LYING)) == 0 && index >= 0 && index < noAnimation &&
        interactionState[static_cast<std::size_t>(index)])
        SwitchRootTo(*interactionState[static_cast<std::size_t>(index)]);
    direction = static_cast<int32_t>(Sign(dx));
}

// A smaller scan than UpdateAISensors: it looks for usable objects alone and stops at the first
// that claims the step, leaving wall and edge flags untouched.
void Human::RecognizeObjectsDuringImpersonation()
{
    if (traceBody)
        traceBody(*this, "RecognizeObjectsDuringImpersonation");
    Physics::PhysicsSystem& physics = game->PhysicsWorld();
    tmpBodies->clear();
    if (const Physics::ICollisionLayer* layer = physics.ActiveLayer())
        physics.QueryBucketUnique(SpanOf(*layer, detectAABB), CollisionMask::INTERACTIVE | CollisionMask::AI_INTERACTIVE,
                                  *tmpBodies);
    for (Physics::Body* other : *tmpBodies)
        if (InteractWithObjects(*other, other->AABB()))
            break;
    tmpBodies->clear();
}

void Human::MountNearbyVehicle()
{
    if (vehicle || health <= 0)
        return;
    // The vehicles come with their own work; no body of theirs is in a level yet.
}

} // namespace Zividuz::Gameplay::Objects
