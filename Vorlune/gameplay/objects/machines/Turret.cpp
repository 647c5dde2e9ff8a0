/*
 * Runs a wall-mounted gun or scout probe: its controller aims and pulls the trigger, an animation
 * times the shots, and circuit nodes switch it on and report its alarm. Each update steps the
 * animation first and then reads the controller, so a trigger pull reaches the animation on the
 * next step. The shot itself comes from the exit condition of the shooting node, not from Control.
 * Creation and restore both pass through InitializeCore, which builds what isn't saved, and need
 * position, aim and projectile type set before it. The system at the end updates and draws the
 * turrets.
 */
#include "gameplay/objects/machines/Turret.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationConnection.h"
#include "animation/AnimationGame.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "engine/errors/EngineException.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/RandomExtensions.h"
#include "engine/services/GameSystem.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/MachineSavedTypes.h"
#include "gameplay/objects/machines/SentryDrone.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SavedTypes.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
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

// Serves as the registered name of the record and as the prefix of its error texts.
constexpr const char* turretRecord = "Zividuz.Gameplay.Objects.Turret+Data";
constexpr float twoPi = 6.28318530717959f;
const Sounds::SoundPath angularSpeedParameterPath{"angular_speed"};

// A zero vector has no direction, and dividing by its length would give NaN; it points along +X
// instead. A NaN length fails the comparison too and takes the same way out.
Vector2 SafeUnit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2(1, 0);
}

// The signed angle from a to b (unit vectors), in radians.
float SignedAngle(Vector2 a, Vector2 b) { return std::atan2(a.X * b.Y - a.Y * b.X, a.X * b.X + a.Y * b.Y); }

// The world a restored turret runs in: the restore's own (a headless world), else one over the game.
IMachineWorld& RestoringWorld(Saves::DataInstances& instances, Saves::World* game, std::unique_ptr<IMachineWorld>& owned)
{
    // `owned` is filled only when no world was provided. The returned reference then points into
    // it, so the caller must keep it as long as the turret runs.
    if (IMachineWorld* provided = instances.Service<IMachineWorld>())
        return *provided;
    if (!game)
        throw Engine::EngineException(std::string(turretRecord) + ": no level to restore into.");
    owned = MakeGameMachineWorld(*game);
    return *owned;
}

} // namespace

// ---------------------------------------------------------------- the brain

Turret::TurretBrain::TurretBrain(Turret& turret)
    : Brain(turret, 70.0f, Engine::ControlsVariant::IMPERSONATION), turret(turret)
{
}

// Counts as a threat only while its own controller is alarmed. A scout probe is no threat even
// then, since it fires no bullets.
Components::ThreatLevel Turret::TurretBrain::ThreatLevel()
{
    const bool alarmed = turret.aiController && turret.aiController->isAlarmed;
    return alarmed && turret.projectileType != TurretProjectileType::SCOUT_PROBE ? Components::ThreatLevel::TURRET
                                                                                  : Components::ThreatLevel::NONE;
}

// The turret is fixed in place, so these answers come from the mounted position and box, and the
// float argument has no effect.
Vector2 Turret::TurretBrain::BowelPosition(float) { return turret.position; }
Engine::AABB Turret::TurretBrain::get__Followable_AABB() { return turret.aabb; }
Vector2 Turret::TurretBrain::get__Followable_ChamberPosition() { return turret.position; }
Vector2 Turret::TurretBrain::_Followable_Position(float) { return turret.position; }

// ---------------------------------------------------------------- the turret

Turret::Turret() : GameObject(capabilities) {}

Turret::~Turret() { Release(); }

void Turret::DisposeManaged() { Release(); }

// Gives up sound and physics in order: the sound is released before its source goes, the body
// drops its references before it is destroyed, and the point goes last because the body was built
// over its address. The null tests let the destructor, DisposeManaged and InitializeCore all call
// it, in whatever state the turret is.
void Turret::Release()
{
    if (rotationSound)
        rotationSound->ReleaseNow();
    rotationSound.reset();
    if (body)
        body->RemoveReferences();
    body.reset();
    point.reset();
}

