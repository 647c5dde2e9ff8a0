/*
 * Acts as the mind of an AI human, turning sight, sound and fear into the movement, aim and action
 * flags that Human::Control reads. Update drives it: it refreshes the detector and the human's
 * sensors, lets the current behaviour play its action mode, then applies the changes of mode, the
 * aim sweep and the stun. The behaviour is picked by mode, and a pending timeout can change the
 * action mode within it. Sounds and scared neighbours feed in through delayed fear, which turns
 * into panic in a later Update. InitializeForLoad must run before Update, since the timers and the
 * detector do not exist until then.
 */
#include "gameplay/objects/humans/HumanController.h"

#include "engine/math/AABB.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/output/Out.h"
#include "gameplay/objects/humans/ArmedBehavior.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/objects/humans/NormalBehavior.h"
#include "gameplay/objects/humans/PanicBehavior.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/collision/BucketQueries.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "sound/AISoundPropagation.h"

#include "Color.h"

#include <cmath>

namespace Zividuz::Gameplay::AI {

using Objects::Human;
using Physics::CollisionMask;
using Sounds::AISoundType;

namespace {

Framework::Vector2 Normalized(Framework::Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// Complex multiplication: turns a by the angle of unit. The second vector must have length 1, or
// the result is scaled as well; (1, 0) turned by (0, 1) gives (0, 1).
Framework::Vector2 Rotate(Framework::Vector2 a, Framework::Vector2 unit)
{
    return {a.X * unit.X - a.Y * unit.Y, a.X * unit.Y + a.Y * unit.X};
}

Framework::Vector2 Eyes(Human& human) { return human.get_PlatformerPosition() + Human::eyesOffset; }

} // namespace

const char* HumanController::ActionModeName(ActionMode mode)
{
    // The names follow the order of ActionMode, so a new mode needs its name at the same place. A
    // value outside the table gives "?".
    static constexpr const char* names[actionModeCount] = {"IDLE",     "THINKING",  "WALKING", "AIMING", "CAUTIOUS",
                                                           "CLIMBING", "TERRIFIED", "UTILITY", "WORKING"};
    const auto i = static_cast<int32_t>(mode);
    return i >= 0 && i < actionModeCount ? names[i] : "?";
}

HumanController::HumanController(const HumanPersonality& personality) : personality(personality)
{
    aimMode = static_cast<Engine::ControllerAimMode>(3);
    // Each behaviour sits at the index of its mode, and Behavior(mode) relies on all three being
    // filled.
    behaviors[static_cast<std::size_t>(BehaviorMode::NORMAL)] = std::make_unique<NormalBehavior>(*this);
    behaviors[static_cast<std::size_t>(BehaviorMode::PANIC)] = std::make_unique<PanicBehavior>(*this);
    behaviors[static_cast<std::size_t>(BehaviorMode::ARMED)] = std::make_unique<ArmedBehavior>(*this);
}

HumanController::~HumanController() = default;

// Builds everything that needs the world's clock or physics. The callbacks registered here capture
// this, so the controller must stay at its address afterwards.
void HumanController::InitializeForLoad(Objects::IHumanWorld& game)
{
    world = &game;
    for (auto& behavior : behaviors)
        behavior->InitializeForLoad(game);
    tmpBodies = &game.TmpBodies();
    const Engine::IEngineTime& clock = game.Clock();
    fearPropagationTimer.emplace(clock, 2.0f);
    defensiveTimeout.emplace(clock, 10.0f);
    walkToTargetUpdate.emplace(clock, 0.25f);
    hearSoundCooldown.emplace(clock, 2.0f);
    detector.emplace(game, disarmedSight, 0.0f, 2.0f, CollisionMask::LEVEL_SOLID | CollisionMask::AI_OBSCURER,
                     CollisionMask::BIOMASS, fovAngle);
    detector->OnBeforeDetectEnemies.Subscribe([this](std::vector<Physics::Body*>& bodies) { OnBeforeDetectEnemies(bodies); });
    timeout.emplace(clock, [this](ActionMode next) { SetActionMode(next); });
    fearTimeout.emplace(clock, [this](Vector2 position) { OnPropagateFear(position); });
    ResetValues();
    aimSweep.emplace(clock, Vector2(1.0f, 0.0f), 6.0f);
}

// Before the world is known, the new behaviour is just stored and InitializeForLoad sets it up
// with the others. The replaced behaviour is destroyed at once, so it must not be the one
// currently running.
void HumanController::SetBehavior(BehaviorMode behaviorMode, std::unique_ptr<BehaviorController> behavior)
{
    if (world)
        behavior->InitializeForLoad(*world);
    behaviors[static_cast<std::size_t>(behaviorMode)] = std::move(behavior);
}

double HumanController::Now() const { return world->Clock().Time(); }

// Clears the intentions of movement and action. The aim, the alarm and the mode are kept.
void HumanController::ResetValues()
{
    x = y = 0.0f;
    interaction = offensiveAction = utilityAction = isMoving = isRunning = isDroppingWeapon = false;
}

// The order matters: the detector and sensors run before the behaviour, so it decides on this
// step's facts, and the stun override comes after it, so it has the last word on movement.
void HumanController::Update()
{
    if (!controllee || !world || controllee->get_IsInVehicle())
        return;
    Human& human = *controllee;
    // Tried once per life; StartNewLife lowers the flag again.
    if (!vehiclesInitialized) {
        vehiclesInitialized = true;
        human.MountNearbyVehicle();
        if (human.get_IsInVehicle())
            return;
    }
    const std::optional<Engine::AABB> chamber = world->CurrentChamber();
    UpdateActiveState(chamber ? &*chamber : nullptr, human.get_Position());
    // The first Update after a load restarts the stored mode, so the behaviour sets itself up for
    // the action mode that was kept.
    if (initAfterLoad) {
        timeout->Unschedule();
        isTaunted = false;
        Behavior(mode).Reset(mode, actionMode, true, false);
        initAfterLoad = false;
    }
    // An inactive human keeps its sensors current but has no intentions, so it stands still and
    // skips all detection.
    if (!isActive) {
        human.UpdateAISensors();
        ResetValues();
        return;
    }
    // Fear from a sound strikes here, once its delay has passed. The source becomes an imagined
    // enemy before the mode changes, so the panic has something to flee from.
    if (delayedFearPosition && fearPropagationTimer->IsFinished()) {
        detector->ImagineEnemy(*delayedFearPosition);
        if (personality.CanScreamFromHearing())
            human.Scream();
        SetMode(BehaviorMode::PANIC, ActionMode::THINKING, false, false);
        delayedFearPosition.reset();
    }
    if (interactionCounter > 0)
        --interactionCounter;
    // Lowered before the behaviour plays, so a behaviour that wants to run can raise it again in
    // the same step.
    if (walkToTargetUpdate->IsFinished())
        isRunning = false;
    defensiveAction = !defensiveTimeout->IsFinished();
    isConfused = Now() < confuseEndTime;

    // Sight.
    detector->sightDimensions = human.get_IsArmored() ? armedSight : disarmedSight;
    const Vector2 eyes = Eyes(human);
    const auto facing = static_cast<float>(human.direction);
    if (human.get_IsClimbing()) {
        detector->UpdateSightNoFOV(eyes, Vector2());
    } else if (visionCone && !human.get_IsLying()) {
        // A zero aim (standing between two walls, unarmed) would give no direction: the facing
        // stands in for it.
        const Vector2 aim(aimX, aimY);
        const Vector2 look = aim.X != 0.0f || aim.Y != 0.0f ? Normalized(aim) : Normalized(Vector2(facing, 0.0f));
        // The cone is tilted about 11 degrees below the aim (a slope of 1 to 5). The sign of
        // facing mirrors the turn: (1, 0) becomes about (0.98, 0.20) and (-1, 0) becomes about
        // (-0.98, 0.20), both downwards.
        detector->UpdateSightWithFOV(eyes, Rotate(look, Normalized(Vector2(5.0f, facing))));
    } else {
        detector->UpdateSightNoFOV(eyes, Vector2(facing * 0.45f, 0.0f));
    }
    // Taken before DetectEnemies, so the moment of losing sight can be noticed: an armed human
    // then becomes cautious.
    const bool wasDetected = detector->IsEnemyDetected();
    detector->DetectEnemies(&human, human.aabb);
    if (mode == BehaviorMode::ARMED) {
        if (wasDetected && !detector->IsEnemyDetected() && actionMode != ActionMode::CAUTIOUS)
            SetActionMode(ActionMode::CAUTIOUS);
        if (!defensiveAction)
            isAlarmed = false;
    }
    // A seen enemy replaces the rumour of one, so the delayed fear is dropped.
    if (detector->IsEnemyDetected())
        delayedFearPosition.reset();

    human.UpdateAISensors();
    Behavior(mode).PlayActionMode(actionMode);
    ThinkAboutMonster();
    timeout->Update();
    fearTimeout->Update();
    PropagatePanic();
    InteractWithObjects();
    // An armed human's aim follows the sweep and overrides what the behaviour wrote. The sweep
    // closes in on its target over several steps, so the weapon swings round instead of jumping.
    if (!human.isWeaponHidden) {
        aimSweep->ProcessAsymptoticInUpdate();
        aimX = aimSweep->current.X;
        aimY = aimSweep->current.Y;
    }
    // A stunned human staggers off in the daze direction while aiming the opposite way. Panic is
    // exempt and keeps the behaviour's movement.
    if (human.get__Hurtable_IsStunned() && mode != BehaviorMode::PANIC) {
        isRunning = true;
        x = static_cast<float>(human.dazeDirection);
        aimX = -static_cast<float>(human.dazeDirection);
        aimY = 0.0f;
    }
    // Computed last, after behaviour and stun have set x and y; Control ignores both when this is
    // false.
    isMoving = x != 0.0f || y != 0.0f;
    if (!isInChamber)
        offensiveAction = false;
}

// The pending timeout is cancelled first, or an action mode scheduled by the old behaviour would
// land in the new one. The behaviour is reset even when the mode stays the same, and it is told
// which mode came before.
void HumanController::SetMode(BehaviorMode newMode, ActionMode newActionMode, bool loud, bool taunted)
{
    timeout->Unschedule();
    isTaunted = taunted;
    const BehaviorMode oldMode = mode;
    mode = newMode;
    actionMode = newActionMode;
    Behavior(mode).Reset(oldMode, newActionMode, loud, taunted);
}

void HumanController::SetActionMode(ActionMode newActionMode)
{
    if (newActionMode == actionMode)
        return;
    // The behaviour is told before actionMode is written, so during the call the field still holds
    // the mode being left.
    Behavior(mode).SetActionMode(newActionMode);
    actionMode = newActionMode;
}

void HumanController::Panic(Vector2 position)
{
    // Has to come before SetMode, which unschedules whatever is pending.
    timeout->FastForward();
    ResetValues();
    SetMode(BehaviorMode::PANIC, ActionMode::THINKING, true, false);
    detector->ImagineEnemy(position);
}

// An imagined enemy is placed 20 units away on the side of a wall, which gives the burning human a
// reason to turn from it. Between two walls both are imagined, the left one last.
void HumanController::Burning()
{
    if (!controllee)
        return;
    const Vector2 p = controllee->get_Position();
    if (controllee->isNearWallOnRight)
        detector->ImagineEnemy(p + Vector2(20.0f, 0.0f));
    if (controllee->isNearWallOnLeft)
        detector->ImagineEnemy(p - Vector2(20.0f, 0.0f));
}

// Confusion lasts one second from the latest call; repeated calls move the end but do not add up.
void HumanController::Confuse() { confuseEndTime = Now() + 1.0; }

// Armed and unarmed humans react differently. An armed one looks or grows cautious, limited by a
// cooldown that a taunt bypasses; an unarmed one takes on delayed fear, which that cooldown does
// not hold back.
void HumanController::HearSound(Vector2 position, float, AISoundType soundType)
{
    if (!controllee || !world)
        return;
    Human& human = *controllee;
    Engine::EngineRandom& random = world->Random();
    const bool armed = !human.isWeaponHidden;
    if (hearSoundCooldown->IsFinished() || soundType == AISoundType::SCARING_TAUNT) {
        if (armed) {
            // A scream makes an armed human stop and look towards it. The vertical part is cut to
            // a tenth, so a scream from 45 degrees above, (0.71, -0.71), gives an almost level aim
            // of (0.71, -0.07).
            if (soundType == AISoundType::HUMAN_SCREAM) {
                walkDirection = 0;
                Vector2 d = Normalized(position - Eyes(human));
                d.Y *= 0.1f;
                aimSweep->target = d;
            } else if (!detector->IsEnemyBeingDetected()) {
                // The guess lies up to 25 units off the true place, so hearing is less exact than
                // sight. An enemy already being detected is not replaced by it.
                detector->ImagineEnemy(position + Engine::RandomExtensions::InsideUnitCircle(random) * 25.0f);
                SetMode(BehaviorMode::ARMED, ActionMode::CAUTIOUS, false, soundType == AISoundType::SCARING_TAUNT);
            }
        }
        hearSoundCooldown->Set();
    }
    if (!armed) {
        switch (soundType) {
        // Taking the random sample from 0 to 1, panic follows after 0.1 to 0.2 seconds, so several
        // listeners do not start in the same step.
        case AISoundType::TERRIFYING:
            delayedFearPosition = position;
            fearPropagationTimer->Set(0.1f + static_cast<float>(random.Sample()) * 0.1f);
            break;
        case AISoundType::HUMAN_SCREAM:
        case AISoundType::TERRIFYING_TENTACLE:
        case AISoundType::SCARING_TAUNT:
            // This takes two delays: 0.2 seconds until OnPropagateFear, which then adds 0.5 to 2
            // seconds of its own.
            fearTimeout->ScheduleImportant(0.2, position);
            break;
        default:
            break;
        }
    } else if (soundType == AISoundType::TERRIFYING_TENTACLE) {
        isAlarmed = true;
        walkDirection = 0;
        const Vector2 heard = position + Engine::RandomExtensions::InsideUnitCircle(random) * 40.0f;
        const Vector2 d = Normalized(heard - Eyes(human));
        if (d.Y / d.X < 0.5f)
            aimSweep->target = Vector2(d.X, 0.1f);
    }
}

// The weapon is checked again because the human may have drawn it since the sound was heard; an
// armed one ignores the fear.
void HumanController::OnPropagateFear(Vector2 position)
{
    if (!controllee || !controllee->isWeaponHidden)
        return;
    delayedFearPosition = position;
    fearPropagationTimer->Set(0.5f + static_cast<float>(world->Random().Sample()) * 1.5f);
}

// Adds the last aggressor to the candidates, so a human who attacked is considered though the
// detector's own mask looks for BIOMASS.
void HumanController::OnBeforeDetectEnemies(std::vector<Physics::Body*>& bodies)
{
    if (!controllee)
        return;
    if (Human* aggressor = controllee->lastAggressor)
        bodies.push_back(&aggressor->get_Body());
}

void HumanController::ThinkAboutMonster()
{
    Human& human = *controllee;
    // A drawn weapon forces the ARMED mode. While the weapon is being dropped this is suspended,
    // or the human would be sent back to it in the same step.
    if (!human.isWeaponHidden && !isDroppingWeapon) {
        if (mode != BehaviorMode::ARMED)
            SetMode(BehaviorMode::ARMED, ActionMode::THINKING, true, false);
        return;
    }
    if (isAlarmed)
        return;
    // The alarm counts steps with an enemy in view and falls by one per step without, so a short
    // glimpse fades: three steps seen and three unseen lead back to 0. Reaching the threshold
    // starts the panic.
    if (detector->IsEnemyDetected()) {
        if (alarm < alarmThreshold)
            ++alarm;
        if (alarm >= alarmThreshold)
            SetMode(BehaviorMode::PANIC, ActionMode::THINKING, true, false);
    } else if (alarm > 0) {
        --alarm;
    }
}

// Spreads panic by sight: a calm, unarmed human panics when it sees an alarmed human or a part of
// a corpse. The world lets a human do this only when it is on duty.
void HumanController::PropagatePanic()
{
    if (!world->IsPanicPropagatorOnDuty())
        return;
    Human& human = *controllee;
    if (isAlarmed || !human.isWeaponHidden)
        return;
    Scene::Level* level = world->Level();
    Scene::Chamber* chamber = level ? level->GetNewOrCurrentChamber(human.get_Position()) : nullptr;
    if (!chamber)
        return;
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    const Physics::ICollisionLayer* layer = physics.ActiveLayer();
    if (!layer)
        return;
    // Clipping the sight box to the chamber keeps panic from spreading to bodies in the next one.
    const Engine::AABB box = detector->Sight().GetIntersection(chamber->Bounds());
    const int32_t w = layer->BucketsW(), h = layer->BucketsH();
    tmpBodies->clear();
    physics.QueryBucket(Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h),
                        *tmpBodies);
    const Vector2 from = human.get_Position();
    bool panic = false;
    for (Physics::Body* body : *tmpBodies) {
        // The bucket query has no mask, so characters and ragdolls are picked out here, before the
        // costlier raycast.
        const bool character = (body->collisionFlags & CollisionMask::CHARACTER) != CollisionMask::NONE;
        const bool ragdoll = (body->collisionFlags & CollisionMask::RAGDOLL) != CollisionMask::NONE;
        if ((!character && !ragdoll) || body->userData == &human)
            continue;
        if (physics.RaycastHits(Engine::Segment(from, body->center->Position()), CollisionMask::LEVEL_ALL))
            continue;
        if (character) {
            auto* other = dynamic_cast<Human*>(body->userData);
            if (other && &other->get_Body() == body) {
                // The cast gives null for a human under a player's control, so its state does not
                // spread panic.
                auto* mind = dynamic_cast<HumanController*>(other->Brain().Controller());
                if (mind && mind->isAlarmed)
                    panic = true;
            }
        }
        if (ragdoll && dynamic_cast<Objects::Corpse::Part*>(body->userData))
            panic = true;
    }
    tmpBodies->clear();
    // Waits until the loop is over and the world's shared body list is cleared, so the behaviour
    // being reset may use that list.
    if (panic)
        SetMode(BehaviorMode::PANIC, ActionMode::THINKING, true, false);
}

// Raises interaction as a pulse. UpdateAISensors runs earlier in Update, so the pulse is read in
// the next step and then lowered here. Set to 10 and reduced once per active step, the counter
// allows the next pulse ten steps later.
void HumanController::InteractWithObjects()
{
    interaction = false;
    if (interactionCounter == 0 && controllee->Brain().CanInteract()) {
        interaction = true;
        interactionCounter = 10;
    }
}

// The sign tells how the human walks relative to the door, positive for a closed door it wants
// opened. A walkDirection of 0 gives 0, so a standing human wants nothing from a door.
float HumanController::DoorInteraction::Side(const Objects::PlainDoor& door, const HumanController& controller) const
{
    return door.GetSideDistance(controller.controllee->get_Position().X) * static_cast<float>(controller.walkDirection);
}

bool HumanController::DoorInteraction::CanInteract(double now, const Objects::PlainDoor& door,
                                                   const HumanController& controller) const
{
    if (!door.CanAIInteract(controller.controllee))
        return false;
    const float s = Side(door, controller);
    const Vector2 d = door.get_Position() - position;
    // A door counts as new if enough time has passed, if it lies far enough from the remembered
    // one, or if the side value differs. Distances are compared squared, which spares the root.
    const bool isNew = now - interactionTime >= doorInteractionInterval ||
                       d.X * d.X + d.Y * d.Y >= minDoorSeparation * minDoorSeparation || s != sidePosition;
    // The human opens an unlocked door ahead and closes an open one it has left behind.
    const bool wanted = (door.isOpened && s < 0.0f) || (!door.isOpened && !door.isLocked && s > 0.0f);
    return isNew && wanted;
}

// To be called after the door was used; CanInteract compares against these three values, so they
// must be computed the same way.
void HumanController::DoorInteraction::RememberInteraction(double now, const Objects::PlainDoor& door,
                                                           const HumanController& controller)
{
    interactionTime = now;
    position = door.get_Position();
    sidePosition = Side(door, controller);
}

bool HumanController::CanInteractWithDoor(const Objects::PlainDoor& door) const
{
    return controllee && doorInteraction.CanInteract(Now(), door, *this);
}

void HumanController::RememberInteractionWithDoor(const Objects::PlainDoor& door)
{
    if (controllee)
        doorInteraction.RememberInteraction(Now(), door, *this);
}

// Returns a living controllee to the normal mode, setting the fields itself as SetMode would. The
// alarm count and delayed fear are kept; StartNewLife clears those.
void HumanController::Reset()
{
    if (!controllee) {
        Engine::Out::Error("Controllee is not assigned to HumanController.");
        return;
    }
    isAlarmed = false;
    timeout->Unschedule();
    ResetValues();
    isTaunted = false;
    const BehaviorMode oldMode = mode;
    mode = BehaviorMode::NORMAL;
    actionMode = ActionMode::THINKING;
    Behavior(BehaviorMode::NORMAL).Reset(oldMode, ActionMode::THINKING, true, false);
}

void HumanController::StartNewLife()
{
    visionCone = true;
    alarm = 0;
    delayedFearPosition.reset();
    // The timer and the detector are tested because a life may start before InitializeForLoad has
    // created them.
    if (fearTimeout)
        fearTimeout->Unschedule();
    vehiclesInitialized = false;
    if (detector)
        detector->Forget();
}

void HumanController::DrawDebug(Physics::IPhysicsDebugDraw& batch) const
{
    detector->DrawDebug(batch);
    if (!controllee)
        return;
    // Marks the aim point, drawn as a cross 8 units wide at the eyes plus the aim vector.
    const Vector2 p = controllee->get_DisplayPosition() - Human::legsOffset + Human::eyesOffset + Vector2(aimX, aimY);
    batch.PutLine(p - Vector2(4, 4), p + Vector2(4, 4), Framework::Color::Lime(), Framework::Color::Lime());
    batch.PutLine(p - Vector2(4, -4), p + Vector2(4, -4), Framework::Color::Lime(), Framework::Color::Lime());
}

} // namespace Zividuz::Gameplay::AI
