/*
 * Runs a turret's aiming step by step and decides whether it fires. Update checks the chamber and
 * the switch, then asks the detector for a target: with one it leads the shot and eases the aim
 * over, without one it waits out the alarm and then sweeps. InitializeForLoad derives the
 * detector, middle angle and limits from the scan settings, so those must be in place first, from
 * Initialize or from a record, and it must run before Update can do anything. The record leaves
 * the derived values out.
 */
#include "gameplay/objects/machines/TurretController.h"

#include "engine/math/EngineMath.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/Turret.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataInstances.h"
#include "scene/LevelException.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::AI {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

constexpr const char* controllerRecord = "Zividuz.Gameplay.AI.TurretController+Data";
constexpr float pi = 3.14159265358979f;

// Positive when b lies less than half a turn from a in the direction of growing angles, negative
// on the other side, 0 when they are parallel.
float Cross(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }

Vector2 UnitOf(float radians) { return Vector2(std::cos(radians), std::sin(radians)); }

// A zero or NaN length fails the comparison and gives (1, 0), so the aim never becomes a division
// by zero.
Vector2 SafeUnit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2(1, 0);
}

} // namespace

TurretController::TurretController() { aimMode = static_cast<Engine::ControllerAimMode>(3); }

TurretController::~TurretController() = default;

void TurretController::ValidateRotationSpeed(int32_t speed, const std::string& where)
{
    if (speed < 0 || speed >= angleLoop / 2)
        throw Scene::LevelException(where + ": \"RotationSpeed\" " + std::to_string(speed) +
                                    " is no sweep speed (0 to 1799999 big degrees per step).");
}

// The order matters: InitializeForLoad reads the scan angles and the radius, and currentAngle
// needs the middleAngle it works out. A negative initAngle means "start in the middle". The speed
// is stored unchecked; ValidateRotationSpeed is the check for it.
void TurretController::Initialize(Objects::IMachineWorld& w, int32_t start, int32_t end, int32_t initAngle,
                                  int32_t direction, int32_t speed, float radius)
{
    scanAngleStart = Engine::EngineMath::Loop(start, angleLoop);
    scanAngleEnd = Engine::EngineMath::Loop(end, angleLoop);
    scanDirection = direction < 0 ? -1 : 1;
    rotationSpeed = speed;
    distanceRadius = radius;
    InitializeForLoad(w);
    currentAngle = initAngle < 0 ? middleAngle : Engine::EngineMath::Loop(initAngle, angleLoop);
    aim = UnitOf(static_cast<float>(currentAngle) * bigDegToRad);
}

void TurretController::InitializeForLoad(Objects::IMachineWorld& w)
{
    world = &w;
    detector = std::make_unique<Objects::MachineSight>(
        w, Vector2(distanceRadius, distanceRadius),
        CollisionMask::LEVEL_BLOCK | CollisionMask::WATER_BLOCK | CollisionMask::PIPE_BLOCK | CollisionMask::AI_OBSCURER,
        CollisionMask::LIGHT_BIOMASS | CollisionMask::DARK_BIOMASS | CollisionMask::VEHICLE | CollisionMask::COCOON, fov);
    // The lambda keeps this controller's address; the controller owns the detector, so the two end
    // together.
    detector->customTest = [this](Physics::Body& body, Vector2 eyes) { return DetectionTest(body, eyes); };
    detector->detectInvisible = false;
    // Equal ends: the counter-clockwise span is a whole turn for the sector, none for the sweep.
    const int32_t span = Engine::EngineMath::AngleBetweenCCW(scanAngleStart, scanAngleEnd, angleLoop);
    // Measured from the start so that a sector across angle 0 works: from 3300000 to 300000 the
    // span is 600000 and the middle wraps round to 0.
    middleAngle = IsFixed() ? scanAngleStart : Engine::EngineMath::Loop(scanAngleStart + span / 2, angleLoop);
    fovAngle = UnitOf(fov);
    targetRangeA = UnitOf((static_cast<float>(scanAngleStart) + fov) * bigDegToRad);
    targetRangeB = UnitOf((static_cast<float>(scanAngleEnd) - fov) * bigDegToRad);
    angleSpan = static_cast<float>(span) * bigDegToRad;
    // The distance from the middle to the end, 300000 in the same example. Zero for a fixed
    // turret, which never gets as far as comparing it.
    angleLimit = IsFixed() ? 0.0f : static_cast<float>(Engine::EngineMath::AngleBetweenCCW(middleAngle, scanAngleEnd, angleLoop));
}

