// The human's walking body, its switch to and from the ragdoll, ladders, vehicles, the body's
// positions and the post-physics step.
#include "gameplay/objects/humans/Human.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/PlatformerBody.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "sound/SoundSource.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

using Flags = HumanAnimationFlags;
using Physics::CollisionMask;

namespace {

// The corpse's parts lie this far below the walking body's centre when it stands up.
constexpr float standUpLift = 6.5f;
// A walking body or corpse this deep in water cannot stand.
constexpr float deepWater = 16.0f;
// Counts consecutive steps with the ragdoll's middle in fluid of any depth; one step out of it
// starts the count again.
constexpr int32_t drowningSteps = 120;

} // namespace

// Positions

Physics::Body& Human::CorpseMiddleBody() const
{
    // Falls back to the walking body while there is no corpse or the corpse has no middle part, so
    // callers get a valid reference either way.
    if (corpse)
        if (Physics::Body* middle = corpse->BodyMiddle())
            return *middle;
    return *body;
}

Framework::Vector2 Human::CorpseMiddlePosition() const
{
    if (corpse)
        if (Physics::Body* middle = corpse->BodyMiddle())
            return middle->center->Position();
    // Standing up from here puts the walking body back where it left the world.
    return center->Position() + Vector2(0.0f, body->Height() * 0.5f - standUpLift);
}

// Uses the physics position of the current step. The two lying offsets move the eyes down to the
// lying sprite, including its shift inside a low tunnel.
Framework::Vector2 Human::get_EyesPosition() const
{
    Vector2 eyes = center->Position() + eyesOffset;
    if (isLying)
        eyes = eyes + tunnelOffset + lyingArmedOffset;
    return eyes;
}

// Must stay in line with get_EyesPosition; it differs only in taking the interpolated centre, for
// display.
Framework::Vector2 Human::get_DisplayEyesPosition() const
{
    Vector2 eyes = center->Interpolate(1.0f) + eyesOffset;
    if (isLying)
        eyes = eyes + tunnelOffset + lyingArmedOffset;
    return eyes;
}

Framework::Vector2 Human::get_AntennaPosition() const
{
    // As a ragdoll the walking body no longer follows the human, so the antenna hangs on the
    // corpse. Otherwise the pivot is mirrored by the facing: an X of 3 becomes -3 when facing
    // left.
    if (!isPlatformerPhysics)
        return CorpseMiddlePosition();
    return center->Position() + legsOffset +
           Vector2(legsAnimationPivot.X * static_cast<float>(direction), legsAnimationPivot.Y);
}

Physics::Body* Human::GetTargetBody()
{
    // The ragdoll is tested before the vehicle. The returned pointer is borrowed and can change
    // with the next switch between body and ragdoll.
    if (!isPlatformerPhysics)
        return &CorpseMiddleBody();
    if (vehicle)
        return game->SeatOf(vehicle).mainBody;
    return body.get();
}

void Human::AddForce(Vector2 force) { center->AddForce(force); }

// The switch between the walking body and the ragdoll

namespace {

float GetUpPeriod(const Human& human)
{
    // Impersonation is tested first, so an impersonated armoured human waits 1.0 and not 0.5.
    if (human.IsImpersonated())
        return 1.0f;
    return human.get_IsArmored() ? 0.5f : 2.0f;
}

} // namespace

// Going down retires the walking body and revives the corpse at the feet. Going up moves the body
// to the corpse, checks for room and starts the getting-up animation. A request to stand can be
// refused, so callers must read isPlatformerPhysics again afterwards.
void Human::set_IsPlatformerPhysics(bool value)
{
    if (isPlatformerPhysics == value)
        return;
    // Written before the work below because HasRoomToStand sets it back to false when the human
    // does not fit.
    isPlatformerPhysics = value;
    if (!value) {
        if (propAction != PropActionType::NONE && screams && screams->IsPlaying())
            screams->Stop();
        body->RemoveReferences();
        if (shield->get_Active())
            shield->set_Active(false);
        wasCorpseEverSpawned = true;
        corpse->Revive(center->Position() + feetOffset);
        getUpTimer->Set(GetUpPeriod(*this));
        return;
    }
    const bool ragdollUsed = wasCorpseEverSpawned;
    if (ragdollUsed) {
        // Inverts the fallback offset of CorpseMiddlePosition. With a height of 40 the body's
        // centre goes 20 - 6.5 = 13.5 above the corpse's middle, Y growing downwards.
        const Vector2 standAt = CorpseMiddlePosition() - Vector2(0.0f, body->Height() * 0.5f - standUpLift);
        body->SetIsDynamic(true);
        body->SetFluidSubmergence(Physics::FluidSubmergence());
        body->Activate();
        // Force and velocity left from the moment of the fall would otherwise throw the body away
        // from its new place.
        center->SetForce(Vector2());
        center->SetVelocity(Vector2());
        center->TeleportTo(standAt);
        body->UpdateAABB();
        Confuse();
    }
    // The check casts from the body's centre, so it must follow the teleport. On refusal the
    // corpse is kept and goes on as the ragdoll.
    if (!HasRoomToStand())
        return;
    if (ragdollUsed || !canGetUp) {
        gettingUp->CleanUp();
        SwitchRootTo(*gettingUp);
        // Read by the lying animation's exit condition: an armoured human may rise at once, an
        // impersonated one after one cycle, others after a random number.
        gettingUpCycles = IsImpersonated() ? 1 : isArmored ? 0 : game->Random().Next(5, 8);
        // The facing from the corpse's parts comes with them.
        corpse->Destroy();
    }
    if (hasAntenna)
        antenna->SetPosition(get_AntennaPosition());
}

