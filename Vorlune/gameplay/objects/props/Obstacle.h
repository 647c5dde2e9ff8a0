#pragma once
// The breakable panel: a grid of small round bodies, one per square cell, tied to their
// neighbours by joints that yield. Attached, the bodies are static and block the way; the
// creature's pull (strength 1 only), its damaging strikes and its vortex, blasts and pellets tear
// it off. Loose, it flops, bounces with sounds, hurts what it hits fast, freezes after 120 steps
// at rest and is destroyed for good in a burst of rubble or glass when its life runs out.
#include "engine/math/AABB.h"
#include "engine/objects/CallbackList.h"
#include "engine/objects/GameObject.h"
#include "engine/math/FloatRect.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/IParticleSetWorld.h"
#include "gameplay/objects/components/GrabForceTrack.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/props/IObstacleWorld.h"
#include "gameplay/objects/props/ObstacleConfig.h"
#include "gameplay/world/ExplosionTargets.h"
#include "physics/CollisionMask.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Physics {
class MalleableDistanceJoint;
class PhysicalPoint;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects {

class Zividuz;

class Obstacle : public Engine::GameObject, public IExplodingObstacle, public IShotgunObstacle {
public:
    using CollisionMask = Physics::CollisionMask;
    using SinglePointBody = Physics::Bodies::SinglePointBody;

    static constexpr float boxRaycastSafety = 0.25f;
    static constexpr int32_t freezeFrames = 120;
    static constexpr CollisionMask collideWith = static_cast<CollisionMask>(0x18904F);
    static constexpr CollisionMask collisionFlags = static_cast<CollisionMask>(0x1830040);
    static constexpr CollisionMask noPhysicsCollideWith = static_cast<CollisionMask>(0x810C1);
    static constexpr CollisionMask noPhysicsCollisionFlags = static_cast<CollisionMask>(0x20200);
    static constexpr CollisionMask tornCollideWith = static_cast<CollisionMask>(0x810CD);
    static constexpr CollisionMask tornCollisionFlags = static_cast<CollisionMask>(0x30200);
    static constexpr CollisionMask frozenCollisionFlags = static_cast<CollisionMask>(0x200);

    // The configurations picked by strength when the creator passes none: shared, never copied.
    static const std::shared_ptr<ObstacleConfig> defaultConfig;
    static const std::array<std::shared_ptr<ObstacleConfig>, 5> obstacleConfigs;
    static const std::shared_ptr<ObstacleConfig>& ConfigForStrength(int32_t strength);

    // (creature, hit point relative to the centre, strike or vortex force, own verdict, +1 for a
    // strike and -1 for the vortex) → whether the obstacle gives.
    using MonsterDamageTester = std::function<bool(Zividuz&, Vector2, Vector2, bool, float)>;

    Obstacle();
    ~Obstacle() override;

    // Refuses grids without a cell each way, cells under 1 px and masses of 0 or less, naming the
    // obstacle and the value (Scene::ObjectArgumentsException).
    Obstacle& Initialize(IObstacleWorld& world, Vector2 position, int32_t width, int32_t height, int32_t strength,
                         std::shared_ptr<ObstacleConfig> customConfig, bool initDynamic);
    void InitializeForLoad(IObstacleWorld& world);

    // The creature's drag (its grab aim's change this step) on a body it cannot hold.
    void Pull(Zividuz& monster, Body& body, Vector2 force);
    // The body nearest to position; null when already torn off.
    Body* TearOff(Vector2 position, bool isStrong);
    Body* Unattach(Vector2 force, Body* own, float clamp, float clampOthers);
    void Unattach(Vector2 force, Body& part, float clamp, float clampOthers) override
    {
        Unattach(force, &part, clamp, clampOthers);
    }
    void UnattachByTentacleVortex(Zividuz& monster, Vector2 force, Body& ownBody);
    void ShotgunImpact(Vector2 position, Vector2 force, bool tearOff) override;
    void DamageTornOff(int32_t amount);
    void DestroyPermanently();
    void SetBodiesTornOff();
    void Freeze();
    void Unfreeze();

    void Update();
    void OnChamberActivate();
    void OnChamberDeactivate();

    // The grid drawn piece by piece (or as one sprite), each position plus the offset.
    void Draw(Graphics::BatchManager& batches, float positionOffsetX, float positionOffsetY);
    // The same at the frame's interpolation factor, into the sprites' own sheet batches.
    void Draw(float lerp, float positionOffsetX, float positionOffsetY);
    void ComputePositionsAndAngles(float lerp);
    void DrawSubdividedSprite(Graphics::BatchManager& batches, float positionOffsetX, float positionOffsetY,
                              const Graphics::Sprite& sprite);
    void DrawSubdividedSprite(float positionOffsetX, float positionOffsetY, const Graphics::Sprite& sprite);

    Body* GetBody() const;
    Body* GetClosestBody(Vector2 position) const;
    Vector2 GetMiddlePosition() const;
    void TeleportMiddleTo(Vector2 point);
    Engine::AABB ComputeAABB();
    // Does nothing: the configuration is chosen once.
    void SetCustomConfig(std::shared_ptr<ObstacleConfig>) {}

    float Strength() override { return static_cast<float>(strength); }
    int32_t Count() override { return bodiesX * bodiesY; }
    bool IsTornOff() const { return isDestroyed; }
    bool IsAtLeastDestroyed() const { return isDestroyed || isPermanentlyDestroyed; }
    bool IsFrozen() const { return isFrozen; }
    bool IsPermanentlyDestroyed() const { return isPermanentlyDestroyed; }
    static int32_t GetRequiredDashLevel(int32_t strength) { return strength - 1; }
    static int32_t GetRequiredTentacleVortexLevel(int32_t strength) { return strength - 1; }