// The fields are set before InitializeCore because it reads position and projectile type for the
// lights, body, sounds and sprites. An angle of 0 gives an aim of (1, 0). The controller is only
// pointed to here; ownership is up to the caller, which must keep it alive.
Turret& Turret::Initialize(IMachineWorld& w, Scene::Chamber* inChamber, Vector2 at, float angle,
                           AI::TurretController& controller, bool isOn, TurretProjectileType type)
{
    chamber = inChamber;
    position = at;
    aiController = &controller;
    projectileType = type;
    aim = normalizedAim = Vector2(std::cos(angle), std::sin(angle));
    InitializeCore(w);
    controller.controllee = this;
    state = &w.NewState(isOn);
    detectionState = &w.NewState(false);
    return *this;
}

// Expects OnLoad to have filled the saved fields. The on/off node must come from the record, but a
// missing detection node is replaced by a fresh one that starts off.
void Turret::InitializeForLoad(IMachineWorld& w)
{
    InitializeCore(w);
    if (!detectionState)
        detectionState = &w.NewState(false);
}

Color Turret::LightColor() const
{
    return projectileType == TurretProjectileType::SCOUT_PROBE ? scoutProbeLight : normalLight;
}

// Builds the parts that no record holds, from position and projectile type. It starts with
// Release, so a second call replaces the body and sound of the first.
void Turret::InitializeCore(IMachineWorld& w)
{
    Release();
    world = &w;
    brain = std::make_unique<TurretBrain>(*this);
    legs = w.Sprites("Objects/turret_seating").LastSprite();
    muzzleFlash.reset();
    alarm.reset();
    detectionSpotlight.reset();
    // Without lighting, as in a headless world, the three lights stay empty, and Draw tests for
    // that before it uses them.
    if (Scene::Lighting* lighting = w.Lighting()) {
        muzzleFlash.emplace(lighting->CreateLight(position, 300, 48, Color(229, 178, 102), true, 1.0f, 300));
        alarm.emplace(lighting->CreateLight(position, 128, 32, LightColor(), true, 1.0f, 300));
        detectionSpotlight.emplace(lighting->CreateLight(position, 900, 16, LightColor(), true, 1.0f, 300));
    }
    // The body takes the point's address, so the point must exist first and outlive the body.
    point = std::make_unique<Physics::PhysicalPoint>(position, Vector2(), 1.0f, 1.0f, 1.0f);
    body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), point.get(), 8.0f, 1.0f, false, 1.0f);
    body->collisionFlags =
        CollisionMask::STATIC_OBSTACLE | CollisionMask::AI_OBSCURER | CollisionMask::MELEE_RECEIVER | CollisionMask::SHIELD;
    body->collideWith = CollisionMask::LIGHT_BIOMASS | CollisionMask::DARK_BIOMASS | CollisionMask::COCOON;
    body->grabImportance = Physics::GrabPriority::CANT_GRAB_SHIELDED;
    body->userData = this;
    body->SetIsDynamic(false);
    body->Activate();
    // A probe has no shot sound; the null is tested before playing.
    shootSound = projectileType == TurretProjectileType::SCOUT_PROBE ? nullptr
                                                                      : w.FindSoundDescription("sounds/weapons/turret");
    rotateContinuous = w.FindSoundDescription("sounds/weapons/sentry_rotate");
    rotateHead = w.FindSoundDescription("sounds/weapons/sentry_rotate_revolution");
    targetAcquired = w.FindSoundDescription("sounds/weapons/sentry_target_acquired");
    // -1 stands for no parameter. Control sets the parameter only when the index is 0 or more.
    rotationAngularSpeedParameter = -1;
    if (Sounds::SoundSystem* sounds = w.SoundSystem()) {
        rotationSound = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
        rotationSound->PlaySound(rotateContinuous, position, Vector2());
        rotationAngularSpeedParameter = rotationSound->GetParameterIndex(angularSpeedParameterPath);
    }
    CreateAnimation();
    // A box of 32 by 32 units centred on the turret: at (100, 50) it runs from (84, 34) to (116,
    // 66). It is computed once, which is enough because the position is fixed.
    aabb = Engine::AABB(position.X - 16, position.Y - 16, position.X + 16, position.Y + 16);
}