// Distance is measured from the eyes, the sector from the turret's own position. A sector under
// half a turn needs the point inside both edges; a wider one needs just one of them. With edges
// (1, 0) and (0, 1), a point at (1, 1) gives 1 and 1 and passes, while (-1, 1) gives 1 and -1 and
// fails.
bool TurretController::DetectionTest(Physics::Body& body, Vector2 eyes) const
{
    if (!body.center || !controllee)
        return false;
    const Vector2 point = body.center->Position();
    if (Vector2::Distance(point, eyes) > distanceRadius)
        return false;
    const Vector2 d = point - controllee->get_Position();
    const bool ccwOfA = Cross(targetRangeA, d) >= 0.0f;
    const bool cwOfB = Cross(d, targetRangeB) >= 0.0f;
    return angleSpan < pi ? ccwOfA && cwOfB : ccwOfA || cwOfB;
}

void TurretController::Sweep()
{
    if (IsFixed()) {
        currentAngle = scanAngleStart;
        return;
    }
    // currentAngle stays strictly within one turn either way and the speed is below half a turn,
    // so a single correction is enough: 3599990 + 50 becomes 40.
    int32_t next = currentAngle + rotationSpeed * scanDirection;
    // Kept within a turn either way so that a long sweep never overflows.
    if (next >= angleLoop)
        next -= angleLoop;
    else if (next <= -angleLoop)
        next += angleLoop;
    // Negative once next has passed the middle in the direction of growing angles, hence the
    // opposite signs in the two tests. With a sector from 0 to 900000 the middle and the limit are
    // both 450000; 900040 gives -450040, so the angle is set to 900000 and the sweep turns back.
    // Landing exactly on the limit does not turn it yet.
    const int32_t f = Engine::EngineMath::AngleDifferenceWithSide(next, middleAngle, angleLoop);
    if (scanDirection == 1 && static_cast<float>(f) < -angleLimit) {
        controllee->RotateSound();
        scanDirection = -1;
        currentAngle = scanAngleEnd;
    } else if (scanDirection == -1 && static_cast<float>(f) > angleLimit) {
        controllee->RotateSound();
        scanDirection = 1;
        currentAngle = scanAngleStart;
    } else {
        currentAngle = next;
    }
}

void TurretController::Update()
{
    // Without a turret, a world and a detector the step does nothing, which is the state before
    // InitializeForLoad.
    if (!controllee || !world || !detector)
        return;
    Objects::Turret& turret = *controllee;
    const std::optional<Engine::AABB> chamber = world->CurrentChamber();
    UpdateActiveState(chamber ? &*chamber : nullptr, turret.get_Position());
    if (!isInChamber || !turret.IsOn()) {
        offensiveAction = false;
        return;
    }
    detector->DetectEnemies(turret, turret.get_AABB());
    const double now = world->Clock().Time();
    if (detector->IsEnemyDetected()) {
        Vector2 velocity;
        float time = 0.0f;
        if (!Engine::EngineMath::AimProjectileAtMovingTarget(projectileSpeed, turret.get_Position(),
                                                             detector->EnemyPosition(), detector->EnemyVelocity(),
                                                             velocity, time))
            return;
        const Vector2 desired = SafeUnit(velocity);
        // Closes a fifth of the gap per step: from (1, 0) towards (0, 1) the first step gives
        // (0.8, 0.2).
        UpdateAim(desired, 0.2f);
        // Only a fresh alarm starts the warm-up. A target lost and seen again before the alarm
        // ends can be fired at without another 0.2 wait.
        if (!isAlarmed)
            attackWarmupTime = now + attackWarmupDelay;
        isAlarmed = true;
        // aimX and aimY still hold the previous step's aim here. A distance of 0.1 between unit
        // vectors is about 5.7 degrees.
        offensiveAction = Vector2::Distance(Vector2(aimX, aimY), desired) < 0.1f && now >= attackWarmupTime;
        alarmCooloffTime = now + alarmCooloffDelay;
        wasAttacking = true;
    } else {
        // The sweep resumes from where the chase left the aim rather than from its old angle; this
        // is done once per lost target.
        if (wasAttacking) {
            // Truncated towards zero, so it may be negative.
            currentAngle = static_cast<int32_t>(std::atan2(aim.Y, aim.X) * radToBigDeg);
            wasAttacking = false;
        }
        // While the alarm lasts the aim holds still. A target last seen at time 10 keeps it up
        // until 12; the step that clears it does not sweep, the next one does.
        if (!isAlarmed) {
            Sweep();
            UpdateAim(UnitOf(static_cast<float>(currentAngle) * bigDegToRad), 1.0f);
        }
        offensiveAction = false;
        isAlarmed = now < alarmCooloffTime;
    }
    // Taken before the aim is brought back to unit length, so during a chase these two can
    // describe a shorter vector.
    aimX = aim.X;
    aimY = aim.Y;
    aim = SafeUnit(aim);
    // Done last, so that the sight follows the aim settled in this step.
    detector->UpdateSightWithFOV(turret.get_Position(), aim);
}

