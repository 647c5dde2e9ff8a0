/*
 * Keeps the state of a flying drone and the entry points through which controllers, holders,
 * damage and saves reach it, together with the system that lists the drones. DetectMonster refills
 * the ray arrays and their box, and DrawAdditive later draws from that same data, blending the
 * previous scan into the current one. SetAlarmed moves the shield and swaps the aiming sound for
 * the detection sound, while Shoot fires along the controller's aim. Damage must pass the hold and
 * damage cooldowns before it touches health; at zero the drone is destroyed and its drop released.
 * Timers, bodies and sprites must exist before the combat and drawing methods run.
 */
#pragma once
// The armed security drone: a small flyer on two linked points that hovers upright, sweeps the
// room with ten red rays, raises its alarm and shield when a ray meets an enemy and fires
// bullets. It can be grabbed and thrown (then it falls and hurts what it hits), spins out of
// control after a hit, can be switched off, made derelict, shorted, drowned or wrecked; a
// wreck falls, smokes and drops its item. Its seating (or a sequence, or a script) creates it
// with `Initialize` and lets it go with `Activate`.
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/components/Antenna.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/components/ItemDrop.h"
#include "gameplay/objects/components/Shield.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "gameplay/weapons/IShortCircuitable.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "engine/time/TimeTracker.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "gameplay/Affiliations.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
class DistanceJoint;
struct BodyCollision;
struct RaycastResult;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects {

class IMachineWorld;
class SentryDrone;
class SentryDroneWorld;
class SentryDroneSystem;

// The mind a restored drone gets when its record names none: the stand-in creator's, until the
// seating's mind exists.
std::unique_ptr<Engine::Controller> MakeStandInDroneController(SentryDrone& drone);

enum class SentryDroneStartMode : int32_t { IMMEDIATE = 0, BOOT = 1, FROM_SAVED_STATE = 2 };

// Bodies, joint, brain, shield and sound sources belong to the drone through unique_ptr. The
// worlds, the controller and the drop are reached through plain pointers, so something else must
// keep them alive, and the public owned members are one place to do so.
class SentryDrone : public Engine::GameObject, public Weapons::IShortCircuitable {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    // HOLDABLE, HURTABLE, FOLLOWABLE, HAS_BRAIN, MATERIAL
    static constexpr uint32_t capabilities = 0x10A3;
    static constexpr Vector2 separation{0.0f, 5.0f};
    // Length of an unobstructed ray, measured from the drone's position, so a full sweep covers a
    // circle 600 across.
    static constexpr float detectRange = 300.0f;
    static constexpr float bulletSpeed = 36.0f;
    static constexpr float panicDeviation = 0.06f;
    static constexpr float longDamageCooldownProgress = 3.0f;
    // A hit of 1 leaves health at 1, which already selects the damaged sprites and the flickering
    // rays; a second such hit wrecks the drone.
    static constexpr int32_t maxHealth = 2;
    // Machine gun hits soaked up between two losses of health. The count starts full and is
    // refilled by each hit that gets through, whatever its type.
    static constexpr int32_t bulletHits = 16;
    // Sizes the ray arrays and sets the angle between neighbours: a full turn divided by 10 is 36
    // degrees.
    static constexpr int32_t rays = 10;
    static constexpr float freeFallDecay = 0.9999f;
    static constexpr float flyingDecay = 0.98f;
    static constexpr Color rayColor{191, 0, 0, 255};

    // One ray: the cosine and sine of its angle, then the vector from the drone to its end.
    struct Ray {
        // A default Ray is all zeros, and its zero length is what makes DrawRay leave it out. The
        // end is kept relative to the drone, so a drawn ray follows the interpolated position
        // instead of lagging behind it.
        float c = 0, s = 0;
        Vector2 r;
    };

    // Holds a reference to its drone, so it must not outlive it; the drone guarantees this by
    // owning its brain.
    class SentryDroneBrain final : public Components::Brain {
    public:
        explicit SentryDroneBrain(SentryDrone& owner);
        static void Describe(Reflection::TypeBuilder<SentryDroneBrain>& type);
        bool IsImpersonableByTadpole() override { return false; }
        bool CanTransformInto() override { return false; }
        int32_t HostilityLevel() override { return 3; }
        Components::ThreatLevel ThreatLevel() override;
        Vector2 BowelPosition(float t) override;
        Engine::AABB get__Followable_AABB() override;
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 _Followable_Position(float t) override;
        Vector2 get__Followable_Velocity() override;

    private:
        SentryDrone& owner;
    };

