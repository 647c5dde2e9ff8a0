/*
 * Runs a hovering drone made of two point bodies held apart by a joint, from boot-up through
 * flight and damage to a falling wreck. InitializeCore builds bodies, timers, sounds and lights;
 * Activate then lets the physics move the bodies, and before that Update does nothing. In a normal
 * step the brain's controller sets propel, and Propel turns it into forces on both points.
 * Collisions, holds and damage act back on later steps through shared state, above all propel and
 * the damage and hold cooldowns, which decide whether the drone steers, spins in panic or hangs
 * without thrust. Being off or destroyed ends the step early.
 */
#include "gameplay/objects/machines/SentryDrone.h"

#include "engine/input/Controller.h"
#include "engine/input/layouts/ControlsVariant.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/SentryDroneWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "saves/SaveTraits.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "vocabulary/MaterialType.h"

#include "NumericCast.h"
#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Vector2;
using Physics::CollisionMask;

constexpr float twoPi = 6.28318530717959f;

// A zero vector stays zero, and the shield code in Update relies on that to notice that there is
// no aim.
Vector2 Unit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2();
}

} // namespace

// ---------------------------------------------------------------- the brain

SentryDrone::SentryDroneBrain::SentryDroneBrain(SentryDrone& owner)
    : Brain(owner, 70.0f, static_cast<Engine::ControlsVariant>(0)), owner(owner)
{
}

// This reads hasBeenAlarmed, not the present alarm, so a drone that has calmed down still counts.
// SetOff clears the flag, and a drone switched on again is no threat until its next alarm.
Components::ThreatLevel SentryDrone::SentryDroneBrain::ThreatLevel()
{
    return owner.hasBeenAlarmed && !owner.isOff && !owner.isDestroyed ? Components::ThreatLevel::DRONE
                                                                       : Components::ThreatLevel::NONE;
}

Vector2 SentryDrone::SentryDroneBrain::BowelPosition(float t) { return owner.Interpolate(t); }
Engine::AABB SentryDrone::SentryDroneBrain::get__Followable_AABB() { return owner.laserAABB; }
Vector2 SentryDrone::SentryDroneBrain::get__Followable_ChamberPosition() { return owner.get_Position(); }
Vector2 SentryDrone::SentryDroneBrain::_Followable_Position(float t) { return owner.Interpolate(t); }
Vector2 SentryDrone::SentryDroneBrain::get__Followable_Velocity() { return owner.bodyPoint->Velocity(); }

// ---------------------------------------------------------------- construction

SentryDrone::SentryDrone() : GameObject(capabilities) { hits.reserve(64); }

SentryDrone::~SentryDrone() { Release(); }

void SentryDrone::DisposeManaged() { Release(); }

// The bodies and the joint leave the physics world before the points go.
void SentryDrone::Release()
{
    // Release runs from the destructor, from DisposeManaged and at the start of InitializeCore.
    // Pointers are tested and then reset, so a second call in a row finds nothing left to do.
    for (auto* source : {engineSoundInstance.get(), aimSoundInstance.get(), deathSoundInstance.get()})
        if (source)
            source->ReleaseNow();
    engineSoundInstance.reset();
    aimSoundInstance.reset();
    deathSoundInstance.reset();
    if (joint)
        joint->Deactivate();
    for (auto* b : {body.get(), weightBody.get()})
        if (b)
            b->RemoveReferences();
    joint.reset();
    body.reset();
    weightBody.reset();
    // The points go last because the bodies and the joint were built on their raw addresses.
    bodyPoint.reset();
    weightBodyPoint.reset();
}

SentryDrone& SentryDrone::Initialize(SentryDroneWorld& w, Vector2 start, Engine::Controller* controller,
                                     ItemDrop* itemDrop)
{
    // The start point must be set before the shield and InitializeCore, which both read it.
    // Clearing isActivated keeps InitializeCore from activating the drone, so it waits for a call
    // to Activate.
    aiController = controller;
    startPoint = start;
    drop = itemDrop;
    shield = std::make_unique<Shield>();
    shield->Initialize(w, this, startPoint, Vector2(1, 0), 16.0f, CollisionMask::BIOMASS);
    isActivated = false;
    InitializeCore(w);
    return *this;
}

