/*
 * Runs a small flying machine made of three points, two wings and a centre, tied by distance
 * joints. Initialize or Data::OnLoad sets up the controller, InitializeForLoad builds the parts,
 * and Deploy puts them into the world. Each step Update handles water, reads the brain's
 * controller and applies the flight forces. Collisions, hurts and holds arrive between steps and
 * change the stun timer and hold counter that Update reads. Explode shows the blast and ends in
 * Destroy, which takes the drone out of the world but keeps its parts until Release.
 */
#include "gameplay/objects/machines/ScoutDrone.h"

#include "engine/errors/EngineException.h"
#include "engine/math/RandomExtensions.h"
#include "engine/services/GameSystem.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundPath.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Physics::GrabPriority;

constexpr const char* droneRecord = "Zividuz.Gameplay.Objects.ScoutDrone+Data";
const Sounds::SoundPath speedParameter{"scout_drone_speed"};
const Sounds::SoundPath alarmParameter{"is_alarmed"};
const Sounds::SoundPath idParameter{"id"};

// A zero vector has no direction and becomes (1, 0), so callers never divide by zero; (3, 4)
// becomes (0.6, 0.8).
Vector2 SafeUnit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2(1, 0);
}

// Shortens a long vector and keeps its direction: (30, 40) with a limit of 8 becomes (4.8, 6.4).
// Shorter ones pass unchanged.
Vector2 ClampLength(Vector2 v, float max)
{
    const float length = v.Length();
    return length > max ? v * (max / length) : v;
}

bool Submerged(const Physics::Body& body) { return body.GetFluidSubmergence().depth > 0.0f; }

// The world a restored drone runs in: the restore's own (a headless world), else one over the game.
IMachineWorld& RestoringWorld(Saves::DataInstances& instances, Saves::World* game, std::unique_ptr<IMachineWorld>& owned)
{
    // A world provided by the restore is borrowed. One made here goes into `owned`, so the drone
    // keeps it alive for as long as it needs it.
    if (IMachineWorld* provided = instances.Service<IMachineWorld>())
        return *provided;
    if (!game)
        throw Engine::EngineException(std::string(droneRecord) + ": no level to restore into.");
    owned = MakeGameMachineWorld(*game);
    return *owned;
}

} // namespace

// The bounce sounds are heard by the AI through the machines' own world.
class ScoutDrone::ImpactWorld final : public Components::IImpactSoundWorld {
public:
    // Borrows the machine's world, which must outlive this adapter.
    explicit ImpactWorld(IMachineWorld& world) : world(world) {}
    const Engine::IEngineTime& Clock() override { return world.Clock(); }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world.FindSoundDescription(path);
    }
    void PlayAIOneShot(Vector2 position, Vector2 velocity, float volume, float loudness, Sounds::SoundDescription* sound,
                       Sounds::AISoundType type) override
    {
        // Without AI sound propagation the bounce is not played at all.
        if (Sounds::IAISoundPropagation* ai = world.AISound())
            ai->PlayOneShot(position, velocity, volume, loudness, sound, type, false, nullptr);
    }

private:
    IMachineWorld& world;
};

// ---------------------------------------------------------------- the brain

ScoutDrone::ScoutDroneBrain::ScoutDroneBrain(ScoutDrone& drone)
    : Brain(drone, 0.0f, Engine::ControlsVariant::MONSTER), drone(drone)
{
}

// ---------------------------------------------------------------- the drone

ScoutDrone::ScoutDrone() : GameObject(capabilities) {}

ScoutDrone::~ScoutDrone() { Release(); }

void ScoutDrone::DisposeManaged() { Release(); }

// Can run more than once: each pointer is tested and then reset, and disposal, destruction and
// InitializeForLoad all come here. Joints go before bodies and bodies before points, because each
// was built on raw pointers to the points.
void ScoutDrone::Release()
{
    if (droneSoundSource)
        droneSoundSource->ReleaseNow();
    droneSoundSource.reset();
    for (auto* j : {&joint, &leftCenterJoint, &rightCenterJoint})
        if (*j)
            (*j)->RemoveReferences();
    joint.reset();
    leftCenterJoint.reset();
    rightCenterJoint.reset();
    for (auto* b : {&left, &center, &right})
        if (*b)
            (*b)->RemoveReferences();
    left.reset();
    center.reset();
    right.reset();
    leftPoint.reset();
    centerPoint.reset();
    rightPoint.reset();
}

// Places a new drone. Position, deployment flag and controller must be set before
// InitializeForLoad, which reads all three. A second call reuses the controller it already owns.
ScoutDrone& ScoutDrone::Initialize(IMachineWorld& w, Vector2 at, bool deployed, float heuristicMultiplier)
{
    position = at;
    isDeployed = deployed;
    if (!ownedController)
        ownedController = std::make_unique<AI::ScoutDroneController>();
    aiController = ownedController.get();
    aiController->Initialize(w, heuristicMultiplier);
    // Without this a placed drone's mind would take the level's origin for its hover point.
    aiController->SetHome(at);
    InitializeForLoad(w);
    return *this;
}