    Engine::CallbackList<> OnDestroy;
    MonsterDamageTester OnMonsterDamageTest;

    // GameObject
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void _Hurtable_ForceVulnerability() override {}
    bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Body* affectedBody) override;
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Body* affectedBody) override;
    bool get__Hurtable_IsStunned() override { return false; }
    bool get__Hurtable_IsDead() override { return false; }
    Scene::MaterialType get__Material_GetMaterial() override;
    void DisposeManaged() override;

    void Body_OnCollision(const Physics::BodyCollision& collision);
    void Body_OnWallCollision(Body& own, const Physics::WallCollision& collision);

    IObstacleWorld* world = nullptr;
    // The world the level's creator or a restore made (none when an owner passes its own).
    std::unique_ptr<IObstacleWorld> ownedWorld;
    std::shared_ptr<ObstacleConfig> config;

    int32_t partSize = 16;
    float invDiameter = 1.0f / 16.0f;
    float unitBoxRaycastRadius = 0;
    float unitRaycastRadius = 1.1666666f;
    int32_t marginSizeX = 0, marginSizeY = 0;
    int32_t edgeOffsetX = 0, edgeOffsetY = 0;
    Sounds::SoundDescription* demolitionWeakSound = nullptr;
    Sounds::SoundDescription* demolitionStrongSound = nullptr;
    Sounds::SoundDescription* poundWeakSound = nullptr;
    Sounds::SoundDescription* poundStrongSound = nullptr;
    Sounds::SoundDescription* damagedDestructionSound = nullptr;
    const Graphics::Sprite* sprite = nullptr;
    const Graphics::Sprite* spriteDamaged = nullptr;
    const Graphics::Sprite* spriteDemolished = nullptr;
    Vector2 startPosition;
    std::optional<Engine::TimeTracker> hurtTracker;
    std::optional<Engine::TimeTracker> knockTime;
    int32_t hurtLife = 0;
    int32_t width = 0, height = 0;
    int32_t stride = 0;
    int32_t strength = 1;
    int32_t freezeTime = freezeFrames;
    int32_t theOtherVerticalEdge = 0;
    bool isDestroyed = false;
    bool isFrozen = false;
    bool canBePulled = false;
    bool initDynamic = false;
    bool isPermanentlyDestroyed = false;
    int32_t bodiesX = 0, bodiesY = 0;
    int32_t offsetX = 0, offsetY = 0;
    std::optional<Components::ImpactSound> impactSound;
    std::vector<std::unique_ptr<Physics::MalleableDistanceJoint>> constraints;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<SinglePointBody>> bodies;
    std::vector<Vector2> positions, angles;
    std::vector<float> scaleHoriz, scaleVert;
    Engine::AABB realtimeAABB;
    Engine::FloatRect part, marginPartV, marginPartH, marginCorner;
    Components::GrabForceTrack grabTrack;

    // The object system of a chamber's obstacles: stepped before physics, drawn in BG2.
    class ObstacleSystem final : public Scene::ObjectSystemOf<Obstacle> {
    public:
        struct Data : Saves::DataModel<ObstacleSystem> {
            Saves::RefList entities;
            void OnSave(Saves::DataInstances& instances, ObstacleSystem& system) override;
            void OnLoad(Saves::DataInstances& instances, Saves::World* world, ObstacleSystem& system) override;
            static void Describe(Reflection::TypeBuilder<Data>& type);
        };

        explicit ObstacleSystem(uint32_t subtype = 0);
        static void Describe(Reflection::TypeBuilder<ObstacleSystem>& type);

        using Scene::ObjectSystemOf<Obstacle>::Add;
        void Add(Obstacle& obstacle) override { entities.push_back(&obstacle); }
        int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
        void OnChamberActivate() override;
        void OnChamberDeactivate() override;
        void Update() override;
        void DrawBackground2(BatchManager& batches) override;
        void TakeOverIntersectingObjects(Scene::Chamber& from, Scene::Chamber& to) override;
        void InitializeForLoad(Engine::GameSystem&) override {}

        std::vector<Obstacle*> entities;
    };

    // The save record: the build inputs and state, then, into the rebuilt grid, the points, the
    // joints' rest lengths (the permanent bends) and the drawn angles.
    struct Data : Saves::DataModel<Obstacle> {
        ObstacleConfig config;
        Vector2 startPosition;
        int32_t width = 0, height = 0, freezeTime = 0, strength = 0, hurtLife = 0;
        bool isDestroyed = false, initDynamic = false, isFrozen = false, isPermanentlyDestroyed = false;
        std::vector<Vector2> angles;
        std::vector<Saves::CopiedData::PhysicalPointSmall> points;
        std::vector<Saves::CopiedData::DistanceJointSmall> constraints;

        void OnSave(Saves::DataInstances& instances, Obstacle& obstacle) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Obstacle& obstacle) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    static void Describe(Reflection::TypeBuilder<Obstacle>& type);

private:
    void InitializeCore(IObstacleWorld& world);
    void Release();
    // A strike (+1) or the vortex (-1) of the creature on body hit.
    void TryBreak(Zividuz& monster, Body& hit, Vector2 force, bool isVortex);
    bool IsAtRest() const;
};

void RegisterObstacleSavedTypes();

} // namespace Zividuz::Gameplay::Objects