// The shield and the restored fields must already be in place: InitializeCore reads startPoint and
// isActivated, and SetDestroyed and SetOff use the shield without a test.
void SentryDrone::InitializeForLoad(SentryDroneWorld& w)
{
    InitializeCore(w);
    // InitializeCore has just made new points with flying values, so a wreck or a switched-off
    // drone has to be given its gravity and low decay again, after that call and not before it.
    if (isDestroyed)
        SetDestroyed();
    if (isOff)
        SetOff();
    firstTimeRay = 2;
}

void SentryDrone::InitializeCore(SentryDroneWorld& w)
{
    Release();
    world = &w;
    machines = &w.Machines();
    brain = std::make_unique<SentryDroneBrain>(*this);
    droneSprites = &w.Sprites("Objects/sentry_drone");
    damagedDroneSprites = &w.Sprites("Objects/sentry_drone_damaged");
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    // The two points lie at equal distances on either side of startPoint, so their mean, which
    // get_Position returns, is startPoint itself.
    bodyPoint = std::make_unique<Physics::PhysicalPoint>(startPoint + separation, Vector2(), 1.2f, flyingDecay, 0.0f);
    weightBodyPoint =
        std::make_unique<Physics::PhysicalPoint>(startPoint - separation, Vector2(), 1.2f, flyingDecay, 0.0f);
    const CollisionMask collideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::CHARACTER | CollisionMask::RAGDOLL |
                                      CollisionMask::STATIC_OBSTACLE | CollisionMask::DYNAMIC_OBSTACLE |
                                      CollisionMask::TRANSPARENT_IF_SLOW | CollisionMask::WATER_BLOCK |
                                      CollisionMask::VEHICLE | CollisionMask::PIPE_BLOCK;
    // Both bodies start static and are set free in Activate. They share the drone as userData,
    // which together with noCollisionIfSameUserData keeps the two halves from colliding with each
    // other. The callbacks capture this, so the bodies must not outlive the drone.
    const auto make = [&](Physics::PhysicalPoint& point, CollisionMask flags) {
        auto b = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, &point, 10.0f, 1.0f, false, 1.0f);
        b->SetIsDynamic(false);
        b->userData = this;
        b->noCollisionIfSameUserData = true;
        b->grabImportance = Physics::GrabPriority::VERY_DANGEROUS;
        b->restitution = 0.1f;
        b->repel = 0.01f;
        b->collideWith = collideWith;
        b->collisionFlags = flags;
        b->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
        b->OnWallCollision.Subscribe(
            [this](Physics::Body& own, const Physics::WallCollision& wc) { OnWallCollision(own, wc); });
        return b;
    };
    body = make(*bodyPoint, CollisionMask::VERLET_OPAQUE | CollisionMask::LIGHT_OPAQUE | CollisionMask::VEHICLE |
                                CollisionMask::MELEE_RECEIVER);
    weightBody = make(*weightBodyPoint, CollisionMask::VEHICLE | CollisionMask::MELEE_RECEIVER);
    shootSound = w.FindSoundDescription("sounds/weapons/drone_turret");
    bulletImpact = w.FindSoundDescription("sounds/demolition/bullet_impact");
    noAmmoSound = w.FindSoundDescription("sounds/weapons/no_ammo");
    // The rest length comes from the points; the hardness is set after it.
    joint = std::make_unique<Physics::DistanceJoint>(&physics, bodyPoint.get(), weightBodyPoint.get(), -1.0f);
    joint->hardness = 0.9f;
    for (float& r : raysRandoms)
        r = Engine::RandomExtensions::NextFloat(w.Random());
    const Engine::IEngineTime& clock = w.Clock();
    bootingUpTimer.emplace(clock, 1.3f);
    visibilityTimeout.emplace(clock, 240.0f);
    damageCooldown.emplace(clock, 1.0f);
    // Marks the cooldown as over, so that a new drone can be hurt at once; the fluid check and
    // both collision handlers test IsFinished.
    damageCooldown->Finish(3.0f);
    holdCooldown.emplace(clock, 2.0f);
    holdProgress.emplace(clock, 4.0f);
    muzzleFlashTime.emplace(clock, 0.03f);
    // The lights are cleared first so that none survives a second set-up in a world without
    // lighting. They may stay empty, and code that uses them has to test for that, as Update does
    // with visionCone.
    light.reset();
    muzzleFlash.reset();
    visionCone.reset();
    if (Scene::Lighting* lighting = machines->Lighting()) {
        light.emplace(lighting->CreateLight(startPoint, 100, 16, Color::Red(), true, 0.25f, 63));
        muzzleFlash.emplace(lighting->CreateLight(startPoint, 300, 48, Color(229, 178, 102), true, 1.0f, 300));
        visionCone.emplace(lighting->CreateLight(startPoint, 900, 32, Color::White(), true, 1.0f, 300));
    }
    laserAABB = Engine::AABB();
    engineSound = w.FindSoundDescription("sounds/sentry_drone/sentry_drone_engine");
    aimSound = w.FindSoundDescription("sounds/sentry_drone/aim");
    detectSound = w.FindSoundDescription("sounds/sentry_drone/detect");
    deathSound = w.FindSoundDescription("sounds/sentry_drone/death");
    shortcircuitSound = w.FindSoundDescription("sounds/sentry_drone/shortcircuit");
    normalImpactSound = std::make_unique<Components::ImpactSound>(w, "sounds/sentry_drone/sentry_drone_bounce_alive");
    destroyedImpactSound = std::make_unique<Components::ImpactSound>(w, "sounds/sentry_drone/sentry_drone_bounce",
                                                                     "sounds/sentry_drone/sentry_drone_impact");
    // Without a sound system the three sources stay null, which is why they are tested before use
    // elsewhere.
    if (Sounds::SoundSystem* sounds = w.SoundSystem()) {
        engineSoundInstance = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
        aimSoundInstance = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
        deathSoundInstance = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    }
    antenna = std::make_unique<Components::Antenna>(bodyPoint->Position(), 4);
    antenna->SetSprite(w.Sprites("Objects/generic_antenna").LastSprite());
    // This comes last because Activate needs the joint, the bodies and the antenna, and may start
    // the engine sounds set up above.
    if (isActivated)
        Activate(SentryDroneStartMode::FROM_SAVED_STATE);
}