// Builds everything that is not saved, for a new and a restored drone alike. It drops the old
// parts first, so it may be called again on the same object.
void ScoutDrone::InitializeForLoad(IMachineWorld& w)
{
    Release();
    world = &w;
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    const auto makePoint = [](Vector2 at) { return std::make_unique<Physics::PhysicalPoint>(at, Vector2(), 1.0f, 0.95f, 1.0f); };
    // The points start around the origin, already spread by `extent` as in level flight; Deploy
    // later moves all three together.
    leftPoint = makePoint(-extent);
    centerPoint = makePoint(Vector2());
    rightPoint = makePoint(extent);
    const auto makeBody = [&](Physics::PhysicalPoint* point, float radius, float raycastMultiplier) {
        auto body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, point, radius, raycastMultiplier, false,
                                                                       1.0f);
        // The pointer leads from a body back to its drone, which is how collision code tells what
        // it has hit. The three parts share it, and the flag below uses that to keep them from
        // colliding with each other.
        body->userData = this;
        body->grabImportance = GrabPriority::CANT_GRAB_HURT;
        body->wallCollisionVelocityDecay = 1.0f;
        body->noCollisionIfSameUserData = true;
        return body;
    };
    left = makeBody(leftPoint.get(), 6.0f, 1.0f);
    right = makeBody(rightPoint.get(), 6.0f, 1.0f);
    center = makeBody(centerPoint.get(), 10.0f, 2.0f);
    // The wings neither bounce nor repel; the centre does, and it alone has collision handlers, so
    // damage, bounce sounds and crashes all come from the centre.
    for (auto* wing : {left.get(), right.get()}) {
        wing->restitution = 0.0f;
        wing->sponge = 0.0f;
        wing->repel = 0.0f;
    }
    center->restitution = 0.7f;
    center->repel = 0.01f;
    center->collisionFlags = static_cast<CollisionMask>(centerFlags);
    center->collideWith = static_cast<CollisionMask>(centerCollidesWith);
    center->OnCollision.Subscribe([this](const Physics::BodyCollision& bc) { Center_OnCollision(bc); });
    center->OnWallCollision.Subscribe(
        [this](Physics::Body& body, const Physics::WallCollision& wc) { Center_OnWallCollision(body, wc); });
    joint = std::make_unique<Physics::DistanceJoint>(&physics, leftPoint.get(), rightPoint.get(), -1.0f);
    leftCenterJoint = std::make_unique<Physics::DistanceJoint>(&physics, leftPoint.get(), centerPoint.get(), -1.0f);
    rightCenterJoint = std::make_unique<Physics::DistanceJoint>(&physics, rightPoint.get(), centerPoint.get(), -1.0f);
    for (auto* j : {joint.get(), leftCenterJoint.get(), rightCenterJoint.get()}) {
        j->hardness = 0.6f;
        // Joints join the world as they are made; an undeployed drone keeps them out.
        j->Deactivate();
    }
    stabilityController = Engine::PIDController(0.12f, 0.0f, 0.8f);
    hoveringController = Engine::PIDController(0.06f, 0.002f, 0.2f);
    const Engine::IEngineTime& clock = w.Clock();
    // The timers need the world's clock, so they cannot exist before this point.
    cameraFlash.emplace(clock, 0.2f);
    bombAlarm.emplace(clock, 0.1f);
    stunTimer.emplace(clock, 4.0f);
    hurtCooldown.emplace(clock, 0.5f);
    droneUp = &w.Sprites("Objects/scout_drone_0");
    droneMid = &w.Sprites("Objects/scout_drone_1");
    droneDown = &w.Sprites("Objects/scout_drone_2");
    propUp = &w.Sprites("Objects/scout_drone_propeller_0");
    propMid = &w.Sprites("Objects/scout_drone_propeller_1");
    propDown = &w.Sprites("Objects/scout_drone_propeller_2");
    sawSound = w.FindSoundDescription("sounds/scout_drone/scout_drone_saw_damage");
    explosionSound = w.FindSoundDescription("sounds/scout_drone/scout_drone_explosion");
    droneSound = w.FindSoundDescription("sounds/scout_drone/scout_drone");
    shutterSound = w.FindSoundDescription("sounds/scout_drone/scout_photoshot");
    impactWorld = std::make_unique<ImpactWorld>(w);
    impactSound = std::make_unique<Components::ImpactSound>(*impactWorld, "sounds/scout_drone/scout_drone_bounce",
                                                            "sounds/scout_drone/scout_drone_bounce");
    // No parameter is known until PlayDroneSound looks it up; SetLoopParameter ignores negative
    // indices until then.
    speedIndex = alarmIndex = -1;
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        droneSoundSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    light1.reset();
    light2.reset();
    alarmLight.reset();
    // Without lighting the three lights stay empty, which Update and DrawFrame test for.
    if (Scene::Lighting* lighting = w.Lighting()) {
        light1.emplace(lighting->CreateLight(Vector2(), 900, 32, Color::White(), true, 1.0f, 63));
        light2.emplace(lighting->CreateLight(Vector2(), 350, 32, Color::White(), false, 1.0f, 63));
        alarmLight.emplace(lighting->CreateLight(Vector2(), 64, 32, Color(255, 0, 0), false, 1.0f, 63));
    }
    brain = std::make_unique<ScoutDroneBrain>(*this);
    // The controller is borrowed through `aiController`. The owned one steps in when none is set,
    // and it must learn which drone it steers.
    if (!aiController)
        aiController = ownedController.get();
    if (aiController)
        aiController->controllee = this;
    aabb = Engine::AABB(-14, -6, 14, 6);
    // No reset here: the controller keeps what Initialize or OnLoad has just given it.
    if (isDeployed)
        Deploy(position, 0.0f, false);
}