// Returns whether the switch to the walking body may go ahead, and sets canGetUp and tunnelOffset
// along the way. True with canGetUp false means the human takes his walking body back but stays
// lying.
bool Human::HasRoomToStand()
{
    // CorpseMiddleBody may answer with the walking body, so the second test makes sure that the
    // depth belongs to a real corpse part.
    if (CorpseMiddleBody().GetFluidSubmergence().depth >= deepWater && corpse->BodyMiddle()) {
        canGetUp = false;
        tunnelOffset = Vector2();
        return true;
    }
    const Vector2 feet = center->Position() + feetOffset;
    Physics::PhysicsSystem& physics = game->PhysicsWorld();
    Physics::RaycastResult ceiling, floor;
    // Looks up 48 units from the feet for a ceiling, then down 40 from that ceiling for the floor.
    // A miss on either ray means enough height, and the human may stand freely.
    if (!physics.Raycast(Engine::Segment(feet, feet - Vector2(0.0f, 48.0f)), CollisionMask::LEVEL_ALL, ceiling) ||
        !physics.Raycast(Engine::Segment(ceiling.point, ceiling.point + Vector2(0.0f, 40.0f)), CollisionMask::LEVEL_ALL,
                         floor)) {
        canGetUp = true;
        tunnelOffset = Vector2();
        return true;
    }
    const float gap = std::sqrt(floor.sqrDistance);
    bool room = gap >= 20.0f;
    if (room) {
        // A gap of 30 shifts the sprite by -5 and leaves him lying; a gap of 40 shifts it by 0 and
        // lets him stand. Between 20 and 40 the switch needs a skin with the sitting animation.
        tunnelOffset = Vector2(0.0f, std::min((gap - 40.0f) * 0.5f, 0.0f));
        canGetUp = tunnelOffset.Y == 0.0f;
        room = canGetUp || spriteSkin->isSittingAnimated;
    }
    if (room)
        return true;
    // Reverts the flag directly, because going through the setter would revive a corpse that is
    // still in use.
    isPlatformerPhysics = false;
    body->RemoveReferences();
    // Not again before the next period: a lying human in a low gap would retry every step.
    getUpTimer->Set(GetUpPeriod(*this));
    return false;
}

void Human::SetEnabled(bool value)
{
    isEnabled = value;
    if (!value) {
        body->RemoveReferences();
        return;
    }
    // A ragdoll goes through the setter, which activates the body itself and may still refuse for
    // lack of room.
    if (!isPlatformerPhysics) {
        set_IsPlatformerPhysics(true);
        return;
    }
    body->Reset();
    body->SetIsDynamic(true);
    body->Activate();
}

// Ladders and damping

void Human::set_IsClimbing(bool value)
{
    const bool was = climbing;
    // A ragdoll cannot climb, whatever the caller asks.
    climbing = value && isPlatformerPhysics;
    // Runs on the step the climb begins: a weapon in mid-action is interrupted unless it can work
    // while concealed.
    if (climbing && !was && weapon && weapon->isProcessing && !weapon->canProcessWhileConcealed)
        weapon->CleanUp();
    if (climbing) {
        // On a ladder the human must pass through one-way platforms and hang without sinking, so
        // the platform bit and gravity go together; both return when he lets go.
        body->collideWith = static_cast<CollisionMask>(static_cast<uint32_t>(body->collideWith) &
                                                       ~static_cast<uint32_t>(CollisionMask::LEVEL_PLATFORM));
        center->gravityMultiplier = 0.0f;
    } else {
        body->collideWith = body->collideWith | CollisionMask::LEVEL_PLATFORM;
        center->gravityMultiplier = 1.0f;
    }
    body->canExtendGroundedDetector = !climbing;
}

