// The human's damage, death and status step, and the capability members that follow it between
// its walking body and its corpse.
#include "gameplay/objects/humans/Human.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/input/Controller.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"
#include "sound/SoundSource.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Engine::HurtType;
using Framework::Vector2;

namespace {

// Zero stays zero, so a blow without a horizontal force leaves dazeDirection at 0.
float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

void Explode(Particles::CPUParticleSystem& system, Vector2 position, int32_t count, float spread, Vector2 velocity)
{
    system.Explode(position, count, spread, velocity, Framework::Color::White(), 1.0f, 1.0f);
}

} // namespace

// Takes one hit through a row of early exits, so the order of the checks decides what a hit can
// do. Health is only lowered here; dying follows in Update, which calls Die once it finds no
// health left. TRANSFORMATION is the exception and kills through KillMe, even during
// invulnerability.
void Human::_Hurtable_Hurt(HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position, Body*)
{
    if (!isEnabled)
        return;
    if (type == HurtType::COLLISION && IsImpersonated())
        return;
    if (type == HurtType::TRANSFORMATION) {
        if (vehicle && traceSeam)
            traceSeam("VehicleHurt", *this);
        KillMe();
        return;
    }
    // The dead take no more hits, and neither does a human whose invulnerability from the last hit
    // still runs. It is set again below, so of several hits in quick succession only the first
    // counts.
    if (health <= 0 || !damageInvulnerability->IsFinished())
        return;

    propAction = PropActionType::NONE;
    // Flames do not confuse an armoured human.
    if (!(isArmored && type == HurtType::FLAME))
        Confuse();
    damageInvulnerability->Set();
    // An aggressor that is null or not a Human gives null, which also forgets the previous one.
    lastAggressor = dynamic_cast<Human*>(aggressor);
    if (lastAggressor && Affiliations::IsAssaultCrime(lastAggressor, this) &&
        defaultAffiliation != AffiliationType::CRIMINALS && parent)
        parent->JustBecomeCriminal(*lastAggressor);
    daze->Set();
    dazeDirection = static_cast<int32_t>(Sign(force.X));

    // Changes the animation but costs no health; the invulnerability and daze set above still
    // apply.
    if (type == HurtType::IMPERSONATION) {
        if (impersonationAnimation)
            SwitchRootTo(*impersonationAnimation);
        return;
    }
    // Fire takes no health at this point. It lights the burner, which takes it step by step in
    // Update.
    if (type == HurtType::FLAME && !isArmored) {
        burner->Burn(aggressor);
        return;
    }
    ParticleSystemSet* particles = game->Particles();
    if (isArmored) {
        // Remembered before the damage, because a killing shot below makes a difference between a
        // walking and a fallen human.
        const bool wasWalking = isPlatformerPhysics;
        if (type == HurtType::FLAME) {
            health -= 100;
        } else {
            if (particles) {
                const Vector2 velocity = isPlatformerPhysics ? center->Velocity() : corpse->get_BodyMiddle()->center->Velocity();
                Explode(particles->Sparks(), position, 10, 4.0f, velocity);
                Explode(particles->Rubble(), position, 2, 2.1f, velocity);
            }
            // Armour halves the damage, but a hit costs at least 1: an amount of 0.5 costs 25, and
            // 0.01 would cost 0.5 and is raised to 1.
            health -= static_cast<int32_t>(std::max(1.0f, amount * 100.0f * 0.5f));
        }
        // Machine gun and flame do not throw an armoured human over, unless the hit uses up the
        // health of one that was walking. Other hits always do.
        const bool special = type == HurtType::MACHINE_GUN || type == HurtType::FLAME;
        if (!special || (wasWalking && health <= 0))
            _Character_FallDown(type, force);
        return;
    }
    if (isPlatformerPhysics)
        _Character_FallDown(type, force);
    // Without armour the full amount counts, so 0.5 costs 50.
    health -= static_cast<int32_t>(std::max(1.0f, amount * 100.0f));
    // One machine gun hit is fatal without armour, whatever amount was subtracted above.
    if (type == HurtType::MACHINE_GUN) {
        if (particles)
            Explode(particles->Blood(), get_Position(), 13, 3.0f, force * 0.3f);
        health = 0;
    }
}

void Human::_Hurtable_ForceVulnerability() { damageInvulnerability->Reset(); }

// A fallen human counts as stunned for as long as it lives, a walking one only until its daze is
// over, and a dead one never.
bool Human::get__Hurtable_IsStunned()
{
    if (isPlatformerPhysics && daze->IsFinished())
        return false;
    return health > 0;
}

void Human::_Character_FallDown(HurtType type, Vector2 force)
{
    set_IsPlatformerPhysics(false);
    propAction = PropActionType::NONE;
    corpse->AddForce(Vector2(type == HurtType::MACHINE_GUN ? force.X : 2.0f * force.X, 0.0f));
    if (!isWeaponHidden && weapon)
        weapon->CleanUp();
}

