#pragma once
// A lump of the creature's biomass lying in the level: two points on a rigid rod, drawn as a quad
// of four quarter sprites whose corners follow the rod with springy lag. It grows in over a
// second, can be eaten (the eater grows by a class) or possessed, and bursts into gibs when it
// dies. The level's CocoonManager owns them all in a pool.
#include "engine/math/AABB.h"
#include "engine/objects/ObjectPool.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/creature/MovementTentacle.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"

#include <array>
#include <memory>
#include <optional>

namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class DistanceJoint;
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class CocoonManager;
class IMonsterWorld;
class MonsterNode;
class PlayerManager;

class Cocoon : public Engine::GameObject {
    friend class CocoonManager;

public:
    static constexpr uint32_t capabilities = 0x80; // HAS_BRAIN
    static constexpr Vector2 bodySeparation{0.0f, 12.0f};
    static constexpr float growthSeconds = 1.0f;
    static constexpr float eatenSeconds = 0.5f;
    static constexpr float abandonedSeconds = 1.5f;
    static constexpr float keepRoundRadius = 39.48f;
    static constexpr int32_t gibs = 80;

    class HiddenBrain : public Components::Brain {
    public:
        explicit HiddenBrain(Cocoon& owner);
        Engine::AABB get__Followable_AABB() override { return cocoon->aabb; }
        Vector2 _Followable_Position(float t) override;
        Vector2 get__Followable_ChamberPosition() override { return cocoon->position; }
        Vector2 get__Followable_Velocity() override;
        bool IsImpersonableByTadpole() override { return false; }
        bool CanTransformInto() override { return true; }
        bool Monsterless() override { return true; }
        bool ShowCursor() override { return false; }
        Vector2 BowelPosition(float) override { return cocoon->position; }
        void EndImpersonation() override;

        Cocoon* cocoon;
    };

    // Restored in one step after the common construction, so the rebuilt points and timers
    // take the saved state instead of overwriting it.
    struct Data : Saves::DataModel<Cocoon> {
        Saves::Ref manager;
        Vector2 position;
        bool isDying = false;
        Saves::CopiedData::TimeTracker growth;
        Saves::CopiedData::TimeTracker dyingProgress;
        Saves::CopiedData::PhysicalPointMedium pointA;
        Saves::CopiedData::PhysicalPointMedium pointB;
        void OnSave(Saves::DataInstances& instances, Cocoon& cocoon) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Cocoon& cocoon) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Cocoon();
    ~Cocoon() override;
    static void Describe(Reflection::TypeBuilder<Cocoon>& type);

    void Initialize(IMonsterWorld& world, Vector2 at, CocoonManager& owner);
    void InitializeForLoad(IMonsterWorld& world);
    Vector2 Position() const { return position; }
    void SetPosition(Vector2 p);
    float GetProgress() const;
    void Eat(MonsterNode* eatingNode);
    void Impersonate();
    // False when the cocoon retired itself.
    bool Update();
    void Draw(Graphics::BatchManager& batches);
    void Draw(const CreatureBatches& batches);
    void OnRevive();
    void OnReturnToPool(Cocoon* movedIntoSlot);

    Components::Brain* get__HasBrain_Brain() override { return brain.get(); }
    Engine::Controller* get__HasBrain_AI() override { return nullptr; }

    HiddenBrain& Brain() const { return *brain; }
    Physics::PhysicalPoint& PointA() const { return *pointA; }
    Physics::PhysicalPoint& PointB() const { return *pointB; }
    Physics::Bodies::SinglePointBody& BodyA() const { return *bodyA; }
    Physics::Bodies::SinglePointBody& BodyB() const { return *bodyB; }
    Physics::DistanceJoint& Joint() const { return *joint; }
    const Engine::TimeTracker& Growth() const { return *growth; }
    const Engine::TimeTracker& DyingProgress() const { return *dyingProgress; }
    bool IsDying() const { return isDying; }
    CocoonManager* Manager() const { return manager; }
    // The drawn stage, 0 to 3.
    int32_t Stage() const;

    Vector2 position;
    Vector2 eatingPosition;
    // The corners' velocities, previous places and places: A top-left, B top-right, C bottom-right,
    // D bottom-left of the sprite's frame.
    std::array<Vector2, 4> velocities{}, oldCorners{}, corners{};
    Engine::AABB aabb;
    bool isInvisible = true;
    bool isDying = false;
    int32_t poolIndex = -1;

private:
    void InitializeCore(IMonsterWorld& world);
    void CreateBody(std::unique_ptr<Physics::PhysicalPoint>& point,
                    std::unique_ptr<Physics::Bodies::SinglePointBody>& body, Vector2 offset);
    void TargetCorners(Vector2 centre, Vector2 dir, float scale, std::array<Vector2, 4>& into) const;
    void UpdateCorners();

    IMonsterWorld* world = nullptr;
    CocoonManager* manager = nullptr;
    std::optional<Engine::TimeTracker> growth, dyingProgress;
    Graphics::Sprite* defaultCocoon = nullptr;
    std::array<Graphics::SpriteCollection*, 4> cocoonStage{};
    std::unique_ptr<Physics::PhysicalPoint> pointA, pointB;
    std::unique_ptr<Physics::Bodies::SinglePointBody> bodyA, bodyB;
    std::unique_ptr<Physics::DistanceJoint> joint;
    Engine::Owned<HiddenBrain> brain;
};

// The level's cocoons: live ones first in the pool, retired ones after them.
class CocoonManager : public Scene::LevelCocoonManager {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int32_t initialCapacity = 32;

    struct Data : Saves::DataModel<CocoonManager> {
        Saves::RefList cocoons;
        void OnSave(Saves::DataInstances& instances, CocoonManager& manager) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, CocoonManager& manager) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    CocoonManager() : cocoons(initialCapacity) {}
    static void Describe(Reflection::TypeBuilder<CocoonManager>& type);

    // `players` possesses and eats the cocoons; it may be null (no possession).
    void Initialize(IMonsterWorld& world, PlayerManager* players);
    void InitializeForLoad(IMonsterWorld& world, PlayerManager* players);
    Cocoon& Create(Vector2 position);
    Engine::GameObject* CreateCocoon(Vector2 position) override { return &Create(position); }
    void KillCocoon(Cocoon& cocoon);
    void Update() override;
    void DrawBackground(Graphics::BatchManager& batches) override;
    void Draw(const CreatureBatches& batches);
    int32_t Count() const override { return cocoons.Count(); }
    int32_t Allocated() const override { return cocoons.TotalCount(); }
    int32_t SaveTo(Saves::DataInstances& instances) override;
    Cocoon* operator[](int32_t i) const { return cocoons[i]; }
    PlayerManager* Players() const { return players; }
    IMonsterWorld& World() const { return *world; }

private:
    void TopUp();

    IMonsterWorld* world = nullptr;
    PlayerManager* players = nullptr;
    Engine::ObjectPool<Cocoon> cocoons;
};

void RegisterCocoonSavedTypes();

} // namespace Zividuz::Gameplay::Objects
