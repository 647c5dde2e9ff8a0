#pragma once
// The turret's mind: it sweeps the aim between two scan angles, looks for the creature in a
// sector and a radius, leads its shots at a moving target, raises the alarm and fires after a
// short warm-up while the aim is on target. Angles are whole big degrees (10,000 per degree)
// growing with atan2(y, x) of the level's coordinates.
#include "gameplay/ai/AIController.h"
#include "gameplay/objects/machines/MachineSight.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Reflection {
template <class T>
class TypeBuilder;
}
namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Gameplay::Objects {
class IMachineWorld;
class Turret;
} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::AI {

class TurretController : public AIController<Objects::Turret> {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int32_t bigDeg = 10000;
    static constexpr int32_t angleLoop = 3600000;
    static constexpr float radToBigDeg = 572957.8125f;
    static constexpr float bigDegToRad = 1.7453292e-6f;
    static constexpr float invBigDeg = 0.0001f;
    static constexpr double attackWarmupDelay = 0.2;
    static constexpr double alarmCooloffDelay = 2.0;
    static constexpr float fov = 0.36651915f;
    static constexpr float projectileSpeed = 60.0f;

    struct Data : Saves::DataModel<TurretController> {
        int32_t visibilityFrames = 0;
        Saves::Ref controllee;
        int32_t scanAngleStart = 0, scanAngleEnd = 0, currentAngle = 0, scanDirection = 1, rotationSpeed = 50;
        float distanceRadius = 0;
        void OnSave(Saves::DataInstances& instances, TurretController& controller) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, TurretController& controller) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    TurretController();
    ~TurretController() override;
    static void Describe(Reflection::TypeBuilder<TurretController>& type);

    // Refuses a speed below 0 or of half a turn per step or more ("<where>: \"RotationSpeed\" ...").
    static void ValidateRotationSpeed(int32_t rotationSpeed, const std::string& where);
    // The scan angles reduced to one turn, the direction to its sign (0 counts as +1).
    void Initialize(Objects::IMachineWorld& world, int32_t scanAngleStart, int32_t scanAngleEnd, int32_t initAngle,
                    int32_t scanDirection, int32_t rotationSpeed, float distanceRadius);
    void InitializeForLoad(Objects::IMachineWorld& world);
    bool DetectionTest(Physics::Body& body, Vector2 eyes) const;
    void UpdateAim(Vector2 target, float factor) { aim += (target - aim) * factor; }

    void Update() override;
    void DrawDebug() override {}
    void Reset() override {}

    Vector2 get_FovAngle() const { return fovAngle; }
    Vector2 get_EnemyPosition() const { return detector ? detector->LastEnemyPosition() : Vector2(); }
    // Scan-angle ends equal: the turret holds that angle without sweeping.
    bool IsFixed() const { return scanAngleStart == scanAngleEnd; }

    int32_t ScanAngleStart() const { return scanAngleStart; }
    int32_t ScanAngleEnd() const { return scanAngleEnd; }
    int32_t CurrentAngle() const { return currentAngle; }
    int32_t MiddleAngle() const { return middleAngle; }
    int32_t ScanDirection() const { return scanDirection; }
    int32_t RotationSpeed() const { return rotationSpeed; }
    float AngleLimit() const { return angleLimit; }
    float AngleSpan() const { return angleSpan; }
    float DistanceRadius() const { return distanceRadius; }
    double AttackWarmupTime() const { return attackWarmupTime; }
    Vector2 Aim() const { return aim; }
    Vector2 TargetRangeA() const { return targetRangeA; }
    Vector2 TargetRangeB() const { return targetRangeB; }
    Objects::MachineSight* Detector() const { return detector.get(); }

private:
    void Sweep();

    Objects::IMachineWorld* world = nullptr;
    std::unique_ptr<Objects::MachineSight> detector;
    bool wasAttacking = false;
    int32_t rotationSpeed = 50;
    int32_t scanAngleStart = 0, scanAngleEnd = 0, currentAngle = 0, middleAngle = 0;
    float angleSpan = 0, angleLimit = 0;
    double attackWarmupTime = 0, alarmCooloffTime = 0;
    int32_t scanDirection = 1;
    Vector2 aim{1, 0};
    Vector2 targetRangeA, targetRangeB, fovAngle;
    float distanceRadius = 0;
};

} // namespace Zividuz::Gameplay::AI