void Human::OnBiomassCollision(const Physics::BodyCollision& collision)
{
    if (!climbing || !collision.b)
        return;
    if (!Physics::Meets(collision.b->collisionFlags, Physics::CollisionMask::BIOMASS))
        return;
    const Vector2 velocity = collision.velocityDifference;
    // Only an impact faster than 2 throws the climber off, so the vector being normalized is never
    // zero. Its speed then no longer matters: the force has length 0.02 at any speed.
    if (velocity.Length() > 2.0f)
        _Character_FallDown(static_cast<HurtType>(10), Vector2::Normalize(velocity) * 0.02f);
}

// A quiet death is a death: at full health the corpse would stand up again.
void Human::DieQuietly()
{
    // Must come first: with health left, the next Update would also clear the flag that Die sets.
    health = 0;
    Die(true);
}

void Human::Die(bool quietly)
{
    // Update checks this flag, so one death runs through here once, although health stays at zero.
    hasDiedSuccessfully = true;
    propAction = PropActionType::NONE;
    if (!quietly)
        game->NotifyHumanKill(_Followable_Position(0.0f));
    if (vehicle && traceSeam)
        traceSeam("Unmount", *this);
    screamTimer->Reset();
    if (screams && screams->IsPlaying())
        screams->Stop();
    // Only an alarmed human screams; an unaware one, or any quiet death, goes through StealthKill.
    if ((isAlarmed || IsAlarmedController()) && !quietly)
        corpse->PlayScream(deathSound);
    else
        corpse->StealthKill(direction, !quietly);
    // Items fall where the human is now, so the position is taken from the walking body before the
    // switch to the corpse, or from the corpse if it already lay.
    if (isPlatformerPhysics) {
        const Vector2 c = center->Position();
        itemDrop->Drop(c);
        if (ParticleSystemSet* particles = game->Particles())
            Explode(particles->Blood(), c, 20, 1.0f, center->Velocity());
        set_IsPlatformerPhysics(false);
    } else {
        itemDrop->Drop(corpse->get_BodyMiddle()->center->Position());
    }
    if (!isWeaponHidden && weapon)
        weapon->CleanUp();
    shield->set_Active(false);
    body->Reset();
    burner->Reset();
}

void Human::BecomeZombie()
{
    health = 2000;
    isZombie = true;
    if (parent)
        parent->JustBecomeCriminal(*this);
    // Cleared so that the zombie can die in its turn; otherwise Update would not call Die again.
    hasDiedSuccessfully = false;
    if (hasAntenna)
        antenna->SetPosition(get_AntennaPosition());
}

void Human::DestroyTorso() { corpse->DestroyUpper(); }

void Human::DestroyLegs() { corpse->DestroyLower(); }

// Runs one step in a fixed order: shield, fire, movement, corpse, then the death check, so that
// health lost to fire or in the corpse leads to Die within the same step.
void Human::Update()
{
    if (!isEnabled)
        return;
    if (isPlatformerPhysics && shield->get_Active()) {
        const Vector2 normal(static_cast<float>(direction), 0.0f);
        const Vector2 at = center->Position() + normal * 20.0f;
        // On a turn the shield has to change sides, from 20 units on one side to 20 on the other.
        // Teleporting spares it a sweep of 40 units through its bearer.
        if (oldDirection != direction)
            shield->Teleport(at, normal);
        else
            shield->Move(at, normal);
    }
    oldDirection = direction;

    if (burner->IsHeatingUpOrBurning()) {
        Physics::Body& carrier = isPlatformerPhysics ? static_cast<Physics::Body&>(*body) : *corpse->get_BodyMiddle();
        // A depth of exactly zero already counts as submerged.
        const bool submerged = carrier.GetFluidSubmergence().depth >= 0.0f;
        // The burner is updated even for the dead, since it stands first in the condition. When it
        // returns true, the fire takes 200 health but never goes below zero: 150 becomes 0.
        if (burner->Update(get__Followable_ChamberPosition(), carrier.center->Velocity(), submerged, nullptr) &&
            health > 0)
            health = std::max(0, health - 200);
        if (burner->isBurning && !IsImpersonated()) {
            const bool alarmed = IsAlarmedController();
            // Skipped for a human that is already alarmed and has no weapon to drop.
            if (!alarmed || weapon) {
                if (aiController)
                    aiController->Panic(center->Position());
                if (weapon)
                    DropWeapon();
            }
            if (aiController)
                aiController->Burning();
        }
    }

    if (lastAggressor && !Affiliations::CanInflictDamage(lastAggressor, this))
        lastAggressor = nullptr;
    // Inside a vehicle the step ends here, so neither movement nor the death check below runs.
    if (vehicle)
        return;

    body->grabImportance = isWeaponHidden ? Physics::GrabPriority::USEFUL_PLUS : Physics::GrabPriority::DANGEROUS;
    // Applied before the force is processed, so a locked animation slows walking to half, 1
    // becoming 0.5, rather than stopping it.
    if ((currentAnimationFlags & HumanAnimationFlags::LOCK_MOVEMENT) != 0)
        walkingForce->target = std::clamp(walkingForce->target, -0.5f, 0.5f);
    walkingForce->ProcessLinearInUpdate();

    if (!isPlatformerPhysics) {
        corpse->Update();
        if (corpse->get__Hurtable_IsDead())
            health = 0;
    }
    if (isPlatformerPhysics && body->IsCrushed())
        health = 0;
    // A human back from the pool lives a new life, in which it has not died yet.
    if (health > 0)
        hasDiedSuccessfully = false;
    if (health <= 0 && !hasDiedSuccessfully)
        Die(false);
    if (lastAggressor && lastAggressor->health < 1)
        lastAggressor = nullptr;
    // Reported only on a change. Health is scaled by a thousandth, so 500 gives 0.5, while a
    // zombie passes 0 at any health.
    if (health != oldHealth) {
        if (parent)
            parent->ChangeHealthVariant(variant, isZombie ? 0.0f : static_cast<float>(health) * 0.001f, armorType);
        oldHealth = health;
    }
    wasGrounded = get_IsGrounded();
}