    // The saved form of a drone. The controller, shield and drop are stored as Saves::Ref because
    // a raw pointer means nothing in a later run. The ray arrays, firstTimeRay, holdTracker,
    // shooting and canActivateShield are not among its fields, so code that restores a drone
    // cannot expect them from the record.
    struct Data : Saves::DataModel<SentryDrone> {
        Saves::Ref aiController;
        Vector2 propel;
        Vector2 panicSpinDirection;
        Vector2 startPoint;
        bool isBootingUp = false, isActivated = false, isDestroyed = false, collided = false, isAlarmed = false,
             isOff = false, hasBeenAlarmed = false;
        int32_t health = 0, bulletHealth = 0;
        Saves::Ref shield;
        Saves::Ref drop;
        bool noAmmo = false;
        // Only three timers are recorded; those for the muzzle flash, the hold progress and the
        // visibility timeout have no field here.
        Saves::CopiedData::TimeTracker damageCooldown, holdCooldown, bootingUpTimer;
        Saves::CopiedData::PhysicalPointSmall bodyPoint, weightBodyPoint;
        void OnSave(Saves::DataInstances& instances, SentryDrone& drone) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, SentryDrone& drone) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    SentryDrone();
    // Declared here and defined elsewhere because several unique_ptr members point to types that
    // are only forward declared in this header, and deleting those needs the complete type.
    ~SentryDrone() override;
    static void Describe(Reflection::TypeBuilder<SentryDrone>& type);

    // The drone becomes the controller's controllee; a null controller leaves it panicking.
    SentryDrone& Initialize(SentryDroneWorld& world, Vector2 startPoint, Engine::Controller* controller,
                            ItemDrop* drop);
    // Takes no start point, controller or drop, unlike Initialize: those are fields of the saved
    // record.
    void InitializeForLoad(SentryDroneWorld& world);
    void Activate(SentryDroneStartMode mode);
    void StartEngines();
    void SetOn();
    void SetOff();
    void SetDerelict();
    void SetDestroyed();
    // A taser's electrode, or a script: acts only while the drone has health left.
    void ShortCircuit() override;
    void SetAlarmed(bool value);
    // One call is one shot. It checks neither the alarm, a cooldown nor destruction, so the caller
    // has to decide when firing is allowed and how often.
    void Shoot();
    void Vibrate(Vector2 position);
    // True with the last enemy the rays met, and where; refreshes the rays and their box.
    bool DetectMonster(Engine::Handle<>& target, Vector2& hitPoint);
    // Takes the place of a scan when there is nothing to detect: it shrinks the ray box to the
    // drone's position and counts down firstTimeRay as DetectMonster does.
    void ResetDetector();
    void SetLaserDirection(Vector2 direction, Vector2 opening);

    void Update();
    void Draw(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    // Draws nothing for a ray shorter than 32 px.
    static void DrawRay(Graphics::BatchManager& batches, Vector2 position, const Ray& old, const Ray& current,
                        float lerp, Color color);
    // Depends on the time alone, so the vision cone and the body light, both coloured from the
    // same batch time, show the same colour within a frame.
    static Color PoliceColor(double time);

    void Propel(float thrust, float weightFactor);
    void AddForce(Vector2 force, float weightFactor);
    void Exhaust();
    void NewPanicSpin();

    Vector2 get_Position() const;
    Vector2 Interpolate(float t) const;
    // DetectMonster asks for this once per scan and judges the owner of each body it meets against
    // the answer.
    uint32_t get_Affiliation() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Scene::MaterialType get__Material_GetMaterial() override;
    bool get__Holdable_DisablesCloak() override { return true; }
    Physics::Body* _Holdable_Hold(Physics::Body* body, Engine::GameObject* holder, Vector2 position, Vector2 angle,
                                  Engine::HoldType holdType, float smoothness) override;
    void _Hurtable_ForceVulnerability() override;
    // Has to agree with _Hurtable_Hurt on which types count. A type added to only one of them
    // would be reported as absorbed without effect, or take health while reported as not absorbed.
    bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Physics::Body* affectedBody) override;
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* source, float damage, Vector2 direction,
                        Vector2 position, Physics::Body* affectedBody) override;
    // Stunned and dead are the same state here. A drone that is merely switched off, or still in
    // its damage cooldown, reports neither.
    bool get__Hurtable_IsStunned() override { return isDestroyed; }
    bool get__Hurtable_IsDead() override { return isDestroyed; }
    Engine::AABB get__Followable_AABB() override { return aabb; }
    Vector2 _Followable_Position(float t) override { return Interpolate(t); }
    Vector2 _Followable_JammerPosition(float t) override;
    Vector2 get__Followable_ChamberPosition() override { return get_Position(); }
    Vector2 get__Followable_Velocity() override;
    // Gives the drone's own controller, which can differ from CurrentController while something
    // possesses the drone.
    Engine::Controller* get__HasBrain_AI() override { return aiController; }
    Components::Brain* get__HasBrain_Brain() override { return brain.get(); }

