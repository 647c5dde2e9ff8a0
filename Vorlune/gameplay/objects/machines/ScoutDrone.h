/*
 * Declares the drone, the brain through which others follow it, its save record and the system
 * that lists the drones. A drone is set up through Initialize or, on a restore, InitializeForLoad,
 * and it reports itself dead until it is deployed. The brain has no state of its own beyond a
 * reference: questions about place and speed go back to the drone, so both give the same answers.
 * Stun, flash and alarm blink are read from optional timers, while holding and water immunity use
 * integer counters. The world and the controller are used through plain pointers, with separate
 * owning members beside them.
 */
#pragma once
// A small hostile flying machine: three points in a row (wing, centre, wing) held by distance
// joints, two wing thrusters kept level and steered by PID controllers. It takes its wishes
// from its brain's current controller, normally its ScoutDroneController. While attacking it
// arms its fuse and saws whatever hurtable thing its centre touches; hits, holds and water stun
// it, and a stunned drone hit again, thrown hard against a wall or flung into something blows
// up. The blast is only sound, sparks and a shake: it hurts nothing.
#include "engine/objects/Handle.h"
#include "engine/time/PIDController.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/machines/ScoutDroneController.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
// Only pointers, references and unique_ptrs to these types appear below, so declarations are
// enough here. Code that creates or destroys one of the owned objects needs its full definition.
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class DistanceJoint;
class PhysicalPoint;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Objects::Components {
class ImpactSound;
}

namespace Zividuz::Gameplay::Objects {

class IMachineWorld;

class ScoutDrone : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    // HOLDABLE, HURTABLE, IMPALEABLE, FOLLOWABLE, HAS_BRAIN
    static constexpr uint32_t capabilities = 0xA7;
    static constexpr Vector2 extent{8, 0};
    static constexpr uint64_t aggressiveMask = 0x148006;
    static constexpr uint64_t centerFlags = 0x1030008;
    // Has bits 3 and 24 in common with centerFlags: 0x1030008 & 0x10810C9 = 0x1000008. Editing
    // either constant can change that overlap.
    static constexpr uint64_t centerCollidesWith = 0x10810C9;
    static constexpr int32_t heldSteps = 60;
    // The value SetImmuneToWater loads into waterImmunityCounter.
    static constexpr int32_t waterImmunitySteps = 5;

    // Keeps a reference to the drone that owns it. That holds because a ScoutDrone can be neither
    // copied nor moved: its unique_ptr members rule out copying and its declared destructor
    // suppresses the implicit move.
    class ScoutDroneBrain final : public Components::Brain {
    public:
        explicit ScoutDroneBrain(ScoutDrone& drone);
        bool IsImpersonableByTadpole() override { return false; }
        bool CanTransformInto() override { return false; }
        Components::ThreatLevel ThreatLevel() override { return Components::ThreatLevel::DRONE; }
        // Gives the same point as _Followable_Position, as the drone has no separate spot for this
        // query.
        Vector2 BowelPosition(float t) override { return drone._Followable_Position(t); }
        Engine::AABB get__Followable_AABB() override { return drone.get__Followable_AABB(); }
        Vector2 get__Followable_ChamberPosition() override { return drone.get__Followable_ChamberPosition(); }
        Vector2 _Followable_Position(float t) override { return drone._Followable_Position(t); }
        Vector2 get__Followable_Velocity() override { return drone.get__Followable_Velocity(); }

    private:
        ScoutDrone& drone;
    };

    // The controller is saved as a reference to another record, while the three points are saved
    // by value. No field here holds the stun timer, the hold and water counters or the thrusts, so
    // those do not travel in this record.
    struct Data : Saves::DataModel<ScoutDrone> {
        bool isDeployed = false;
        bool isBombFuseActive = false;
        Saves::Ref aiController;
        Saves::CopiedData::PhysicalPointSmall leftPoint, centerPoint, rightPoint;
        void OnSave(Saves::DataInstances& instances, ScoutDrone& drone) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ScoutDrone& drone) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    // What the drawing shows at a horizontal and vertical display velocity: the body's pose
    // (0 rising, 1 level, 2 falling), its bank frame and the two propellers' offsets.
    struct Pose {
        // The defaults describe a level drone in its first bank frame, facing the positive side,
        // with both propeller offsets at zero.
        int32_t pose = 1;
        int32_t frame = 0;
        float facing = 1;
        Vector2 offsetB, offsetF;
    };
    // facing is the last non-zero facing, kept when vx is exactly 0.
    static Pose PoseFor(Vector2 velocity, int32_t frameCount, float facing);

    ScoutDrone();
    // Defined out of line because several unique_ptr members point to types that are only declared
    // here. Their deleters need the complete types, so an inline or defaulted destructor in this
    // header would not compile.
    ~ScoutDrone() override;
    static void Describe(Reflection::TypeBuilder<ScoutDrone>& type);