// Links two nodes in a ring. Idle goes to shooting as soon as isShooting is set; shooting goes
// back when ProcessShooting agrees. The conditions capture `this`, so the turret must stay at its
// address while the animation lives. The nodes belong to `states`, and the member pointers to them
// are replaced with it on each call.
void Turret::CreateAnimation()
{
    const bool probe = projectileType == TurretProjectileType::SCOUT_PROBE;
    idleSprites = &world->Sprites(probe ? "Objects/missile_tank_probe_turret" : "Objects/turret");
    shootingSprites = &world->Sprites(probe ? "Objects/missile_tank_probe_turret_shooting" : "Objects/turret_shooting");
    states = std::make_unique<Animation::AnimationStates>();
    const Animation::AnimationGame game(world->Clock(), world->Random());
    idleNode = &states->Add<Animation::AnimationNode>(game, Color::White(), 0.5f);
    idleNode->AddSkin(idleSprites);
    shootingNode = &states->Add<Animation::AnimationNode>(game, Color::White(), 0.2f);
    shootingNode->AddSkin(shootingSprites);
    // The exit condition fires the shot, so it is asked on every step of the node.
    idleNode->stateChangeDelay = 0.0;
    shootingNode->stateChangeDelay = 0.0;
    idleNode->AddConnection(Animation::AnimationConnection(shootingNode, [this](Animation::AnimationState&) {
        return isShooting;
    }));
    shootingNode->AddConnection(Animation::AnimationConnection(
        idleNode, [this](Animation::AnimationState& s) { return ProcessShooting(s); }));
    animation = &states->Add<Animation::AnimationSystem>(game, *idleNode, 1.0f);
    animation->Reset(0);
    // Starts with no shot fired, so the first cycle can fire.
    shot = false;
}

// False until a state node is set, so a turret without one stays quiet.
bool Turret::IsOn() const { return state && state->IsOn(); }

bool Turret::IsInShootingNode() const { return animation && animation->currentState == shootingNode; }

Logic::CircuitNode* Turret::get_CircuitNode() { return state; }

Vector2 Turret::get_EnemyPosition() const { return aiController ? aiController->get_EnemyPosition() : Vector2(); }

void Turret::Update()
{
    // Stepped before Control, so a shot fired in here uses the aim and trigger read in the
    // previous step.
    animation->Update();
    if (rotationSound)
        rotationSound->Update(position);
    // The body can be grabbed in neither case; which of the two priorities it gets depends on
    // whether the turret is on.
    body->grabImportance = IsOn() ? Physics::GrabPriority::CANT_GRAB_SHIELDED : Physics::GrabPriority::CANT_GRAB;
    Control();
    const float detected = isAlarmed ? 1.0f : 0.0f;
    // The node is written and its value sent only on a change, so the circuit gets one signal when
    // the alarm starts and one when it ends, not one per step.
    if (detectionState->Value() != detected) {
        detectionState->SetState(detected);
        detectionState->SendUpdatedValue();
    }
}