    // This is the box around the rays, not the body. DrawAdditive uses it to skip rays out of
    // view, whereas Draw tests the body box that FollowableBox returns.
    const Engine::AABB& get_AABB() const { return laserAABB; }
    const Engine::AABB& FollowableBox() const { return aabb; }
    bool get_IsOff() const { return isOff; }
    bool get_Collided() const { return collided; }
    Vector2 get_PropelDirection() const { return propel; }
    // Before the timer exists the hold counts as complete, so callers get 1 and need no check of
    // their own.
    float get_HoldProgress() const { return holdProgress ? holdProgress->Progress() : 1.0f; }
    // A missing timer counts as undamaged, which makes this usable before initialization, unlike
    // DamageCooldown below.
    bool get_IsDamaged() const { return damageCooldown && !damageCooldown->IsFinished(); }
    ItemDrop* get_Drop() const { return drop; }
    Physics::Bodies::SinglePointBody* get_Body() const { return body.get(); }
    Physics::Bodies::SinglePointBody* get_WeightBody() const { return weightBody.get(); }
    Physics::PhysicalPoint* BodyPoint() const { return bodyPoint.get(); }
    Physics::PhysicalPoint* WeightBodyPoint() const { return weightBodyPoint.get(); }
    Physics::DistanceJoint* Joint() const { return joint.get(); }
    Vector2 get_StartPoint() const { return startPoint; }
    int32_t Health() const { return health; }
    int32_t BulletHealth() const { return bulletHealth; }
    bool NoAmmo() const { return noAmmo; }
    bool IsActivated() const { return isActivated; }
    bool IsBootingUp() const { return isBootingUp; }
    bool IsDestroyed() const { return isDestroyed; }
    bool IsAlarmed() const { return isAlarmed; }
    bool HasBeenAlarmed() const { return hasBeenAlarmed; }
    bool IsPanicking() const;
    int32_t FirstTimeRay() const { return firstTimeRay; }
    int32_t HoldTracker() const { return holdTracker; }
    AffiliationType HoldAffiliation() const { return holdAffiliation; }
    Vector2 HoldAngle() const { return holdAngle; }
    Vector2 PanicSpin() const { return panicSpinDirection; }
    const std::array<Ray, rays>& RaysResults() const { return raysResults; }
    const std::array<Ray, rays>& OldRaysResults() const { return oldRaysResults; }
    const std::array<float, rays>& RaysRandoms() const { return raysRandoms; }
    // Dereferences the pointer without a test, so it may be called only once the shield has been
    // created.
    Shield& ShieldComponent() const { return *shield; }
    Components::Antenna* AntennaComponent() const { return antenna.get(); }
    // This and the three timer accessors after it dereference an optional without checking.
    // Calling them before the timer has been set is undefined behaviour.
    const Engine::TimeTracker& DamageCooldown() const { return *damageCooldown; }
    const Engine::TimeTracker& HoldCooldown() const { return *holdCooldown; }
    const Engine::TimeTracker& BootingUpTimer() const { return *bootingUpTimer; }
    const Engine::TimeTracker& VisibilityTimeout() const { return *visibilityTimeout; }
    Sounds::SoundSource* EngineSound() const { return engineSoundInstance.get(); }
    Sounds::SoundSource* AimSound() const { return aimSoundInstance.get(); }
    Sounds::SoundSource* DeathSound() const { return deathSoundInstance.get(); }
    const std::optional<Scene::Lighting::Light>& RedLight() const { return light; }
    const std::optional<Scene::Lighting::Light>& VisionCone() const { return visionCone; }
    const std::optional<Scene::Lighting::Light>& MuzzleFlash() const { return muzzleFlash; }
    // The controller the drone obeys now: the brain's, which possession may swap.
    Engine::Controller* CurrentController() const;

    // A stand-in or a seating gives its own here; tests may keep theirs.
    std::unique_ptr<IMachineWorld> ownedMachineWorld;
    // Members are destroyed in reverse order of declaration. Standing ahead of the private
    // members, these owners outlive the brain, bodies and shield, which may thus still use them
    // while being destroyed. Among themselves the drop goes first and the machine world last.
    std::unique_ptr<SentryDroneWorld> ownedWorld;
    std::unique_ptr<Engine::Controller> ownedController;
    std::unique_ptr<ItemDrop> ownedDrop;

protected:
    void DisposeManaged() override;

private:
    friend class SentryDroneSystem;
    friend struct Data;
    void InitializeCore(SentryDroneWorld& world);
    void Release();
    bool InCameraChamber() const;
    void StopEmitters();
    void ReleaseDrop();
    void PlayAt(Sounds::SoundDescription* sound, Vector2 position);
    void SetFlight(bool flying);
    void OnCollision(const Physics::BodyCollision& collision);
    void OnWallCollision(Physics::Body& own, const Physics::WallCollision& collision);
    Vector2 ControllerAim() const;