// Where the human is: its walking body, its vehicle or its corpse's middle.

Vector2 Human::_Followable_Position(float t)
{
    if (isPlatformerPhysics)
        return legsAnimationPivotUpdate + center->Interpolate(t);
    return corpse->get_BodyMiddle()->center->Interpolate(t);
}

Vector2 Human::_Followable_JammerPosition(float t)
{
    if (hasAntenna)
        return antenna->get_Tip();
    return _Followable_Position(t);
}

Vector2 Human::get__Followable_ChamberPosition()
{
    if (isPlatformerPhysics)
        return center->Position() - spinePartHeight + legsAnimationPivotUpdate;
    return corpse->get_BodyMiddle()->center->Position();
}

Vector2 Human::get__Followable_Velocity()
{
    return isPlatformerPhysics ? center->Velocity() : corpse->get_BodyMiddle()->center->Velocity();
}

bool Human::_Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes)
{
    return corpse->_Impaleable_IsBodyPartImpalable(b, removeExistingSpikes);
}

Engine::GameObject::Body* Human::_Impaleable_GetClosestPart(Vector2 position)
{
    if (!isPlatformerPhysics)
        return corpse->_Impaleable_GetClosestPart(position);
    // The height within the body, as a fraction measured from its centre with negative values
    // above. The limits of one sixth split it into thirds: in a body 60 high, 12 above the centre
    // gives -0.2 and the upper part, 9 below gives 0.15 and the middle.
    const float r = (position.Y - center->Position().Y) / body->Height();
    if (r < -0.166666f)
        return corpse->get_BodyUpper();
    if (r > 0.166666f)
        return corpse->get_BodyLower();
    return corpse->get_BodyMiddle();
}

Vector2 Human::_Impaleable_GetImpalementPosition(float t, Body* b)
{
    // A null part falls back to the walking body's centre, even while the human is lying.
    if (isPlatformerPhysics || !b)
        return center->Interpolate(t);
    return b->center->Interpolate(t);
}

Vector2 Human::_Impaleable_GetImpalementNormal(Body* b)
{
    return isPlatformerPhysics ? Vector2(1.0f, 0.0f) : corpse->_Impaleable_GetImpalementNormal(b);
}

Engine::GameObject* Human::_BombTarget_GetNewPart(GameObject* currentPart, Vector2 position)
{
    return isPlatformerPhysics ? this : corpse->_BombTarget_GetNewPart(currentPart, position);
}

// The fall comes first and without any push, so the human is already a corpse when it is cut.
// Armour keeps it whole, and a body already cut is not cut twice.
void Human::_BombTarget_ReceiveFullBlast()
{
    _Character_FallDown(HurtType::EXPLOSION, Vector2());
    if (!isArmored && !corpse->get_IsCutInHalf())
        corpse->CutInHalf();
}

void Human::TeleportCorpsePart(CorpsePart part, Vector2 position)
{
    Body* b = part == CorpsePart::UPPER    ? corpse->get_BodyUpper()
              : part == CorpsePart::MIDDLE ? corpse->get_BodyMiddle()
                                           : corpse->get_BodyLower();
    b->center->TeleportTo(position);
    b->UpdateAABB();
    // The arm is a body of its own and would stay behind, so it is moved along with the upper
    // part, partSpacing away on the Y axis.
    if (part == CorpsePart::UPPER) {
        Body* arm = corpse->get_Arm();
        arm->center->TeleportTo(position + Vector2(0.0f, HumanCorpse::partSpacing));
        arm->UpdateAABB();
    }
    corpse->UpdateAABB();
}

} // namespace Zividuz::Gameplay::Objects