// ---------------------------------------------------------------- activation and states

void SentryDrone::Activate(SentryDroneStartMode mode)
{
    world->UpdateEnemies();
    joint->Activate();
    // InitializeCore left the bodies static; from here on the physics may move them. That holds
    // for a wreck or a switched-off drone too, so that it can fall.
    for (auto* b : {body.get(), weightBody.get()}) {
        b->SetIsDynamic(true);
        b->Activate();
    }
    isActivated = true;
    antenna->SetPosition(bodyPoint->Position());
    // A restored drone goes on where it was. If it was still booting, isBootingUp stays set and
    // Update starts the engines once the timer is done.
    if (mode == SentryDroneStartMode::FROM_SAVED_STATE) {
        if (!isBootingUp && !isDestroyed && !isOff)
            StartEngines();
        return;
    }
    if (isDestroyed || isOff)
        return;
    if (mode == SentryDroneStartMode::IMMEDIATE)
        StartEngines();
    else {
        // The engines stay silent for now; Update starts them when the timer ends.
        isBootingUp = true;
        bootingUpTimer->Set();
    }
}

void SentryDrone::StartEngines()
{
    const Vector2 p = bodyPoint->Position();
    if (engineSoundInstance)
        engineSoundInstance->PlaySound(engineSound, p, Vector2());
    if (aimSoundInstance)
        aimSoundInstance->PlaySound(aimSound, p, Vector2());
}

void SentryDrone::StopEmitters()
{
    if (engineSoundInstance)
        engineSoundInstance->Stop();
    if (aimSoundInstance)
        aimSoundInstance->Stop();
}

// Flying: no gravity, the flight's decay, not worth grabbing first, and other drones push it.
// Falling: gravity, almost no decay, a prize to grab, and other drones pass through it.
void SentryDrone::SetFlight(bool flying)
{
    for (auto* p : {bodyPoint.get(), weightBodyPoint.get()}) {
        p->gravityMultiplier = flying ? 0.0f : 1.0f;
        p->decay = flying ? flyingDecay : freeFallDecay;
    }
    for (auto* b : {body.get(), weightBody.get()}) {
        b->grabImportance = flying ? Physics::GrabPriority::VERY_DANGEROUS : Physics::GrabPriority::BACKGROUND;
        // OnCollision ignores single-point bodies with a sponge of 0.5 or less, so a flying
        // drone's 1 is felt by other drones and a fallen one's 0 is not.
        b->sponge = flying ? 1.0f : 0.0f;
    }
}