// Copies the controller's wishes into the turret, but only while the turret is on and the brain is
// driven by the turret's own controller. If another controller has taken over the brain, the
// turret stops firing and keeps its last aim.
void Turret::Control()
{
    brain->Update();
    if (aiController && brain->Controller() == aiController && IsOn()) {
        // The loop was stopped while the turret was off, so it is started again, and the parameter
        // index is looked up anew for the new playback.
        if (rotationSound && !rotationSound->IsPlaying()) {
            rotationSound->PlaySound(rotateContinuous, position, Vector2());
            rotationAngularSpeedParameter = rotationSound->GetParameterIndex(angularSpeedParameterPath);
        }
        // Compares with the previous step, so the sound plays once as the alarm begins. The flag
        // is also kept up to date while the turret is off, so switching on a turret whose
        // controller is already alarmed doesn't play it.
        if (aiController->isAlarmed && !wasControllerAlarmed && world)
            world->PlayOneShot(position, 1.0f, targetAcquired);
        const Vector2 newAim(aiController->aimX, aiController->aimY);
        const Vector2 newUnit = SafeUnit(newAim);
        // Turns radians per step into revolutions per second at 60 steps a second, with the sign
        // giving the direction. A quarter turn in one step gives 1.5708 * 60 / 6.2832 = 15. It
        // must be computed before normalizedAim is overwritten below.
        lastAngularSpeed = SignedAngle(normalizedAim, newUnit) * 60.0f / twoPi;
        if (rotationSound && rotationAngularSpeedParameter >= 0)
            rotationSound->SetParameter(rotationAngularSpeedParameter, lastAngularSpeed);
        // `aim` keeps the controller's raw vector, which may have any length; normalizedAim is the
        // unit version that drawing relies on.
        aim = newAim;
        normalizedAim = newUnit;
        isShooting = aiController->offensiveAction;
    } else {
        if (rotationSound && rotationSound->IsPlaying())
            rotationSound->Stop();
        isShooting = false;
    }
    // Set last and in both branches, because the test for a new alarm above needs the value from
    // the previous step.
    wasControllerAlarmed = aiController && aiController->isAlarmed;
    isAlarmed = wasControllerAlarmed;
}

// Asked on each step of the shooting node, it fires at most once per cycle and tells whether the
// node may end. With the trigger held, progress 0.1 arms it, 0.3 fires, 0.6 does nothing because
// `shot` is set, and the next cycle's 0.1 arms it again. Having side effects, it mustn't be called
// from elsewhere just to ask.
bool Turret::ProcessShooting(Animation::AnimationState& node)
{
    const float progress = node.GetProgress();
    // Switched off or calmed, it stops firing at once; the cycle still ends as usual.
    if (progress > 0.25f && !shot && isShooting) {
        shot = true;
        const Vector2 d = SafeUnit(aim);
        // 32 units ahead of the turret's centre along the aim, at the end of the barrel.
        const Vector2 muzzle = point->Position() + d * 32.0f;
        const float angle = std::atan2(aim.Y, aim.X);
        // Draw measures the fading of the flash from this time.
        muzzleFlashTime = world->Clock().Time();
        if (muzzleFlash)
            muzzleFlash->SetPosition(muzzle);
        ParticleSystemSet* particles = world->Particles();
        // A probe goes through the same cycle but launches nothing and shakes no camera; only the
        // flash light and the vibration remain.
        if (projectileType != TurretProjectileType::SCOUT_PROBE) {
            if (particles) {
                const Vector2 one(1, 1);
                particles->MachineGunFlameCone().AddParticleCore(muzzle, Vector2(), one, Color::White(), angle, nullptr,
                                                                 1.0f);
                // Each spark flies along the aim at 6, plus a random offset of up to 3, so they
                // spread but still go forward.
                for (int i = 0; i < 7; ++i)
                    particles->Sparks().AddParticleCore(
                        muzzle, d * 6.0f + Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 3.0f, one,
                        Color::White(), 0.0f, nullptr, 0.1f);
                // Flames and bullets carry `this` as their source, unlike the sparks, casings and
                // flame cone, which pass null.
                if (projectileType == TurretProjectileType::FLAME) {
                    // Eight flames at rising speeds form a jet instead of one clump: the factor
                    // runs from 2 * 0.025 = 0.05 to 9 * 0.025 = 0.225 of the bullet speed.
                    for (int i = 0; i < 8; ++i)
                        particles->Flames().AddParticleCore(muzzle, d * bulletSpeed * 0.025f * static_cast<float>(i + 2),
                                                            one, Color::White(), 0.0f, this, 1.0f);
                } else {
                    particles->Bullets().AddParticleCore(muzzle, d * bulletSpeed, one, Color::White(), 0.0f, this, 1.0f);
                }
                // Casings leave from the centre, not the muzzle, with the X direction reversed:
                // aiming along (1, 0) throws them at (-0.3, 0).
                particles->Casings().AddParticleCore(point->Position(), Vector2(-d.X, d.Y) * 0.3f, one, Color::White(),
                                                     0.0f, nullptr, 1.0f);
            }
            world->ShakeCamera(60.0f, 0.3f);
            world->DirectionalShakeCamera(d * 20.0f, 0.1f);
        }
        Vibrate(muzzle);
        if (shootSound)
            if (Sounds::IAISoundPropagation* ai = world->AISound())
                ai->PlayOneShot(muzzle, Vector2(), 1.0f, 0.1f, shootSound, Sounds::AISoundType::ENVIRONMENT, false,
                                nullptr);
    } else if (progress <= 0.25f) {
        // The first quarter of a cycle arms the next shot. Without this a held trigger would fire
        // a single time.
        shot = false;
    }
    // Both are needed: a released trigger still lets the running cycle finish, and a held one
    // keeps the node going.
    return !isShooting && node.FinishedOneCycle();
}