// Starts a flight, also for a drone that Destroy has taken out. Both thrusts begin at `yThrust`,
// and the steering controllers forget their past so that an old error gives no jolt. Water is
// ignored for the first `waterImmunitySteps` steps.
void ScoutDrone::Deploy(Vector2 at, float yThrust, bool reset)
{
    waterImmunityCounter = waterImmunitySteps;
    waterStun = false;
    thrustL = thrustR = yThrust;
    isBombFuseActive = false;
    stabilityController.Reset();
    hoveringController.Reset();
    for (auto* b : {right.get(), center.get(), left.get()})
        b->Activate();
    for (auto* j : {leftCenterJoint.get(), rightCenterJoint.get(), joint.get()})
        j->Activate();
    for (auto* b : {right.get(), center.get(), left.get()})
        b->SetIsDynamic(true);
    TeleportTo(at);
    holdCounter = 0;
    if (droneSoundSource)
        droneSoundSource->Stop();
    PlayDroneSound();
    isDeployed = true;
    if (reset && aiController)
        aiController->Reset();
    // A fresh drone passes through the layers it could attack; Update adds them to the mask at the
    // first offensive action.
    center->collideWith &= ~static_cast<CollisionMask>(aggressiveMask);
}

void ScoutDrone::TeleportTo(Vector2 at)
{
    rightPoint->TeleportTo(at + extent);
    leftPoint->TeleportTo(at - extent);
    centerPoint->TeleportTo(at);
    // The points were moved by hand, so the boxes and buckets are refreshed here; until then a
    // query would find the bodies at the old spot.
    for (auto* b : {right.get(), left.get(), center.get()}) {
        b->UpdateAABB();
        b->UpdateBucketIfActive();
    }
}

void ScoutDrone::Follow(Engine::Handle<> handle)
{
    if (aiController)
        aiController->Follow(handle);
}

uint32_t ScoutDrone::get_Affiliation()
{
    // While something holds the drone it counts for the side that _Holdable_Hold stored, so a
    // grabbed drone can change sides for as long as the hold lasts.
    return holdCounter > 0 ? holdAffiliation : static_cast<uint32_t>(AffiliationType::HUMAN_DEVICES);
}

Vector2 ScoutDrone::Position() const { return centerPoint->Position(); }
Vector2 ScoutDrone::Velocity() const { return centerPoint->Velocity(); }
// The unit vector from the left wing to the right one: (1, 0) when level, and also when the two
// points coincide.
Vector2 ScoutDrone::Normal() const { return SafeUnit(rightPoint->Position() - leftPoint->Position()); }
Vector2 ScoutDrone::_Followable_Position(float lerp) { return centerPoint->Interpolate(lerp); }
Vector2 ScoutDrone::get__Followable_ChamberPosition() { return centerPoint->Position(); }
Vector2 ScoutDrone::get__Followable_Velocity() { return centerPoint->Velocity(); }

bool ScoutDrone::_Impaleable_IsBodyPartImpalable(Body*, bool& removeExistingSpikes)
{
    removeExistingSpikes = false;
    return !IsStunned();
}

Physics::Body* ScoutDrone::_Impaleable_GetClosestPart(Vector2) { return center.get(); }
Vector2 ScoutDrone::_Impaleable_GetImpalementNormal(Body*) { return Normal(); }

void ScoutDrone::AddForceToAll(Vector2 force)
{
    left->AddForce(force);
    center->AddForce(force);
    right->AddForce(force);
}

void ScoutDrone::PlayDroneSound()
{
    if (!droneSoundSource)
        return;
    droneSoundSource->PlaySound(droneSound);
    // The indices are looked up after each start of the loop, before any parameter is set.
    speedIndex = droneSoundSource->GetParameterIndex(speedParameter);
    alarmIndex = droneSoundSource->GetParameterIndex(alarmParameter);
    const int32_t id = droneSoundSource->GetParameterIndex(idParameter);
    float ignored = 0;
    // Spreads drones over eight variants of the loop, 0 to 7: a centre with uniqueID 21 gets 5.
    // Nobody needs the last value, hence `ignored`.
    SetLoopParameter(id, static_cast<float>(center->uniqueID % 8u), ignored);
}

void ScoutDrone::SetLoopParameter(int32_t index, float value, float& last)
{
    // The value is remembered even when no loop is playing to receive it.
    last = value;
    if (index >= 0 && droneSoundSource && droneSoundSource->IsPlaying())
        droneSoundSource->SetParameter(index, value);
}