// The drone stays activated, so its bodies go on falling and colliding, while Update returns
// before any steering.
void SentryDrone::SetOff()
{
    isOff = true;
    hasBeenAlarmed = false;
    StopEmitters();
    shield->set_Active(false);
    SetFlight(false);
}

// Destruction is final: a script switching a wreck on would lift it and start its engine.
void SentryDrone::SetOn()
{
    if (isDestroyed)
        return;
    isOff = false;
    SetFlight(true);
    // A drone that has not been activated stays silent here; Activate starts its engines or its
    // boot-up later.
    if (isActivated)
        StartEngines();
}

// A wreck given health again could be destroyed a second time.
void SentryDrone::SetDerelict()
{
    if (isDestroyed)
        return;
    // With one point of health left, the next discharge in fluid destroys the drone. Health below
    // 2 also brings the occasional sparks in Update.
    noAmmo = true;
    health = 1;
    bulletHealth = 6;
}

// Sets the state and nothing more. The death sound, the silenced engines and the drop are left to
// the caller, so InitializeForLoad can restore a wreck without dropping its item a second time.
void SentryDrone::SetDestroyed()
{
    isDestroyed = true;
    shield->set_Active(false);
    SetFlight(false);
}

void SentryDrone::ReleaseDrop()
{
    if (drop)
        drop->Drop(bodyPoint->Position());
}

void SentryDrone::PlayAt(Sounds::SoundDescription* sound, Vector2 position)
{
    if (sound)
        machines->PlayOneShot(position, 1.0f, sound);
}

// ---------------------------------------------------------------- reading

Vector2 SentryDrone::get_Position() const { return (bodyPoint->Position() + weightBodyPoint->Position()) * 0.5f; }

Vector2 SentryDrone::Interpolate(float t) const
{
    return (bodyPoint->Interpolate(t) + weightBodyPoint->Interpolate(t)) * 0.5f;
}

// Activate places the antenna, so before that its tip says nothing about the drone and the middle
// of the body stands in.
Vector2 SentryDrone::_Followable_JammerPosition(float t) { return isActivated ? antenna->get_Tip() : Interpolate(t); }

Vector2 SentryDrone::get__Followable_Velocity() { return bodyPoint->Velocity(); }

uint32_t SentryDrone::get_Affiliation()
{
    return static_cast<uint32_t>(get_HoldProgress() < 0.5f ? holdAffiliation : AffiliationType::HUMAN_DEVICES);
}

Scene::MaterialType SentryDrone::get__Material_GetMaterial() { return Scene::MaterialType::METAL; }

Engine::Controller* SentryDrone::CurrentController() const { return brain ? brain->Controller() : nullptr; }

// Update works out the same ratio for itself as panicProgress, so the two must change together. A
// drone without a controller counts as panicking whatever the time.
bool SentryDrone::IsPanicking() const
{
    return static_cast<float>(damageCooldown->TimeDifference()) / longDamageCooldownProgress < 1.0f ||
           !CurrentController();
}

bool SentryDrone::InCameraChamber() const
{
    const std::optional<Engine::AABB> chamber = machines->CurrentChamber();
    return chamber && aabb.Overlaps(*chamber);
}

// Without a controller nothing aims: the shield stays where the drone is, facing as it did.
Vector2 SentryDrone::ControllerAim() const
{
    const Engine::Controller* c = CurrentController();
    return c ? Vector2(c->aimX, c->aimY) : Vector2();
}

// ---------------------------------------------------------------- the step

