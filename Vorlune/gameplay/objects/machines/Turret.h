/*
 * Declares the turret, its brain, its save record and the system that lists the turrets. Turret
 * and controller point at each other: the controller reads the position, bounding box and on/off
 * state from here and calls back RotateSound, while the turret holds the controller as a plain
 * pointer. World and controller may belong to someone else or to the turret, in which case
 * ownedWorld and ownedController keep them alive. A new turret has neither, so Initialize or
 * InitializeForLoad has to run before it is used.
 */
#pragma once
// A wall-mounted gun on a seating. Its controller sweeps the aim and leads the shots; the turret
// turns its head to that aim, plays its rotation and lock-on sounds and, while the controller
// fires, shoots once per cycle of its shooting animation: bullets, a short flame jet, or
// nothing at all (the scout probe, a watching turret with teal lights). Its `State` node
// switches it; its detection node is on while it has spotted the creature. It cannot be hurt.
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/machines/TurretController.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/TurretProjectileType.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Animation {
class AnimationNode;
class AnimationStates;
class AnimationSystem;
class AnimationState;
} // namespace Zividuz::Animation
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMachineWorld;
class TurretSystem;

class Turret : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    // The three bits add up to 0x482. HURTABLE is among them although the _Hurtable_ overrides
    // below ignore damage.
    static constexpr uint32_t capabilities = 0x2 | 0x80 | 0x400; // HURTABLE, HAS_BRAIN, CIRCUIT_OBJECT
    static constexpr double muzzleFlashDuration = 0.03;
    static constexpr uint32_t affiliation = 2;
    static constexpr Color normalLight{178, 0, 0, 255};
    static constexpr Color scoutProbeLight{40, 255, 183, 255};

    // Holds a plain reference to its turret. The turret owns the brain through a unique_ptr, so
    // the reference stays valid as long as the turret stays at its address.
    class TurretBrain final : public Components::Brain {
    public:
        explicit TurretBrain(Turret& turret);
        bool IsImpersonableByTadpole() override { return false; }
        bool CanTransformInto() override { return false; }
        int32_t HostilityLevel() override { return 2; }
        Components::ThreatLevel ThreatLevel() override;
        Vector2 BowelPosition(float) override;
        Engine::AABB get__Followable_AABB() override;
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 _Followable_Position(float) override;
        Vector2 get__Followable_Velocity() override { return {}; }

    private:
        Turret& turret;
    };

    // Chamber, controller and both nodes are stored as references to other records, the rest by
    // value. The alarm, the shooting flag, the lights and the sounds have no field here, so they
    // do not survive a save.
    struct Data : Saves::DataModel<Turret> {
        Saves::Ref chamber;
        Saves::Ref aiController;
        Vector2 position;
        Vector2 aim;
        Saves::Ref state;
        Saves::Ref detectionState;
        TurretProjectileType projectileType = TurretProjectileType::BULLET;
        void OnSave(Saves::DataInstances& instances, Turret& turret) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Turret& turret) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Turret();
    // Defined out of line because several unique_ptr members point to types that are only
    // forward-declared here, such as SoundSource and SinglePointBody. An inline destructor would
    // need their full definitions and would not compile.
    ~Turret() override;
    static void Describe(Reflection::TypeBuilder<Turret>& type);

    // angle in radians; the turret becomes the controller's controllee.
    Turret& Initialize(IMachineWorld& world, Scene::Chamber* chamber, Vector2 position, float angle,
                       AI::TurretController& controller, bool isOn, TurretProjectileType projectileType);
    // Takes only the world, because the chamber, controller, position, aim and projectile type
    // come from Data.
    void InitializeForLoad(IMachineWorld& world);
    void Update();
    void Control();
    // The shooting node's exit condition, evaluated each step in that node.
    bool ProcessShooting(Animation::AnimationState& state);
    void Vibrate(Vector2 muzzle);
    // The controller's sweep calls this at the moment it passes either scan limit and turns back.
    void RotateSound();
    void DrawBackground(Graphics::BatchManager& batches);
    void Draw(Graphics::BatchManager& batches);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    // From here to get__Hurtable_IsDead the answers are fixed: a hit is dropped without effect,
    // and the turret never reports itself stunned or dead.
    void _Hurtable_ForceVulnerability() override {}
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Physics::Body*) override { return false; }
    void _Hurtable_Hurt(Engine::HurtType, GameObject*, float, Vector2, Vector2, Physics::Body*) override {}
    bool get__Hurtable_IsStunned() override { return false; }
    bool get__Hurtable_IsDead() override { return false; }
    uint32_t get_Affiliation() override { return affiliation; }
    Logic::CircuitNode* get_CircuitNode() override;
    // Hands out a borrowed pointer, null until a controller has been set.
    Engine::Controller* get__HasBrain_AI() override { return aiController; }
    Components::Brain* get__HasBrain_Brain() override { return brain.get(); }

    Logic::Nodes::State* get_DetectionState() const { return detectionState; }
    Vector2 get_Position() const { return position; }
    const Engine::AABB& get_AABB() const { return aabb; }
    // Answers with the shooting flag, so it equals IsShooting() and may differ from IsAlarmed().
    bool get_IsEnemyDetected() const { return isShooting; }
    Vector2 get_EnemyPosition() const;
    // The controller asks this every step while its turret is in the active chamber. When it is
    // false the controller clears its firing decision and returns, so sweep, aim and alarm stand
    // still until the turret is switched on again.
    bool IsOn() const;
    bool IsAlarmed() const { return isAlarmed; }
    bool IsShooting() const { return isShooting; }
    Vector2 Aim() const { return aim; }
    Vector2 NormalizedAim() const { return normalizedAim; }
    float BulletSpeed() const { return bulletSpeed; }
    TurretProjectileType ProjectileType() const { return projectileType; }
    Scene::Chamber* Chamber() const { return chamber; }
    AI::TurretController* Controller() const { return aiController; }
    Physics::Bodies::SinglePointBody* Body() const { return body.get(); }
    Sounds::SoundSource* RotationSound() const { return rotationSound.get(); }
    double AlarmTime() const { return alarmTime; }
    double MuzzleFlashTime() const { return muzzleFlashTime; }
    bool IsInShootingNode() const;
    const std::optional<Scene::Lighting::Light>& MuzzleFlashLight() const { return muzzleFlash; }
    const std::optional<Scene::Lighting::Light>& AlarmLight() const { return alarm; }
    const std::optional<Scene::Lighting::Light>& DetectionSpotlight() const { return detectionSpotlight; }
    float LastAngularSpeed() const { return lastAngularSpeed; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMachineWorld> ownedWorld;
    // The controller the creator or a restore made; a test may keep its own.
    std::unique_ptr<AI::TurretController> ownedController;

protected:
    void DisposeManaged() override;

private:
    friend class TurretSystem;
    friend struct Data;
    void InitializeCore(IMachineWorld& world);
    void CreateAnimation();
    void Release();
    Color LightColor() const;

    // Members are destroyed in reverse order of declaration. ownedWorld and ownedController stand
    // above this block, so an owned world and controller are still there while the body, point and
    // sounds below are torn down; keep that order when adding members.
    IMachineWorld* world = nullptr;
    bool isAlarmed = false;
    bool isShooting = false;
    // Equals TurretController::projectileSpeed (60), the speed the controller leads its shots
    // with. If the two differ, bullets pass ahead of or behind a moving target.
    float bulletSpeed = 60.0f;
    // The only owner among the animation members; the three pointers after it do not keep their
    // objects alive.
    std::unique_ptr<Animation::AnimationStates> states;
    Animation::AnimationSystem* animation = nullptr;
    Animation::AnimationNode* idleNode = nullptr;
    Animation::AnimationNode* shootingNode = nullptr;
    Sounds::SoundDescription* shootSound = nullptr;
    // Used for every access to the controller, whether or not ownedController holds the same
    // object.
    AI::TurretController* aiController = nullptr;
    std::unique_ptr<TurretBrain> brain;
    // Declared before body, so it is destroyed after it.
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    const Graphics::SpriteCollection* shootingSprites = nullptr;
    const Graphics::SpriteCollection* idleSprites = nullptr;
    Sounds::SoundDescription* rotateContinuous = nullptr;
    Sounds::SoundDescription* rotateHead = nullptr;
    Sounds::SoundDescription* targetAcquired = nullptr;
    std::unique_ptr<Sounds::SoundSource> rotationSound;
    const Graphics::Sprite* legs = nullptr;
    Scene::Chamber* chamber = nullptr;
    // An empty optional means that the light is absent at present.
    std::optional<Scene::Lighting::Light> muzzleFlash, alarm, detectionSpotlight;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* detectionState = nullptr;
    // The flash time starts at -1, further before time 0 than muzzleFlashDuration (0.03) reaches.
    double alarmTime = 0, muzzleFlashTime = -1;
    int32_t rotationAngularSpeedParameter = -1;
    TurretProjectileType projectileType = TurretProjectileType::BULLET;
    bool shot = false;
    bool wasControllerAlarmed = false;
    float lastAngularSpeed = 0;
    // Both start as a unit vector to the right, so there is a usable direction before the first
    // update.
    Vector2 aim{1, 0}, normalizedAim{1, 0};
    Vector2 position;
    Engine::AABB aabb{};
};

class TurretSystem final : public Scene::ObjectSystemOf<Turret> {
public:
    struct Data : ObjectSystemData<TurretSystem, Turret> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.TurretSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit TurretSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<TurretSystem>& type);

    // Plain pointers: the list does not keep its turrets alive, and EntitiesCount is simply its
    // length.
    std::vector<Turret*> entities;

    using Scene::ObjectSystemOf<Turret>::Add;
    // This override would hide the base's other Add overloads; the using line above keeps them
    // callable.
    void Add(Turret& turret) override;
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    // Empty because the restore works per turret, through Turret::InitializeForLoad, which needs a
    // machine world rather than the game system.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