// Weakens with distance from the camera's centre. Up to 56 units it is at full strength, 64 / (56
// + 8) = 1; at 120 it is 64 / 128 = 0.5. The added 8 keeps the divisor above zero when the muzzle
// is at the centre.
void Turret::Vibrate(Vector2 muzzle)
{
    const float distance = Vector2::Distance(world->CameraCenter(), muzzle);
    world->PlayControllerVibration(Engine::VibrationCurves::shoot, 0.1f, 0.1f, std::min(1.0f, 64.0f / (distance + 8.0f)));
}

// Uses the mounted position when the physical point doesn't exist, and does nothing before a world
// is set.
void Turret::RotateSound()
{
    if (world)
        world->PlayOneShot(point ? point->Position() : position, 1.0f, rotateHead);
}

void Turret::DrawBackground(Graphics::BatchManager&)
{
    // No bounds means no culling, and the legs are drawn regardless.
    const std::optional<Engine::AABB> visible = world->VisibleBounds();
    if (legs && (!visible || aabb.Overlaps(*visible)))
        legs->Draw(position, Color::White());
}

// Draws the detection cone, then the turret, then the flash and alarm lights. The cone comes
// before the bounds test because it reaches far beyond the turret's small box and can be in view
// when the turret isn't.
void Turret::Draw(Graphics::BatchManager& batches)
{
    Scene::Lighting* lighting = world->Lighting();
    // The cone shows what the turret's own controller sees, so it is hidden while another
    // controller drives the brain. A brain with no controller still counts as its own.
    const bool ownMind = !brain->Controller() || brain->Controller() == aiController;
    if (lighting && detectionSpotlight && world->CameraChamber() == chamber && IsOn() && ownMind && aiController) {
        const Vector2 fovAngle = aiController->get_FovAngle();
        detectionSpotlight->SetPie(normalizedAim, fovAngle);
        detectionSpotlight->SetPosition(point->Position() - normalizedAim * 8.0f);
        detectionSpotlight->intensity = isAlarmed ? 1.0f : 0.5f;
        lighting->DrawLight(*detectionSpotlight);
    }
    const std::optional<Engine::AABB> visible = world->VisibleBounds();
    // Leaving here also skips both lights below and holds alarmTime still, so the pulse resumes
    // where it stopped.
    if (visible && !aabb.Overlaps(*visible))
        return;
    animation->Draw(Animation::AnimationBatches::Of(batches), point->Position(), normalizedAim, 1.0f, 1.0f);
    const double now = world->Clock().Time();
    const double sinceShot = now - muzzleFlashTime;
    // The flash fades in a straight line from 1 to 0 over its duration, so halfway through it is
    // 0.5. The tests against zero rule out a negative shot time and a clock that stands before the
    // shot.
    if (lighting && muzzleFlash && muzzleFlashTime >= 0 && sinceShot >= 0 && sinceShot < muzzleFlashDuration) {
        muzzleFlash->intensity = static_cast<float>(1.0 - sinceShot / muzzleFlashDuration);
        lighting->DrawLight(*muzzleFlash);
    }
    if (isAlarmed && IsOn()) {
        alarmTime += batches.deltaTime.TotalSeconds();
        if (lighting && alarm) {
            alarm->SetPosition(point->Position());
            // A pulse between 0 and 2, twice a second: 1 at time 0, 2 at 0.125 s and 0 at 0.375 s.
            alarm->intensity =
                static_cast<float>((std::sin(alarmTime * 2.0 * 2.0 * 3.14159265358979) * 0.5 + 0.5) * 2.0);
            lighting->DrawLight(*alarm);
        }
    }
}