void SentryDrone::Update()
{
    if (!isActivated)
        return;
    // Kept for OnWallCollision, which needs the speeds from before the wall stopped the body.
    stepVelocity = bodyPoint->Velocity();
    weightStepVelocity = weightBodyPoint->Velocity();
    laserAABB = Engine::AABB();
    // Rebuilt from the two bodies before the chamber test, so the vision cone that the previous
    // step may have added at its end does not count as being in view.
    aabb = Engine::AABB();
    aabb.UpdateAdd(body->AABB());
    aabb.UpdateAdd(weightBody->AABB());
    const Vector2 lower = bodyPoint->Position();
    if (!isDestroyed) {
        // When the joint yields no direction, the antenna points straight up; y grows downwards.
        Vector2 up = joint->Normal();
        if (up.LengthSquared() <= 0.0f)
            up = Vector2(0, -1);
        antenna->Update(lower, up);
    }
    const bool inChamber = InCameraChamber();
    // A hold sets this to 2. Without a new hold the next step lowers it to 1, which still blocks
    // the shield, and the one after to 0, which frees it.
    holdTracker = std::max(0, holdTracker - 1);
    for (auto* source : {engineSoundInstance.get(), aimSoundInstance.get(), deathSoundInstance.get()})
        if (source)
            source->Update(lower, bodyPoint->Velocity());
    ParticleSystemSet* particles = machines->Particles();
    const uint64_t frame = machines->FrameCounter();
    if (isDestroyed) {
        // A faster wreck smokes more: at rest one puff in 20 frames, at speed 2 one in 10, and
        // from 3.8 on one in each frame. The lower limit of 1 also keeps the remainder below from
        // dividing by zero.
        const float every = std::max(1.0f, 20.0f - 5.0f * bodyPoint->Velocity().Length());
        const auto period = static_cast<uint64_t>(std::max(1, Framework::SaturatingCast<int32_t>(every)));
        if (inChamber && particles && frame % period == 0)
            particles->Smoke().Explode(get_Position(), 1, 0.1f, Vector2(0, -0.3f), 1.0f, 1.0f);
        return;
    }
    // Returning here, before gravity is written below, leaves a switched-off drone the gravity
    // that SetFlight gave it.
    if (isOff)
        return;
    // 13 and 19 share no factor, so both tests hold once in 247 frames: 0, 247, 494 and so on.
    if (health < 2 && frame % 13 == 0 && frame % 19 == 0 && particles)
        particles->Sparks().Explode(lower, 2, 2.0f, Vector2(), 1.0f, 1.0f);
    // Gravity follows the hold cooldown and is written again in each step that gets this far. A
    // drone just held or let go has weight until the cooldown ends.
    const float gravity = holdCooldown->IsFinished() ? 0.0f : 1.0f;
    bodyPoint->gravityMultiplier = gravity;
    weightBodyPoint->gravityMultiplier = gravity;
    // Deep fluid takes one point of health per cooldown. With health 2, the first discharge leaves
    // 1, and the second, after the cooldown, leaves 0 and makes a wreck. Restarting the cooldown
    // also brings on the panic further down in the same step.
    if (body->GetFluidSubmergence().depth > 5.0f && damageCooldown->IsFinished()) {
        Engine::EngineRandom& random = machines->Random();
        const float a = Engine::RandomExtensions::NextFloat(random) * twoPi;
        const Vector2 d(std::cos(a), std::sin(a));
        if (particles)
            particles->SpawnDischarge(lower, lower + d * 24.0f, d, Vector2(), 40, 1.0f, 1.0f, 0);
        --health;
        damageCooldown->Set();
        if (health <= 0) {
            if (deathSoundInstance)
                deathSoundInstance->PlaySound(deathSound, lower, Vector2());
            // Stops the engine and aim sounds but not the death sound just started.
            StopEmitters();
            SetDestroyed();
            ReleaseDrop();
            return;
        }
        PlayAt(shortcircuitSound, lower);
    }
    const float panicProgress =
        std::min(1.0f, static_cast<float>(damageCooldown->TimeDifference()) / longDamageCooldownProgress);
    if (isBootingUp) {
        const float progress = bootingUpTimer->Progress();
        Engine::Handle<> ignored;
        Vector2 ignoredPoint;
        DetectMonster(ignored, ignoredPoint);
        Engine::EngineRandom& random = machines->Random();
        // As booting goes on, sparks take over from smoke: at a progress of 0.25 about one step in
        // four gives sparks, near the end almost all do. The downward force below fades in the
        // same measure.
        if (Engine::RandomExtensions::NextFloat(random) < progress)
            Exhaust();
        else if (particles)
            particles->Smoke().AddParticle(lower + Vector2(0, 16),
                                           Vector2(0, 2.0f + Engine::RandomExtensions::NextFloat(random)),
                                           Engine::RandomExtensions::NextFloat(random) * twoPi, this, 1.0f);
        bodyPoint->AddForce(Vector2(0, 0.03f * (1.0f - progress)));
        if (bootingUpTimer->IsFinished()) {
            StartEngines();
            // Cleared before the test below, so the drone already flies in the step in which
            // booting ends.
            isBootingUp = false;
        }
    }
    Engine::Controller* controller = CurrentController();
    if (isBootingUp) {
        SetAlarmed(false);
        shooting = 0;
    } else {
        // The timer starts again in each step spent in view, so the drone keeps thinking for a
        // while after leaving the chamber. Once the timer runs out, neither the brain nor the
        // propulsion runs.
        if (inChamber)
            visibilityTimeout->Set();
        if (visibilityTimeout->IsFinished()) {
            SetAlarmed(false);
        } else {
            // Read before the brain's update, so it reflects the controller as the step before
            // left it. The value goes to Propel as weightFactor and strengthens the push on the
            // weight point alone.
            const float propelSpeed = controller && controller->isRunning ? 7.0f : 1.0f;
            brain->Update();
            controller = CurrentController();
            if (panicProgress < 1.0f || !controller) {
                // Turns propel by the angle whose cosine and sine are in panicSpinDirection: (1,
                // 0) becomes that direction, and after another step twice the angle. Unit keeps
                // the length at 1 over many turns.
                const Vector2 spun(propel.X * panicSpinDirection.X - propel.Y * panicSpinDirection.Y,
                                   propel.X * panicSpinDirection.Y + propel.Y * panicSpinDirection.X);
                propel = Unit(spun);
                if (holdCooldown->IsFinished())
                    Propel(0.14f, propelSpeed);
                if (particles)
                    particles->Sparks().Explode(lower, 1, 1.5f, Vector2(), 1.0f, 1.0f);
                shooting = 0;
                SetAlarmed(false);
            } else {
                propel = Vector2(controller->x, controller->y);
                if (controller->isAlarmed)
                    hasBeenAlarmed = true;
                SetAlarmed(controller->isAlarmed);
                if (holdCooldown->IsFinished())
                    Propel(0.12f, propelSpeed);
                // Counts the steps in which the controller wants to fire and shoots on the 15th. A
                // pause keeps the count; panic and booting set it back to 0.
                if (controller->offensiveAction && ++shooting >= 15) {
                    Shoot();
                    shooting = 0;
                }
            }
        }
    }
    controller = CurrentController();
    if (!isDestroyed && isAlarmed && controller && controller->utilityAction && visionCone)
        aabb.UpdateAdd(visionCone->aabb);
    // The collision handlers set this flag. Clearing it so late leaves the last contact readable
    // for the whole step above.
    collided = false;
    const bool raise = controller && controller->defensiveAction && holdTracker == 0;
    // Written in each flying step, so the shield drops as soon as the controller stops asking for
    // it or something takes hold of the drone.
    shield->set_Active(raise && canActivateShield);
    if (shield->get_Active()) {
        const Vector2 aim = ControllerAim();
        // The shield sits out from the middle along the aim: (0, -1) puts it 40 units above. With
        // no aim it keeps its old normal, since a zero one would face nowhere.
        shield->Move(get_Position() + aim * 40.0f, Unit(aim).LengthSquared() > 0 ? Unit(aim) : shield->Normal());
    }
}