    ScoutDrone& Initialize(IMachineWorld& world, Vector2 position, bool isDeployed, float heuristicMultiplier);
    void InitializeForLoad(IMachineWorld& world);
    void Deploy(Vector2 position, float yThrust, bool reset);
    void Follow(Engine::Handle<> handle);
    // For scripts: the object to follow, or none to stop.
    void FollowObject(Engine::GameObject* target) { Follow(Engine::Handle<>(target)); }
    void TeleportTo(Vector2 position);
    // Restarts the count instead of adding to it: two calls in a row leave 5, not 10.
    void SetImmuneToWater() { waterImmunityCounter = waterImmunitySteps; }
    bool get_IsDeployed() const { return isDeployed; }
    void Update();
    void Draw(Graphics::BatchManager& batches);
    // The drawing at an interpolation factor between the last two steps.
    void DrawFrame(float lerp);
    void Explode(Vector2 impactPosition);
    void Destroy();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    uint32_t get_Affiliation() override;
    Engine::Controller* get__HasBrain_AI() override { return aiController; }
    Components::Brain* get__HasBrain_Brain() override { return brain.get(); }
    // Returns the stored box and does not work it out from the three points, so it is only as
    // recent as the last write to aabb. The position query, by contrast, takes an interpolation
    // factor.
    Engine::AABB get__Followable_AABB() override { return aabb; }
    Vector2 _Followable_Position(float lerp) override;
    Vector2 get__Followable_ChamberPosition() override;
    Vector2 get__Followable_Velocity() override;
    Body* _Holdable_Hold(Body* body, GameObject* holder, Vector2 position, Vector2 angle, Engine::HoldType holdType,
                         float smoothness) override;
    bool get__Holdable_DisablesCloak() override { return false; }
    void _Hurtable_ForceVulnerability() override {}
    // Answers true whatever the hurt type or body, so this result cannot tell a caller whether the
    // hit had an effect.
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return true; }
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                        Body* affectedBody) override;
    bool get__Hurtable_IsStunned() override { return IsStunned(); }
    // Dead means not deployed. As isDeployed starts false, a newly built drone already reads as
    // dead, and this says nothing about whether it has exploded.
    bool get__Hurtable_IsDead() override { return !isDeployed; }
    bool get__Impaleable_UsesTheWholeArmor() override { return false; }
    bool _Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes) override;
    Body* _Impaleable_GetClosestPart(Vector2 position) override;
    // Ignores the body it is given: a spike in a wing gets the same position as one in the centre.
    Vector2 _Impaleable_GetImpalementPosition(float lerp, Body*) override { return _Followable_Position(lerp); }
    Vector2 _Impaleable_GetImpalementNormal(Body* b) override;

    void Center_OnCollision(const Physics::BodyCollision& bc);
    void Center_OnWallCollision(Physics::Body& body, const Physics::WallCollision& wallCollision);

    // An empty timer and a finished one both mean not stunned, so testing only whether stunTimer
    // has a value would report a stun that is over. The flash and alarm queries below follow the
    // same pattern.
    bool IsStunned() const { return stunTimer && !stunTimer->IsFinished(); }
    // Reads its own flag, not bombAlarm, so the fuse can be active at a moment when
    // IsAlarmBlinking is false.
    bool IsBombFuseActive() const { return isBombFuseActive; }
    bool IsFlashing() const { return cameraFlash && !cameraFlash->IsFinished(); }
    bool IsAlarmBlinking() const { return bombAlarm && !bombAlarm->IsFinished(); }
    int32_t HoldCounter() const { return holdCounter; }
    int32_t WaterImmunityCounter() const { return waterImmunityCounter; }
    bool IsDrowning() const { return waterStun; }
    float ThrustL() const { return thrustL; }
    float ThrustR() const { return thrustR; }
    Vector2 Input() const { return {inputX, inputY}; }
    Vector2 Aim() const { return {aimX, aimY}; }
    Vector2 Position() const;
    Vector2 Velocity() const;
    // Unit direction of the left-to-right joint.
    Vector2 Normal() const;
    // Reads the stored position field, which is separate from the current place that Position()
    // gives.
    Vector2 InitialPosition() const { return position; }
    float Facing() const { return facing; }
    AI::ScoutDroneController* Controller() const { return aiController; }
    Physics::Bodies::SinglePointBody* LeftBody() const { return left.get(); }
    Physics::Bodies::SinglePointBody* CenterBody() const { return center.get(); }
    Physics::Bodies::SinglePointBody* RightBody() const { return right.get(); }
    Physics::PhysicalPoint* LeftPoint() const { return leftPoint.get(); }
    Physics::PhysicalPoint* CenterPoint() const { return centerPoint.get(); }
    Physics::PhysicalPoint* RightPoint() const { return rightPoint.get(); }
    Physics::DistanceJoint* Joint() const { return joint.get(); }
    const Engine::PIDController& StabilityController() const { return stabilityController; }
    const Engine::PIDController& HoveringController() const { return hoveringController; }
    Sounds::SoundSource* DroneSound() const { return droneSoundSource.get(); }
    // This and the two light accessors below may return an empty optional, so check for a value
    // before reading the light.
    const std::optional<Scene::Lighting::Light>& FlashCone() const { return light1; }
    const std::optional<Scene::Lighting::Light>& FlashGlow() const { return light2; }
    const std::optional<Scene::Lighting::Light>& AlarmLight() const { return alarmLight; }
    float SpeedParameter() const { return lastSpeed; }
    float AlarmParameter() const { return lastAlarm; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMachineWorld> ownedWorld;
    // The controller the drone made; a restore hands the saved one over.
    std::unique_ptr<AI::ScoutDroneController> ownedController;

protected:
    void DisposeManaged() override;

private:
    friend struct Data;
    void Release();
    void PlayDroneSound();
    // last is taken by reference so that one method can serve both lastSpeed and lastAlarm, the
    // values SpeedParameter and AlarmParameter report.
    void SetLoopParameter(int32_t index, float value, float& last);
    void DrawPropeller(const Graphics::SpriteCollection& sprite, Vector2 normal, Vector2 at, Vector2 offsetB,
                       Vector2 offsetF);
    void AddForceToAll(Vector2 force);

    IMachineWorld* world = nullptr;
    uint32_t holdAffiliation = 2;
    Engine::AABB aabb{};
    std::unique_ptr<ScoutDroneBrain> brain;
    // Members are destroyed in reverse order of declaration, so the joints go first, then the
    // bodies, then these points. Keep the three groups in this order. ownedWorld and
    // ownedController are declared earlier still and therefore outlast all of them.
    std::unique_ptr<Physics::PhysicalPoint> leftPoint, centerPoint, rightPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> left, center, right;
    std::unique_ptr<Physics::DistanceJoint> joint, leftCenterJoint, rightCenterJoint;
    // A PID controller carries error from one step to the next, so levelling and hovering each
    // need their own instance, and neither can be shared between drones.
    Engine::PIDController stabilityController{0.12f, 0.0f, 0.8f};
    Engine::PIDController hoveringController{0.06f, 0.002f, 0.2f};
    std::optional<Engine::TimeTracker> cameraFlash, bombAlarm, stunTimer, hurtCooldown;
    // The sprites and sound descriptions are plain pointers, null until set, and destroying the
    // drone's members frees none of them. Only droneSoundSource is owned.
    const Graphics::SpriteCollection *droneUp = nullptr, *droneMid = nullptr, *droneDown = nullptr;
    const Graphics::SpriteCollection *propUp = nullptr, *propMid = nullptr, *propDown = nullptr;
    Sounds::SoundDescription *sawSound = nullptr, *explosionSound = nullptr, *droneSound = nullptr,
                             *shutterSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> droneSoundSource;
    // -1 is no valid index, so it marks a parameter position that has not been set.
    int32_t speedIndex = -1, alarmIndex = -1;
    int32_t holdCounter = 0;
    int32_t waterImmunityCounter = 0;
    Vector2 position;
    bool waterStun = false;
    bool isDeployed = false;
    bool isBombFuseActive = false;
    bool hasAlreadyCollided = false;
    std::optional<Scene::Lighting::Light> light1, light2, alarmLight;
    std::unique_ptr<Components::ImpactSound> impactSound;
    class ImpactWorld;
    std::unique_ptr<ImpactWorld> impactWorld;
    float thrustL = 0, thrustR = 0;
    // The aim starts as the unit vector (0, 1) while the input starts at zero: no input is a
    // meaningful state, but an aim of length zero would have no direction.
    float inputX = 0, inputY = 0, aimX = 0, aimY = 1;
    // Borrowed pointer, returned by both Controller() and get__HasBrain_AI(). Replacing
    // ownedController deletes the old object without touching this pointer, so the two must be
    // changed together.
    AI::ScoutDroneController* aiController = nullptr;
    // Starts at 1, not 0, so a drone that has not yet moved sideways still has a side to show when
    // PoseFor gets a horizontal velocity of 0.
    float facing = 1;
    float lastSpeed = 0, lastAlarm = 0;
};