    // Neither world is deleted through these pointers. The combat and drawing code uses them
    // without a null check, so both must be set before it runs.
    SentryDroneWorld* world = nullptr;
    IMachineWorld* machines = nullptr;
    Vector2 startPoint;
    // The points are declared ahead of the bodies and the joint, so they are destroyed after them
    // and the joint never links dead points.
    std::unique_ptr<Physics::PhysicalPoint> bodyPoint, weightBodyPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body, weightBody;
    std::unique_ptr<Physics::DistanceJoint> joint;
    std::unique_ptr<Components::Antenna> antenna;
    std::unique_ptr<SentryDroneBrain> brain;
    Engine::Controller* aiController = nullptr;
    std::unique_ptr<Shield> shield;
    // A plain pointer even when ownedDrop holds the item, so releasing the drop and destroying it
    // are separate matters.
    ItemDrop* drop = nullptr;
    int32_t health = maxHealth;
    // Counts down once per machine gun hit. Only at zero does the next bullet reach health.
    int32_t bulletHealth = bulletHits;
    bool noAmmo = false;
    // While this is false, Draw and DrawAdditive return at once, so a drone that has been set up
    // but not let go stays invisible.
    bool isActivated = false;
    bool isBootingUp = false;
    bool isOff = false;
    bool isDestroyed = false;
    bool isAlarmed = false;
    bool hasBeenAlarmed = false;
    bool canActivateShield = true;
    bool collided = false;
    // A damaging hit that the drone survives overwrites this with the unit direction of the blow,
    // or with zero if the blow had no direction.
    Vector2 propel;
    Vector2 panicSpinDirection{1.0f, 0.0f};
    Vector2 holdAngle;
    AffiliationType holdAffiliation = AffiliationType::HUMAN_DEVICES;
    int32_t holdTracker = 0;
    int32_t shooting = 0;
    // Scans still needed before the rays may be drawn. After the first scan the old array still
    // holds stale or zero rays, and only the second gives two fresh results to blend. Drawing
    // earlier would show rays growing out of nothing or jumping. A hit sets it back to 2.
    int32_t firstTimeRay = 2;
    // The previous and the latest scan, index by index. Each scan moves a result to the old array
    // before replacing it, and drawing interpolates between the two.
    std::array<Ray, rays> oldRaysResults{}, raysResults{};
    std::array<float, rays> raysRandoms{};
    Engine::AABB aabb{}, laserAABB{};
    // Empty until the drone is initialized. The combat code dereferences the damage, hold, boot
    // and muzzle flash timers directly, so these must be set before damage, shooting or drawing.
    std::optional<Engine::TimeTracker> bootingUpTimer, visibilityTimeout, damageCooldown, holdCooldown, holdProgress,
        muzzleFlashTime;
    // Each light is tested before use, so a drone without one simply goes unlit.
    std::optional<Scene::Lighting::Light> light, muzzleFlash, visionCone;
    Sounds::SoundDescription *shootSound = nullptr, *bulletImpact = nullptr, *noAmmoSound = nullptr,
                             *engineSound = nullptr, *aimSound = nullptr, *detectSound = nullptr,
                             *deathSound = nullptr, *shortcircuitSound = nullptr;
    // The combat code tests the aim and death sources for null before use, so a drone can run
    // without sound.
    std::unique_ptr<Sounds::SoundSource> engineSoundInstance, aimSoundInstance, deathSoundInstance;
    std::unique_ptr<Components::ImpactSound> normalImpactSound, destroyedImpactSound;
    // Draw dereferences whichever set it picks without a check, so both must be set before an
    // activated drone is drawn.
    const Graphics::SpriteCollection* droneSprites = nullptr;
    const Graphics::SpriteCollection* damagedDroneSprites = nullptr;
    // The points' velocities when the step began: a wall contact carries none of its own.
    Vector2 stepVelocity, weightStepVelocity;
    // The scan's hit list, kept between scans so that none allocates.
    std::vector<Physics::RaycastResult> hits;
};

class SentryDroneSystem final : public Scene::ObjectSystemOf<SentryDrone> {
public:
    struct Data : ObjectSystemData<SentryDroneSystem, SentryDrone> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.SentryDroneSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit SentryDroneSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<SentryDroneSystem>& type);

    // Plain pointers that do not own the drones: a drone that goes away must be taken out of this
    // list first.
    std::vector<SentryDrone*> entities;

    using Scene::ObjectSystemOf<SentryDrone>::Add;
    // Overriding one Add would hide the base's other overloads, which is why the using declaration
    // above brings them back.
    void Add(SentryDrone& drone) override;
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawEnemies(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