// ---------------------------------------------------------------- flight

void SentryDrone::AddForce(Vector2 force, float weightFactor)
{
    // The weight point gets 0.8 of the force times the factor. A thrust of 0.12 along a unit
    // propel gives the body 0.12 and the weight 0.096, or 0.672 when running with a factor of 7.
    if (body->CanSimulate() || body->receiveForcesWhenStatic)
        bodyPoint->AddForce(force);
    if (weightBody->CanSimulate() || weightBody->receiveForcesWhenStatic)
        weightBodyPoint->AddForce(force * 0.8f * weightFactor);
}

void SentryDrone::Propel(float thrust, float weightFactor)
{
    AddForce(propel * thrust, weightFactor);
    const Vector2 v = bodyPoint->Velocity();
    const float s = v.Length();
    // Draws the speed towards the range from 1.5 to 4 by a fifth of the gap: 6 becomes 5.6 and 1
    // becomes 1.1. In between it is left alone, and a body at rest has no direction to speed up
    // in.
    if (s > 0.0f) {
        const Vector2 u = v / s;
        if (s > 4.0f)
            bodyPoint->SetVelocity(v - u * ((s - 4.0f) * 0.2f));
        else if (s < 1.5f)
            bodyPoint->SetVelocity(v - u * ((s - 1.5f) * 0.2f));
    }
    // Keeps the weight upright by pulling it towards a spot 10 units above the body. The body gets
    // the opposite force, so with both simulated the pair gains no push of its own.
    const Vector2 target = bodyPoint->Position() - Vector2(0, 10);
    const Vector2 d = weightBodyPoint->Position() - target;
    if (d.LengthSquared() > 0.0f) {
        // Damping grows as the weight nears its spot: at a distance of 2, k is 0.6 and damping
        // 0.32; from about 3.3 outwards it is 0. It acts on speeds relative to the mean, so it
        // calms the swing and not the flight.
        const float k = std::clamp(0.3f * d.Length(), 0.0f, 1.0f);
        const float damping = (1.0f - k) * 0.8f;
        const Vector2 mean = (bodyPoint->Velocity() + weightBodyPoint->Velocity()) * 0.5f;
        if (body->CanSimulate() || body->receiveForcesWhenStatic)
            bodyPoint->AddForce(d * 0.02f - (bodyPoint->Velocity() - mean) * damping);
        if (weightBody->CanSimulate() || weightBody->receiveForcesWhenStatic)
            weightBodyPoint->AddForce(d * -0.02f - (weightBodyPoint->Velocity() - mean) * damping);
    }
    Exhaust();
}