void Human::DetectLadders()
{
    Scene::Level* level = game->Level();
    const Scene::Layer* layer = level ? level->Background() : nullptr;
    // This early exit leaves canClimbHere and the top and bottom flags as they were.
    if (isLying || (currentAnimationFlags & Flags::SPECIAL_ACTION) || !layer) {
        set_IsClimbing(false);
        return;
    }
    const Vector2 c = center->Position();
    // Probes 8 units above the soles: a centre at Y 100 with height 40 probes at 112.
    const Vector2 probe(c.X, c.Y + body->Height() * 0.5f - 8.0f);
    int32_t column = 0, row = 0;
    bool above = false, here = false, below = false;
    layer->GetLadders(probe, column, row, above, here, below);
    canClimbHere = here;
    if (here) {
        // The middle of the ladder's column: column 3 gives 3.5 * 16 = 56.
        perfectLadderPosition = (static_cast<float>(column) + 0.5f) * 16.0f;
        // Updated on the lowest ladder tile alone, where the tile's bottom edge marks the end of
        // the climb.
        if (!below)
            perfectLadderElevation = static_cast<float>((row + 1) * Scene::Layer::tileSize);
    } else {
        // Losing the ladder ends a climb, but finding one does not start it; that is left to
        // whoever calls set_IsClimbing(true).
        set_IsClimbing(false);
    }
    onTopOfLadder = !above;
    atBottomOfLadder = !below;
}

// Applied once per step while isDamping holds, so a speed of 1 falls to 0.8 and then 0.64 unless
// something drives the body.
void Human::DampBody() { center->SetVelocity(center->Velocity() * 0.8f); }

// Vehicles

void Human::_Character_GetInVehicle(Vehicle* value)
{
    vehicle = value;
    corpse->Destroy();
    body->RemoveReferences();
}

void Human::_Character_GetOutOfVehicle()
{
    // The seat is looked up while the vehicle pointer is still set; its direction and exit
    // position are needed after the reset.
    const IHumanWorld::VehicleSeat seat = game->SeatOf(vehicle);
    // Carried around SoftReset so that leaving a vehicle does not change whether the human has an
    // antenna.
    const bool antennaKept = hasAntenna;
    SoftReset();
    hasAntenna = antennaKept;
    walkingForce->Set(0.0f);
    runningLean->Set(0.0f);
    direction = oldDirection = seat.direction;
    set_Weapon(weapon.get());
    SetFeetPosition(seat.exitPosition);
    vehicle = nullptr;
}

// The post-physics step