Scene::ObjectSystem* Turret::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new TurretSystem(subtype);
}

// ---------------------------------------------------------------- the record

void Turret::Describe(Reflection::TypeBuilder<Turret>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Turret", vorluneModule).Base<Engine::GameObject>();
}

void Turret::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(turretRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("chamber", &Data::chamber);
    type.Field("aiController", &Data::aiController);
    type.Field("position", &Data::position);
    type.Field("aim", &Data::aim);
    type.Field("state", &Data::state);
    type.Field("detectionState", &Data::detectionState);
    type.Field("projectileType", &Data::projectileType);
}

// Stores what can't be rebuilt. The unit aim, lights, body, sounds and animation are left out
// because OnLoad and InitializeCore make them again, so a restored turret starts in the idle node.
void Turret::Data::OnSave(Saves::DataInstances& instances, Turret& turret)
{
    chamber = instances.SaveRef(turret.chamber);
    aiController = instances.SaveRef(turret.aiController);
    position = turret.position;
    aim = turret.aim;
    state = instances.SaveRef(turret.state);
    detectionState = instances.SaveRef(turret.detectionState);
    projectileType = turret.projectileType;
}

void Turret::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Turret& turret)
{
    // The enum comes from saved data and could hold any number, so it is checked before use.
    // SCOUT_PROBE serves as the upper bound: a type added after it would be refused until this
    // test is changed.
    const auto type = static_cast<int32_t>(projectileType);
    if (type < 0 || type > static_cast<int32_t>(TurretProjectileType::SCOUT_PROBE))
        MechanismRecords::Corrupted(turretRecord, "projectileType", std::to_string(type));
    if (!std::isfinite(position.X) || !std::isfinite(position.Y))
        MechanismRecords::Corrupted(turretRecord, "position", "not finite");
    turret.chamber = instances.Load<Scene::Chamber>(chamber);
    turret.position = position;
    turret.aim = aim;
    turret.normalizedAim = SafeUnit(aim);
    turret.projectileType = projectileType;
    // The on/off node is required, while a missing detection node is allowed here and made later
    // by InitializeForLoad.
    turret.state = instances.Load<Logic::Nodes::State>(state);
    if (!turret.state)
        MechanismRecords::Corrupted(turretRecord, "state", "no state node");
    turret.detectionState = instances.Load<Logic::Nodes::State>(detectionState);
    if (!instances.Load<AI::TurretController>(aiController))
        MechanismRecords::Corrupted(turretRecord, "aiController", "no turret controller");
    const std::string where = std::string(turretRecord) + ".aiController";
    // Loading gives a usable object, but the instances still own it. Ownership is taken over here
    // so that the turret can keep the controller after the restore.
    Reflection::Value owned = instances.TakeOwnership(aiController.i, where);
    if (!owned)
        MechanismRecords::Corrupted(turretRecord, "aiController", "no turret controller");
    auto* controller = static_cast<AI::TurretController*>(
        Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<AI::TurretController>(), where));
    // Released only after the checked cast and just before ownedController takes the pointer; two
    // owners would delete the controller twice.
    owned.Release();
    turret.ownedController.reset(controller);
    turret.aiController = controller;
    IMachineWorld& w = RestoringWorld(instances, game, turret.ownedWorld);
    // The controller gets its turret before its own initialization, and the turret comes last,
    // once its position, type, nodes and controller are in place.
    controller->controllee = &turret;
    controller->InitializeForLoad(w);
    turret.InitializeForLoad(w);
}