void SentryDrone::Exhaust()
{
    ParticleSystemSet* particles = machines->Particles();
    if (!particles)
        return;
    Engine::EngineRandom& random = machines->Random();
    // The sideways speed follows the starting offset: a spark born 5 units to the right drifts
    // right at 1, so the jet fans out.
    const float x = 10.0f * Engine::RandomExtensions::NextFloat(random) - 5.0f;
    const float down = 4.0f + Engine::RandomExtensions::NextFloat(random);
    particles->Sparks().AddParticle(bodyPoint->Position() + Vector2(x, 16), Vector2(0.2f * x, down),
                                    3.0f * 3.14159265358979f, nullptr, 0.2f);
}

// The angle is stored as cosine and sine so that Update can turn propel by it in each panic step
// without new trigonometry.
void SentryDrone::NewPanicSpin()
{
    const float a = 0.12f * Engine::RandomExtensions::NextFloat(machines->Random()) - panicDeviation;
    panicSpinDirection = Vector2(std::cos(a), std::sin(a));
}

// ---------------------------------------------------------------- collisions and holding

void SentryDrone::OnWallCollision(Physics::Body& own, const Physics::WallCollision& contact)
{
    // The physics leaves the contact's velocity empty: the body's speed into the wall is the one
    // it had when the step began.
    Vector2 impact = contact.velocity;
    if (impact.LengthSquared() <= 0.0f)
        impact = &own == weightBody.get() ? weightStepVelocity : stepVelocity;
    // A working drone feels half the speed, so the limit of 4 below means more than 8 in truth: a
    // hit at 10 counts as 5 and hurts, one at 8 does not.
    if (!isDestroyed && !isOff)
        impact = impact * 0.5f;
    const float speed = impact.Length();
    const Vector2 lower = bodyPoint->Position();
    if (isDestroyed || isOff) {
        destroyedImpactSound->TryPlayImpact(nullptr, lower, speed);
        return;
    }
    // Walls hurt a drone that was held a moment ago, as when it is thrown. In free flight it just
    // turns its thrust away from the wall; a panicking drone spins on from there, while a steered
    // one takes its controller's direction in the next step.
    if (speed > 4.0f && damageCooldown->IsFinished() && !holdCooldown->IsFinished()) {
        destroyedImpactSound->TryPlayImpact(nullptr, lower, speed);
        NewPanicSpin();
        _Hurtable_Hurt(Engine::HurtType::MELEE, nullptr, 1.0f, contact.normal, contact.offset, nullptr);
    } else {
        normalImpactSound->TryPlayImpact(nullptr, lower, speed);
        propel = contact.normal;
    }
    collided = true;
}