void ScoutDrone::Update()
{
    // Allows one new recoil for the coming step; see Center_OnCollision.
    hasAlreadyCollided = false;
    if (droneSoundSource)
        droneSoundSource->Update(centerPoint->Position(), centerPoint->Velocity());
    const Engine::AABB& a = left->AABB();
    const Engine::AABB& b = right->AABB();
    // The box spans both wings and is refreshed before the deployment test, so it is kept up for
    // an undeployed drone too.
    aabb = Engine::AABB(std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                        std::max(a.maxY, b.maxY));
    if (!isDeployed)
        return;

    // Water.
    if (waterImmunityCounter > 0) {
        --waterImmunityCounter;
    } else {
        if (Submerged(*center)) {
            // The stun is set once, on the first submerged step, so that its time can run on while
            // the drone stays under.
            if (!waterStun) {
                stunTimer->Set();
                waterStun = true;
            }
        } else {
            // Leaving the water calls off the explosion, but the stun already started runs to its
            // end.
            waterStun = false;
        }
        // A drone still under water once more than 1.0 has passed on the timer blows up. Another
        // hit that sets the stun again also starts this wait again.
        if (waterStun && (stunTimer->TimeDifference() > 1.0 || stunTimer->IsFinished())) {
            Explode(centerPoint->Position());
            waterStun = false;
        }
    }
    // A drowned drone has left the world: nothing below may put its bodies back.
    if (!isDeployed)
        return;

    brain->Update();
    // Without a controller the drone has no input and aims along (0, 1).
    inputX = inputY = aimX = 0;
    aimY = 1;
    const Vector2 p0 = centerPoint->Position();
    if (Engine::Controller* c = brain->Controller()) {
        if (c->isMoving) {
            inputX = c->x;
            inputY = c->y;
        }
        // The mask stays widened after the action ends; the fuse itself follows the controller on
        // each step.
        if (c->offensiveAction) {
            isBombFuseActive = true;
            center->collideWith |= static_cast<CollisionMask>(aggressiveMask);
        } else {
            isBombFuseActive = false;
        }
        aimX = c->aimX;
        aimY = c->aimY;
        // A new picture waits until the last flash has ended, so holding the action down gives one
        // shutter sound per flash.
        if (c->utilityAction && cameraFlash->IsFinished()) {
            world->PlayOneShot(p0, 1.0f, shutterSound);
            cameraFlash->Set();
        }
    }

    const bool stunned = IsStunned();
    // Stun wins over the controller, which may have lit the fuse earlier in this same step.
    if (stunned)
        isBombFuseActive = false;
    if (isBombFuseActive) {
        SetLoopParameter(alarmIndex, 1.0f, lastAlarm);
        // Restarted each time it runs out, the short timer makes the alarm light blink for as long
        // as the fuse is lit.
        if (bombAlarm->IsFinished())
            bombAlarm->Set();
        if (alarmLight)
            alarmLight->SetPosition(p0);
    } else {
        SetLoopParameter(alarmIndex, 0.0f, lastAlarm);
    }

    const Vector2 n = Normal();
    // Cosine and sine of the tilt, the sine negated: level gives 1 and 0, while n = (0.6, 0.8)
    // gives 0.6 and -0.8.
    const float c = n.X, s = -n.Y;
    const Vector2 p = centerPoint->Position();

    if (holdCounter > 0) {
        // The hold ends by itself unless _Holdable_Hold renews it. On the last step the wings and
        // joints come back, and the wings are put beside the centre, because they stayed behind
        // while it was carried; otherwise the joints would pull across that gap.
        --holdCounter;
        if (holdCounter == 0) {
            for (auto* wing : {left.get(), right.get()}) {
                wing->SetIsDynamic(true);
                wing->Activate();
            }
            for (auto* j : {joint.get(), leftCenterJoint.get(), rightCenterJoint.get()})
                j->Activate();
            leftPoint->TeleportTo(p - extent);
            rightPoint->TeleportTo(p + extent);
        }
    }

    // Both branches write decay and grab priority on each step, so a drone recovers its flying
    // values on the first step after the stun without any separate event.
    if (stunned) {
        if (droneSoundSource && droneSoundSource->IsPlaying())
            droneSoundSource->Stop();
        for (auto* point : {leftPoint.get(), centerPoint.get(), rightPoint.get()})
            point->decay = 0.99f;
        for (auto* b : {left.get(), center.get(), right.get()})
            b->grabImportance = GrabPriority::VERY_DANGEROUS;
    } else {
        if (droneSoundSource && !droneSoundSource->IsPlaying())
            PlayDroneSound();
        for (auto* b : {left.get(), center.get(), right.get()})
            b->grabImportance = GrabPriority::CANT_GRAB_HURT;
        for (auto* point : {leftPoint.get(), centerPoint.get(), rightPoint.get()})
            point->decay = 0.95f;
        if (holdCounter > 0) {
            // A held drone gives no thrust. The resets keep errors from building up that would
            // throw it about on release.
            stabilityController.Reset();
            hoveringController.Reset();
            SetLoopParameter(speedIndex, 0.0f, lastSpeed);
        } else {
            const Vector2 v = centerPoint->Velocity();
            // The error is zero when level and grows faster than the tilt: n = (0.6, 0.8) gives
            // -0.4 * -0.8 = 0.32. The input term shifts the balance, so the drone leans into its
            // movement.
            const float stab = stabilityController.Update((c - 1.0f) * s - 0.015f * inputX);
            // Steers the vertical speed towards a fifth of the input: level, with inputY -5 and
            // v.Y 1, the error is -1 - 1 = -2. At a tilt of 60 degrees or more the error is zero,
            // since thrust would then push mostly sideways.
            const float hover = hoveringController.Update(c > 0.5f ? c * (0.2f * inputY - v.Y) : 0.0f);
            // The two wings get opposite shares of `stab`, which turns the drone. Each thrust
            // covers a tenth of the way to its limited target per step: from 0 towards 0.5 it goes
            // to 0.05, then 0.095.
            thrustL += (std::clamp(hover + stab, -0.5f, 0.5f) - thrustL) * 0.1f;
            thrustR += (std::clamp(hover - stab, -0.5f, 0.5f) - thrustR) * 0.1f;
            // For a level drone this is (0, 1), so a negative thrust is the one that pushes
            // towards smaller Y.
            const Vector2 up(-n.Y, n.X);
            left->AddForce(up * thrustL);
            right->AddForce(up * thrustR);
            SetLoopParameter(speedIndex, v.Length(), lastSpeed);
            // Sideways force is capped: an inputX of 30 would give 0.3 and is cut to 0.25.
            const Vector2 side(std::clamp(0.01f * inputX, -0.25f, 0.25f), 0.0f);
            left->AddForce(side);
            right->AddForce(side);
            // A weak spring draws each wing towards its level place beside the centre, with 0.005
            // of the gap as force.
            left->AddForce(((p - extent) - leftPoint->Position()) * 0.005f);
            right->AddForce(((p + extent) - rightPoint->Position()) * 0.005f);
        }
    }

    if (IsFlashing() && light1 && light2) {
        const Vector2 aim = SafeUnit(Vector2(aimX, aimY));
        // The slope of the cone's edge follows the light: 0.3 at full intensity, narrowing to 0.2
        // as the flash fades. DrawFrame sets that intensity.
        light1->SetPie(aim, SafeUnit(Vector2(1.0f, 0.1f * light1->intensity + 0.2f)));
        light1->SetPosition(p + aim * 8.0f);
        light2->SetPosition(p);
    }

    if (holdCounter != 0)
        return;
    // True while the tilt is below 45 degrees, that is while |n.Y| is less than n.X. With n =
    // (0.6, 0.8), n.Y - n.X is 0.2 and the drone is outside.
    const bool inside = n.X + n.Y > 0.0f && n.Y - n.X < 0.0f;
    if (!inside) {
        // Pulls each wing towards the 45-degree diagonal on the side it has tipped to. The gap is
        // cut to 8, so the force is at most 1.6. This also runs while stunned, so a falling drone
        // does not turn over freely.
        const Vector2 d = rightPoint->Position().Y > leftPoint->Position().Y ? Vector2(1, 1) : Vector2(1, -1);
        left->AddForce(ClampLength((p - d * 8.0f) - leftPoint->Position(), 8.0f) * 0.2f);
        right->AddForce(ClampLength((p + d * 8.0f) - rightPoint->Position(), 8.0f) * 0.2f);
    }
}