// ---------------------------------------------------------------- the system

TurretSystem::TurretSystem(uint32_t subtype) : Scene::ObjectSystemOf<Turret>(Scene::ObjectTypeOrder::TURRET, subtype)
{
    // The two layers match the two passes this system overrides, Update and DrawBackground1.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void TurretSystem::Add(Turret& turret) { entities.push_back(&turret); }

void TurretSystem::Update()
{
    for (Turret* turret : entities)
        turret->Update();
}

void TurretSystem::DrawBackground1(Graphics::BatchManager& batches)
{
    // Legs go before the head for each turret in turn, so the head is drawn over its own seating.
    for (Turret* turret : entities) {
        turret->DrawBackground(batches);
        turret->Draw(batches);
    }
}

void TurretSystem::Describe(Reflection::TypeBuilder<TurretSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TurretSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void TurretSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TurretSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

// Lists the record types of turrets, turret controllers and sentry drones under their short names.
// It is handed to saveRecords below, so a new machine record has to be added here too.
void RegisterMachineSavedTypes()
{
    Saves::SavedTypes::Add("Turret", Reflection::TypeOf<Turret::Data>());
    Saves::SavedTypes::Add("TurretSystem", Reflection::TypeOf<TurretSystem::Data>());
    Saves::SavedTypes::Add("TurretController", Reflection::TypeOf<AI::TurretController::Data>());
    Saves::SavedTypes::Add("SentryDrone", Reflection::TypeOf<SentryDrone::Data>());
    Saves::SavedTypes::Add("SentryDroneSystem", Reflection::TypeOf<SentryDroneSystem::Data>());
}

namespace {

const Reflection::Registration<Turret> turretRegistration;
const Reflection::Registration<Turret::Data> turretDataRegistration;
const Reflection::Registration<TurretSystem> systemRegistration;
const Reflection::Registration<TurretSystem::Data> systemDataRegistration;
const Saves::SaveRegistration saveRecords(&RegisterMachineSavedTypes);

// Builds a turret from the map's arguments. World and controller are stored in the turret before
// Initialize runs, because Initialize keeps only pointers to them and they must live as long as
// the turret does.
const Scene::ObjectCreatorRegistration<Scene::TurretArguments> creator(
    [](Engine::GameSystem* game, const Scene::TurretArguments& a) {
        if (!game)
            throw Engine::EngineException("A turret needs a running game.");
        const Scene::Level* level = game->Level();
        // Checked before anything is built. The level's name goes along to say where the value
        // came from, with a general phrase when there is no level.
        AI::TurretController::ValidateRotationSpeed(
            a.aiController.rotationSpeed, (level ? level->FileName() : std::string("the level")) + ", a turret");
        auto turret = Engine::MakeOwned<Turret>();
        turret->ownedWorld = MakeGameMachineWorld(*game);
        turret->ownedController = std::make_unique<AI::TurretController>();
        const Scene::TurretControllerArguments& c = a.aiController;
        // The controller is initialized first, since the turret's Initialize already links the two
        // through `controllee`.
        turret->ownedController->Initialize(*turret->ownedWorld, c.scanAngleStart, c.scanAngleEnd, c.initAngle,
                                            c.initDirection, c.rotationSpeed, c.distanceRadius);
        turret->Initialize(*turret->ownedWorld, a.chamber, a.position, a.angle, *turret->ownedController,
                           a.initialOn, a.projectileType);
        return Engine::Owned<Engine::GameObject>(std::move(turret));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