// ---------------------------------------------------------------- the record

void TurretController::Describe(Reflection::TypeBuilder<TurretController>& type)
{
    type.Name("Zividuz.Gameplay.AI.TurretController", vorluneModule);
}

void TurretController::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(controllerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("visibilityFrames", &Data::visibilityFrames);
    type.Field("controllee", &Data::controllee);
    type.Field("scanAngleStart", &Data::scanAngleStart);
    type.Field("scanAngleEnd", &Data::scanAngleEnd);
    type.Field("currentAngle", &Data::currentAngle);
    type.Field("scanDirection", &Data::scanDirection);
    type.Field("rotationSpeed", &Data::rotationSpeed);
    type.Field("distanceRadius", &Data::distanceRadius);
}

// Aim, alarm times and warm-up are not recorded. After a restore the first sweep sets the aim in
// full from currentAngle.
void TurretController::Data::OnSave(Saves::DataInstances& instances, TurretController& c)
{
    visibilityFrames = c.visibilityFrames;
    controllee = instances.SaveRef(c.controllee);
    scanAngleStart = c.scanAngleStart;
    scanAngleEnd = c.scanAngleEnd;
    currentAngle = c.currentAngle;
    scanDirection = c.scanDirection;
    rotationSpeed = c.rotationSpeed;
    distanceRadius = c.distanceRadius;
}

// Every value is checked before the first one is written to the controller.
void TurretController::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, TurretController& c)
{
    using Objects::MechanismRecords;
    const auto angle = [](const char* member, int32_t value) {
        if (value < 0 || value >= angleLoop)
            MechanismRecords::Corrupted(controllerRecord, member, std::to_string(value) + ", not within one turn");
    };
    angle("scanAngleStart", scanAngleStart);
    angle("scanAngleEnd", scanAngleEnd);
    // Unlike the scan angles this may be negative, since both the atan2 conversion and a downward
    // sweep produce negative angles.
    if (currentAngle <= -angleLoop || currentAngle >= angleLoop)
        MechanismRecords::Corrupted(controllerRecord, "currentAngle", std::to_string(currentAngle) + ", not within one turn");
    if (scanDirection != 1 && scanDirection != -1)
        MechanismRecords::Corrupted(controllerRecord, "scanDirection", std::to_string(scanDirection) + ", not 1 or -1");
    if (rotationSpeed < 0 || rotationSpeed >= angleLoop / 2)
        MechanismRecords::Corrupted(controllerRecord, "rotationSpeed", std::to_string(rotationSpeed));
    // The finite test is needed for NaN, which would slip through "< 0".
    if (!std::isfinite(distanceRadius) || distanceRadius < 0.0f)
        MechanismRecords::Corrupted(controllerRecord, "distanceRadius", std::to_string(distanceRadius));
    if (visibilityFrames < 0 || visibilityFrames > activeFrames)
        MechanismRecords::Corrupted(controllerRecord, "visibilityFrames", std::to_string(visibilityFrames));
    c.visibilityFrames = visibilityFrames;
    c.scanAngleStart = scanAngleStart;
    c.scanAngleEnd = scanAngleEnd;
    c.currentAngle = currentAngle;
    c.scanDirection = scanDirection;
    c.rotationSpeed = rotationSpeed;
    c.distanceRadius = distanceRadius;
    c.controllee = instances.Peek<Objects::Turret>(controllee.i);
    // The detector and the sector come with the turret's restore, which owns the world.
}

namespace {
const Reflection::Registration<TurretController> registration;
const Reflection::Registration<TurretController::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::AI