void ScoutDrone::Center_OnCollision(const Physics::BodyCollision& bc)
{
    if (!bc.b)
        return;
    const Vector2 impact = bc.a->center->Position() + bc.positionDifference;
    // A stunned drone is a missile: if the knock, with its speed cut to a third, hurts what it
    // hits, the drone explodes. The cooldown, set when a cobweb first takes it, holds this back
    // for a moment.
    if (IsStunned() && hurtCooldown->IsFinished() && world &&
        world->SpeedHurt(true, bc.positionDifference, bc.velocityDifference * 0.33f, this, *bc.b, 0.2f))
        Explode(impact);
    Engine::GameObject* o = bc.b->userData;
    // Tentacles and other drones return before the last line, so touching them does not end a
    // hold.
    if (dynamic_cast<GrabSkill::TentacleBodyUserData*>(o) || dynamic_cast<ScoutDrone*>(o))
        return;
    if (o && !Affiliations::CanInflictDamage(this, o))
        return;
    const Engine::Controller* c = brain ? brain->Controller() : nullptr;
    const bool verlet = dynamic_cast<VerletObject::VerletUserData*>(o) != nullptr;
    const bool obstacle = dynamic_cast<Obstacle*>(o) != nullptr;
    // The saws cut during an offensive action, and an obstacle is cut even without one.
    const bool wantsSaw = (c && c->offensiveAction) || obstacle;
    if (!verlet && !IsStunned() && wantsSaw && o && o->Is(Engine::Interface::HURTABLE) &&
        o->_Hurtable_AbsorbsDamage(Engine::HurtType::SAW_BLADES, nullptr)) {
        // Points from the drone to the target; coinciding centres give (1, 0) instead of a
        // division by zero.
        const Vector2 g = SafeUnit(bc.positionDifference);
        world->PlayOneShot(centerPoint->Position(), 1.0f, sawSound);
        o->_Hurtable_Hurt(Engine::HurtType::SAW_BLADES, this, 1.0f, g * 5.0f, impact, bc.b);
        // Living targets push the drone back. Several contacts in one step give one recoil,
        // otherwise the forces would add up; an obstacle gives none, so the drone can cut its way
        // through.
        if (!obstacle) {
            stabilityController.Reset();
            hoveringController.Reset();
            if (!hasAlreadyCollided) {
                AddForceToAll(g * -2.5f);
                hasAlreadyCollided = true;
            }
        }
    }
    // A running hold is cut to its last step, and the next Update then brings the wings back. A
    // counter of 0 stays 0.
    holdCounter = std::min(holdCounter, 1);
}

void ScoutDrone::Center_OnWallCollision(Physics::Body& body, const Physics::WallCollision& wc)
{
    holdCounter = std::min(holdCounter, 1);
    const float speed = wc.velocity.Length();
    // A contact that TryPlayImpact turns down ends here, so it cannot set off the explosion below
    // either.
    if (!impactSound || !impactSound->TryPlayImpact(nullptr, body.center->Position(), wc.velocity, speed))
        return;
    // A stunned drone breaks on a wall at a speed above 12; a flying one just bounces.
    if (hurtCooldown->IsFinished() && IsStunned() && speed > 12.0f)
        Explode(wc.point);
}