void Human::PostPhysicsUpdate()
{
    // These fields hold for one step. They are cleared before the early returns, so a human in a
    // vehicle or disabled does not keep an old wish to shoot.
    aiWantsToShoot = false;
    if (vehicle || !isEnabled) {
        currentAnimationFlags = 0;
        return;
    }
    isDamping = climbing || get_IsGrounded();
    canClimbHere = aboveHuman = belowHuman = isOnRightEdge = isOnLeftEdge = false;
    isNearWallOnLeft = isNearWallOnRight = isAlarmed = false;

    if (isArmored && !isZombie && health > 0 && health < 500) {
        ++healthWarningCounter;
        // A weakened armoured human alternates between two health variants, 16 steps each: 0.0 is
        // set at count 16, 0.1 at count 32, where the counter restarts.
        if (healthWarningCounter == 16) {
            if (parent)
                parent->ChangeHealthVariant(variant, 0.0f, armorType);
        } else if (healthWarningCounter >= 32) {
            if (parent)
                parent->ChangeHealthVariant(variant, 0.1f, armorType);
            healthWarningCounter = 0;
        }
    }

    if (hasAntenna && health > 0) {
        const float d = static_cast<float>(direction);
        Vector2 rest, offset;
        if (isPlatformerPhysics && (currentAnimationFlags & Flags::CLIMBING)) {
            rest = Vector2(-0.2f * d, -1.0f);
        } else if (!isPlatformerPhysics || (currentAnimationFlags & (Flags::IMPERSONATION | Flags::LYING))) {
            // Lying, the corpse's spine gives the direction once it has its joints.
            rest = Vector2(-d, -0.2f);
            offset = Vector2(0.0f, 2.0f);
        } else {
            rest = Vector2(-0.2f * d, -1.0f);
            offset = Vector2(-3.0f * d, 0.0f);
        }
        antenna->Update(get_AntennaPosition() + offset, Engine::VorluneVector2Extensions::SafeNormalize(rest));
    }

    if (!isPlatformerPhysics) {
        isLying = true;
        // In water the get-up timer is not consulted, so a submerged ragdoll does not try to stand
        // and the drowning count runs on.
        if (health > 0) {
            // A corpse at rest comes with its bodies; one without bodies always is.
            if (CorpseMiddleBody().GetFluidSubmergence().depth > 0.0f) {
                if (++drowning == drowningSteps) {
                    // The corpse's drowning scream comes with its sounds.
                    health = 0;
                }
            } else {
                drowning = 0;
                if (getUpTimer->IsFinished())
                    set_IsPlatformerPhysics(true);
            }
        }
        // Tested again because the setter above may have succeeded. If so the step continues with
        // the walking body; if not, an impersonated ragdoll still gets its brain update.
        if (!isPlatformerPhysics) {
            if (IsImpersonated())
                brain->Update();
            return;
        }
    }

    // Wading deeper than this turns the walking body into a ragdoll, and the rest of the step no
    // longer applies.
    if (body->GetFluidSubmergence().depth >= deepWater) {
        set_IsPlatformerPhysics(false);
        isLying = true;
        return;
    }

    const Engine::AABB box = body->aabb;
    // The general box is 12 units wider on both sides, the detection box below 4: a body of width
    // 16 gives 40 and 24.
    aabb = Engine::AABB(box.minX - 12.0f, box.minY, box.maxX + 12.0f, box.maxY);
    const Vector2 c = center->Position();
    const float halfWidth = (body->Width() + 8.0f) * 0.5f, halfHeight = body->Height() * 0.5f;
    detectAABB = Engine::AABB(c.X - halfWidth, c.Y - halfHeight, c.X + halfWidth, c.Y + halfHeight);
    isNearWallOnLeft = body->IsWallOnLeft();
    isNearWallOnRight = body->IsWallOnRight();

    // Ladders are read before Control and the animation is updated after it, so control sees this
    // step's ladder and the transitions see this step's movement.
    DetectLadders();
    Control();
    if (get_IsGrounded() && !wasGrounded)
        PlayFootstep();
    if (IsImpersonated())
        RecognizeObjectsDuringImpersonation();
    if (isDamping)
        DampBody();
    // The facing serves as a sign in the offsets, so 0 would collapse them; a side is drawn at
    // random.
    if (direction == 0)
        direction = game->Random().Sample() > 0.5 ? 1 : -1;

    animation->Update();
    legsAnimationPivotUpdate = legsAnimationPivot;
    currentAnimationFlags = animation->GetCombinedFlags();

    // Comes before isLying and isInteracting are derived, since it may switch the animation and
    // refresh the flags.
    if (propAction != PropActionType::NONE)
        UpdateProp();

    isLying = (currentAnimationFlags & Flags::LYING) || !isPlatformerPhysics;
    isInteracting = (currentAnimationFlags & Flags::INTERACTION) != 0;
    DetectTurning();

    if (isArmored)
        UpdateShield();
}

void Human::UpdateProp()
{
    // USING_PROP in the mask keeps a seated human from being switched again, and his animation
    // restarted, on each step.
    if (!(currentAnimationFlags & (Flags::LYING | Flags::LOCK_MOVEMENT | Flags::USING_PROP))) {
        propAnimations->SwitchToUsingProp();
        currentAnimationFlags = animation->GetCombinedFlags();
    }
    if (!screams)
        return;
    // Prop sounds are confined to humans overlapping the current chamber; on leaving it the source
    // is stopped and released.
    const std::optional<Engine::AABB> chamber = game->CurrentChamber();
    if (chamber && aabb.Overlaps(*chamber)) {
        Sounds::SoundDescription* sound = propAnimations->PropSound;
        if (sound && !screams->IsPlaying(sound)) {
            screams->PlaySoundDelayed(sound, center->Position(), Vector2());
            // Spreads neighbours in the pool over four parameter values: index 6 gives 2.
            screams->SetParameter(instancePath(), static_cast<float>(poolIndex % 4));
            screams->StartSound();
        }
    } else if (screams->IsPlaying()) {
        screams->Stop();
        screams->ReleaseNow();
    }
}

void Human::UpdateShield()
{
    if (vehicle || isLying) {
        if (shield->get_Active())
            shield->set_Active(false);
        return;
    }
    const Engine::Controller* controller = brain->Controller();
    const bool wanted = controller && controller->defensiveAction && shieldTurnCooldown->IsFinished();
    if (!wanted) {
        if (shield->get_Active())
            shield->set_Active(false);
    } else if (!shield->get_Active()) {
        // Placed 20 units ahead of the centre at the moment it is raised; while it stays active
        // this method does not move it.
        const float d = static_cast<float>(direction);
        shield->set_Active(true);
        shield->Teleport(center->Position() + Vector2(20.0f * d, 0.0f), Vector2(d, 0.0f));
    }
}

} // namespace Zividuz::Gameplay::Objects