void SentryDrone::OnCollision(const Physics::BodyCollision& collision)
{
    Physics::Body* own = collision.a;
    Physics::Body* other = collision.b;
    if (!other || other == body.get() || other == weightBody.get())
        return;
    if (other->collisionTypeA == Physics::BodyType::SINGLE_POINT_BODY_A &&
        static_cast<Physics::Bodies::SinglePointBody*>(other)->sponge <= 0.5f)
        return;
    const Vector2 impact = collision.velocityDifference * 0.4f;
    // The same rule as for walls, turned outwards: a drone held a moment ago hurts what it hits,
    // and otherwise it turns its thrust away from the contact.
    if (damageCooldown->IsFinished() && !holdCooldown->IsFinished()) {
        Components::ImpactSound& sound = isDestroyed ? *destroyedImpactSound : *normalImpactSound;
        sound.TryPlayImpact(other, own ? own->center->Position() : get_Position(), impact);
        world->SpeedHurt(true, collision.positionDifference, collision.velocityDifference, this, *other, 1.0f);
    } else {
        propel = -Unit(collision.positionDifference);
    }
    collided = true;
}

Physics::Body* SentryDrone::_Holdable_Hold(Physics::Body* held, Engine::GameObject* holder, Vector2 position,
                                           Vector2 angle, Engine::HoldType holdType, float)
{
    // Without a body nothing is pulled, but the hold still counts: the cooldowns and the side
    // below are set all the same.
    if (held)
        held->Hold(position, 0.05f);
    holdAngle = angle;
    // Progress restarts only when the last hold has lapsed, so a steady grip goes on counting. The
    // test must come before holdCooldown is set below, or it would never find the cooldown
    // finished.
    if (holdCooldown->IsFinished())
        holdProgress->Set();
    // A cobweb's pull is nobody's: the drone stays on its own side.
    const bool forced = holdType == Engine::HoldType::COBWEB;
    holdAffiliation = !holder || forced ? AffiliationType::HUMAN_DEVICES
                                        : static_cast<AffiliationType>(holder->get_Affiliation());
    // Renewed by each call. Until it runs out, Update gives the drone weight and withholds its
    // thrust.
    holdCooldown->Set();
    holdTracker = 2;
    return held;
}

Scene::ObjectSystem* SentryDrone::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new SentryDroneSystem(subtype);
}

// ---------------------------------------------------------------- the system

SentryDroneSystem::SentryDroneSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<SentryDrone>(Scene::ObjectTypeOrder::SENTRY_DRONE, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE, 60);
    SetLayer(Scene::ObjectLayers::ENEMIES, 60);
    SetLayer(Scene::ObjectLayers::ADDITIVE, 60);
}

void SentryDroneSystem::Add(SentryDrone& drone) { entities.push_back(&drone); }

void SentryDroneSystem::Update()
{
    for (SentryDrone* drone : entities)
        drone->Update();
}

void SentryDroneSystem::DrawEnemies(Graphics::BatchManager& batches)
{
    for (SentryDrone* drone : entities)
        drone->Draw(batches);
}

void SentryDroneSystem::DrawAdditive(Graphics::BatchManager& batches)
{
    for (SentryDrone* drone : entities)
        drone->DrawAdditive(batches);
}

// ---------------------------------------------------------------- the registry

void SentryDrone::Describe(Reflection::TypeBuilder<SentryDrone>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SentryDrone", vorluneModule).Base<Engine::GameObject>();
    // Scripts can call these three in whatever state the drone is in, hence the isDestroyed tests
    // in SetOn and SetDerelict.
    type.Method("SetOn", &SentryDrone::SetOn).Mark<Reflection::ScriptCallable>();
    type.Method("SetOff", &SentryDrone::SetOff).Mark<Reflection::ScriptCallable>();
    type.Method("SetDerelict", &SentryDrone::SetDerelict).Mark<Reflection::ScriptCallable>();
}

void SentryDrone::SentryDroneBrain::Describe(Reflection::TypeBuilder<SentryDroneBrain>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SentryDrone+SentryDroneBrain", vorluneModule).Base<Components::Brain>();
}

void SentryDroneSystem::Describe(Reflection::TypeBuilder<SentryDroneSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SentryDroneSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

namespace {

const Reflection::Registration<SentryDrone> droneRegistration;
const Reflection::Registration<SentryDrone::SentryDroneBrain> brainRegistration;
const Reflection::Registration<SentryDroneSystem> systemRegistration;

} // namespace

} // namespace Zividuz::Gameplay::Objects