// Works in two stages: the first hit stuns, and a further hit during the stun explodes the drone.
// Spike armour and harpoon pulls stun again without exploding it. Grabs do nothing, grab damage
// gives just the saw sound, and melee counts once the drone is stunned.
void ScoutDrone::_Hurtable_Hurt(Engine::HurtType type, GameObject*, float, Vector2 force, Vector2, Body*)
{
    using Engine::HurtType;
    if (type == HurtType::GRAB)
        return;
    if ((type == HurtType::MELEE || type == HurtType::MELEE_FORCED) && !IsStunned())
        return;
    if (type == HurtType::GRAB_HURT) {
        world->PlayOneShot(centerPoint->Position(), 1.0f, sawSound);
        return;
    }
    AddForceToAll(force * 3.0f);
    if (!IsStunned() || type == HurtType::SPIKE_ARMOR || type == HurtType::HARPOON_PULL)
        stunTimer->Set();
    else
        Explode(centerPoint->Position());
}

Physics::Body* ScoutDrone::_Holdable_Hold(Body* body, GameObject* holder, Vector2 at, Vector2, Engine::HoldType holdType,
                                          float smoothness)
{
    // The centre is the one part that can be held; null tells the holder that the hold failed.
    if (!body || body != center.get())
        return nullptr;
    // A negative value asks for the default of 0.1, which reaches the body as 0.05.
    if (smoothness < 0.0f)
        smoothness = 0.1f;
    // A grab lends the drone its holder's side; other kinds of hold leave it with the human
    // devices.
    holdAffiliation = holder && holdType == Engine::HoldType::GRAB ? holder->get_Affiliation()
                                                                   : static_cast<uint32_t>(AffiliationType::HUMAN_DEVICES);
    // The wings and joints leave the world, so the holder carries a single body. The test skips
    // this work on renewed holds.
    if (left->IsActive() || right->IsActive()) {
        for (auto* wing : {left.get(), right.get()}) {
            wing->SetIsDynamic(false);
            wing->Deactivate();
        }
        for (auto* j : {joint.get(), leftCenterJoint.get(), rightCenterJoint.get()})
            j->Deactivate();
    }
    // Set on the first step in the web alone; renewing it on each call would keep the drone from
    // exploding for as long as it hangs there.
    if (holdCounter == 0 && holdType == Engine::HoldType::COBWEB)
        hurtCooldown->Set();
    // The holder must call again before these steps run out. Each call also restarts the stun, so
    // a carried drone does not fly off.
    holdCounter = heldSteps;
    center->Hold(at, 0.5f * smoothness);
    stunTimer->Set();
    return center.get();
}

void ScoutDrone::Explode(Vector2 impactPosition)
{
    if (ParticleSystemSet* particles = world->Particles()) {
        const Vector2 one(1, 1);
        Engine::EngineRandom& random = world->Random();
        // Under water there is an electric discharge 16 long in a random direction, with 60
        // bubbles that carry the drone's velocity on. In air there are 30 sparks and 3 puffs of
        // smoke instead.
        if (Submerged(*center)) {
            const Vector2 direction = Engine::RandomExtensions::OnUnitCircle(random);
            particles->SpawnDischarge(impactPosition, impactPosition + direction * 16.0f, direction, Vector2(), 48, 1.0f,
                                      1.0f, 0);
            const Vector2 v = centerPoint->Velocity();
            for (int i = 0; i < 60; ++i)
                particles->Bubbles().AddParticleCore(
                    impactPosition, v + Engine::RandomExtensions::InsideUnitCircle(random), one, Color::White(), 0.0f,
                    nullptr, 1.0f);
        } else {
            for (int i = 0; i < 30; ++i)
                particles->Sparks().AddParticleCore(impactPosition,
                                                    Engine::RandomExtensions::InsideUnitCircle(random) * 10.0f, one,
                                                    Color::White(), 0.0f, nullptr, 1.0f);
            for (int i = 0; i < 3; ++i)
                particles->Smoke().AddParticleCore(impactPosition, Vector2(), one, Color::White(), 0.0f, nullptr, 1.0f);
        }
    }
    // Heard through the AI's sound propagation; without it the explosion is silent.
    if (explosionSound)
        if (Sounds::IAISoundPropagation* ai = world->AISound())
            ai->PlayOneShot(impactPosition, Vector2(), 1.0f, 1.0f, explosionSound, Sounds::AISoundType::TERRIFYING, false,
                            nullptr);
    world->ShakeCamera(5.0f, 0.2f);
    // Comes last, since the effects above still read the centre's water depth and velocity.
    Destroy();
}

// Ends the flight without freeing anything: bodies, joints and points stay allocated, so callers
// up the stack may go on using them and Deploy can bring the drone back.
void ScoutDrone::Destroy()
{
    if (droneSoundSource)
        droneSoundSource->Stop();
    isDeployed = false;
    // Out of the collision buckets and the step alike.
    for (auto* b : {left.get(), center.get(), right.get()}) {
        b->SetIsDynamic(false);
        b->Deactivate();
    }
    for (auto* j : {joint.get(), leftCenterJoint.get(), rightCenterJoint.get()})
        j->Deactivate();
    IncrementGeneration();
}

// ---------------------------------------------------------------- the drawing