class ScoutDroneSystem final : public Scene::ObjectSystemOf<ScoutDrone> {
public:
    struct Data : ObjectSystemData<ScoutDroneSystem, ScoutDrone> {
        // Written out as a literal, so renaming the C++ types does not change the name the record
        // reports.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.ScoutDroneSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit ScoutDroneSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<ScoutDroneSystem>& type);

    // Holds addresses without owning the drones, so a listed drone must stay alive for as long as
    // it is in here.
    std::vector<ScoutDrone*> entities;

    using Scene::ObjectSystemOf<ScoutDrone>::Add;
    // Appends without looking for duplicates: a drone added twice is listed twice and counts as 2
    // in EntitiesCount. This overload would hide the base class's other Add functions, which is
    // why the using line above brings them back.
    void Add(ScoutDrone& drone) override { entities.push_back(&drone); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawForeground1(Graphics::BatchManager& batches) override;
    // Does nothing for the system as a whole; each drone has its own InitializeForLoad, which
    // takes the machine world instead of the game system.
    void InitializeForLoad(Engine::GameSystem&) override {}

protected:
    void DisposeManaged() override;
};

// Fills the save table's entries of the scout drone's records.
void RegisterScoutDroneSavedTypes();

} // namespace Zividuz::Gameplay::Objects