ScoutDrone::Pose ScoutDrone::PoseFor(Vector2 velocity, int32_t n, float facing)
{
    Pose pose;
    const float vx = velocity.X, vy = velocity.Y;
    // An empty collection counts as one frame, which keeps the frame index from going below 0.
    n = std::max(n, 1);
    const float banked = std::abs(std::trunc(static_cast<float>(n) * 1.2f * vx));
    // Large or NaN speeds bank fully; the comparison keeps the cast in range.
    const int32_t k = banked < static_cast<float>(n - 1) ? static_cast<int32_t>(banked) : n - 1;
    // More sideways speed picks an earlier frame. With n = 5 and vx = -0.6, 5 * 1.2 * -0.6 is
    // -3.6, so k is 3, the frame is 1, facing is -1 and ks is -3. At rest k is 0, the last frame
    // is used and the old facing stays.
    pose.frame = n - 1 - k;
    pose.facing = vx > 0.0f ? 1.0f : vx < 0.0f ? -1.0f : facing;
    const float ks = static_cast<float>(k) * pose.facing;
    // Vertical speeds between -0.1 and 0.1 use the middle pose, so small wobbles while hovering do
    // not switch sprites.
    if (vy < -0.1f) {
        pose.pose = 0;
        pose.offsetB = Vector2(-ks, -6);
        pose.offsetF = Vector2(ks, -6);
    } else if (vy > 0.1f) {
        pose.pose = 2;
        pose.offsetB = Vector2(-ks, -8);
        pose.offsetF = Vector2(ks, -4);
    } else {
        pose.pose = 1;
        pose.offsetB = Vector2(-ks, -7);
        pose.offsetF = Vector2(ks, -5);
    }
    return pose;
}

void ScoutDrone::Draw(Graphics::BatchManager& batches) { DrawFrame(batches.lerp); }

void ScoutDrone::DrawFrame(float lerp)
{
    if (!isDeployed)
        return;
    const std::optional<Engine::AABB> visible = world->VisibleBounds();
    // Off-screen drones are skipped; without a camera there are no bounds and the drone is drawn.
    if (visible && !aabb.Overlaps(*visible))
        return;
    // The collision pass may be running: the drawing reads the points' display copies.
    const Vector2 r =
        holdCounter != 0 ? Vector2(1, 0) : SafeUnit(rightPoint->displayPosition - leftPoint->displayPosition);
    const Vector2 at = centerPoint->Interpolate(lerp);
    const Pose pose = PoseFor(centerPoint->displayVelocity, droneUp->Count(), facing);
    // Remembered so that a drone that stops keeps looking the way it last flew.
    facing = pose.facing;
    const Graphics::SpriteCollection* bodies[] = {droneUp, droneMid, droneDown};
    const Graphics::SpriteCollection* props[] = {propUp, propMid, propDown};
    (*bodies[pose.pose])[pose.frame].DrawRotated(at, r, Color::White(), pose.facing, 1.0f);
    DrawPropeller(*props[pose.pose], r, at, pose.offsetB, pose.offsetF);
    Scene::Lighting* lighting = world->Lighting();
    if (!lighting)
        return;
    if (IsFlashing() && light1 && light2) {
        // Both lights fade as the timer runs, the second faster: halfway they stand at 0.5 and
        // 0.25.
        const float fade = 1.0f - cameraFlash->Progress();
        light1->intensity = fade;
        light2->intensity = fade * fade;
        lighting->DrawLight(*light1);
        lighting->DrawLight(*light2);
    }
    if (IsAlarmBlinking() && alarmLight) {
        alarmLight->intensity = 1.0f - bombAlarm->Progress();
        lighting->DrawLight(*alarmLight);
    }
}

void ScoutDrone::DrawPropeller(const Graphics::SpriteCollection& sprite, Vector2 normal, Vector2 at, Vector2 offsetB,
                               Vector2 offsetF)
{
    // A stunned drone shows no propellers.
    if (IsStunned())
        return;
    // The picture changes every second step, and the front propeller runs one frame ahead so that
    // the two do not turn in unison.
    const uint64_t i = world->FrameCounter() / 2;
    // Turns an offset by the drone's tilt, with the normal as cosine and sine: for (0, 1), the
    // offset (-8, 0) becomes (0, -8).
    const auto rotate = [&](Vector2 v) {
        return Vector2(v.X * normal.X - v.Y * normal.Y, v.X * normal.Y + v.Y * normal.X);
    };
    sprite[i].DrawRotated(at + rotate(offsetB + Vector2(-8, 0)), normal, Color::White());
    sprite[i + 1].DrawRotated(at + rotate(offsetF + Vector2(9, 0)), normal, Color::White());
}

Scene::ObjectSystem* ScoutDrone::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new ScoutDroneSystem(subtype);
}

// ---------------------------------------------------------------- the records

void ScoutDrone::Describe(Reflection::TypeBuilder<ScoutDrone>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ScoutDrone", vorluneModule).Base<Engine::GameObject>();
    // The described name is Follow, but it binds FollowObject, not the handle version above.
    type.Method("Follow", &ScoutDrone::FollowObject);
    type.Method("SetImmuneToWater", &ScoutDrone::SetImmuneToWater);
    type.Property("IsDeployed", &ScoutDrone::get_IsDeployed);
}

void ScoutDrone::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(droneRecord, vorluneModule).Base<Saves::DataModel<>>();
    // These names describe the saved record, so renaming one would break the match with data
    // already written.
    type.Field("isDeployed", &Data::isDeployed);
    type.Field("isBombFuseActive", &Data::isBombFuseActive);
    type.Field("aiController", &Data::aiController);
    type.Field("leftPoint", &Data::leftPoint);
    type.Field("centerPoint", &Data::centerPoint);
    type.Field("rightPoint", &Data::rightPoint);
}

// Stun, hold, thrust and timers are not recorded; a restored drone starts with fresh ones from
// InitializeForLoad and Deploy. The controller goes in as a reference to a record of its own.
void ScoutDrone::Data::OnSave(Saves::DataInstances& instances, ScoutDrone& drone)
{
    isDeployed = drone.isDeployed;
    isBombFuseActive = drone.isBombFuseActive;
    aiController = instances.SaveRef(drone.aiController);
    leftPoint.CopyFrom(*drone.leftPoint);
    centerPoint.CopyFrom(*drone.centerPoint);
    rightPoint.CopyFrom(*drone.rightPoint);
}

void ScoutDrone::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, ScoutDrone& drone)
{
    // Checked before anything is built: a single NaN would spread through the joints to all three
    // points.
    for (const auto* point : {&leftPoint, &centerPoint, &rightPoint})
        if (!std::isfinite(point->p.X) || !std::isfinite(point->p.Y) || !std::isfinite(point->v.X) ||
            !std::isfinite(point->v.Y))
            MechanismRecords::Corrupted(droneRecord, point == &leftPoint ? "leftPoint"
                                                     : point == &centerPoint ? "centerPoint"
                                                                             : "rightPoint",
                                        "not finite");
    if (!instances.Load<AI::ScoutDroneController>(aiController))
        MechanismRecords::Corrupted(droneRecord, "aiController", "no scout drone controller");
    const std::string where = std::string(droneRecord) + ".aiController";
    // The load leaves the controller with the instances, while the drone must own it, so ownership
    // is taken over here.
    Reflection::Value owned = instances.TakeOwnership(aiController.i, where);
    if (!owned)
        MechanismRecords::Corrupted(droneRecord, "aiController", "no scout drone controller");
    auto* controller = static_cast<AI::ScoutDroneController*>(
        Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<AI::ScoutDroneController>(), where));
    // Let go after the cast has succeeded; if the cast throws, `owned` still holds the controller.
    owned.Release();
    drone.ownedController.reset(controller);
    drone.aiController = controller;
    IMachineWorld& w = RestoringWorld(instances, game, drone.ownedWorld);
    controller->controllee = &drone;
    controller->InitializeForLoad(w);
    // Must precede InitializeForLoad, which deploys the drone depending on this flag.
    drone.isDeployed = isDeployed;
    drone.InitializeForLoad(w);
    // The record has no position: the deployment above put the points at the placed spot.
    leftPoint.CopyTo(*drone.leftPoint);
    centerPoint.CopyTo(*drone.centerPoint);
    rightPoint.CopyTo(*drone.rightPoint);
    // The points have moved once more, so boxes and buckets must follow them again, as in
    // TeleportTo.
    for (auto* b : {drone.left.get(), drone.center.get(), drone.right.get()}) {
        b->UpdateAABB();
        b->UpdateBucketIfActive();
    }
    // Set last, because Deploy clears the fuse.
    drone.isBombFuseActive = isBombFuseActive;
}

// ---------------------------------------------------------------- the system

ScoutDroneSystem::ScoutDroneSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<ScoutDrone>(Scene::ObjectTypeOrder::SCOUT_DRONE, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::FG1);
}

void ScoutDroneSystem::Update()
{
    for (ScoutDrone* drone : entities)
        drone->Update();
}

void ScoutDroneSystem::DrawForeground1(Graphics::BatchManager& batches)
{
    for (ScoutDrone* drone : entities)
        drone->Draw(batches);
}

void ScoutDroneSystem::DisposeManaged()
{
    // A drone may have been disposed of on its own earlier; it is not disposed of twice.
    for (ScoutDrone* drone : entities)
        if (!drone->IsDisposed())
            drone->Dispose();
}

void ScoutDroneSystem::Describe(Reflection::TypeBuilder<ScoutDroneSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ScoutDroneSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void ScoutDroneSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.ScoutDroneSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

void RegisterScoutDroneSavedTypes()
{
    Saves::SavedTypes::Add("ScoutDrone", Reflection::TypeOf<ScoutDrone::Data>());
    Saves::SavedTypes::Add("ScoutDroneSystem", Reflection::TypeOf<ScoutDroneSystem::Data>());
    Saves::SavedTypes::Add("ScoutDroneController", Reflection::TypeOf<AI::ScoutDroneController::Data>());
}

namespace {

// These objects do their work by being constructed at start-up, which makes the types, the records
// and the creator known before a level asks for them.
const Reflection::Registration<ScoutDrone> droneRegistration;
const Reflection::Registration<ScoutDrone::Data> droneDataRegistration;
const Reflection::Registration<ScoutDroneSystem> systemRegistration;
const Reflection::Registration<ScoutDroneSystem::Data> systemDataRegistration;
const Saves::SaveRegistration saveRecords(&RegisterScoutDroneSavedTypes);

const Scene::ObjectCreatorRegistration<Scene::ScoutDroneArguments> creator(
    [](Engine::GameSystem* game, const Scene::ScoutDroneArguments& a) {
        if (!game)
            throw Engine::EngineException("A scout drone needs a running game.");
        auto drone = Engine::MakeOwned<ScoutDrone>();
        // The drone owns its world and keeps a plain pointer to it, so the world must be in place
        // before Initialize and live as long as the drone.
        drone->ownedWorld = MakeGameMachineWorld(*game);
        drone->Initialize(*drone->ownedWorld, a.position, a.isDeployed, a.heuristicMultiplier);
        return Engine::Owned<Engine::GameObject>(std::move(drone));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
