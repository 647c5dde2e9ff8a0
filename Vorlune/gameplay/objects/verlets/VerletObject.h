#pragma once
// A chain of physics points joined one to the next by distance joints: a rope that hangs between
// two ends or, in plant mode, a stem that resists bending, carries leaves and burns. Free chains
// live in the level's verlet layer; other objects own, step and draw the chains they build.
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "engine/math/AABB.h"
#include "physics/CollisionMask.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class Constraint;
class PhysicalPoint;
class PhysicsSystem;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

enum class VerletMode : int32_t { ROPE = 0, PLANT = 1 };
void DescribeType(Reflection::TypeBuilder<VerletMode>& type);

struct VerletObjectSettings {
    float customLength = -1.0f;
    int32_t segmentLength = 8;
    float hardness = 0.8f;
    // -1: drawn from the game's generator when the chain is built, and kept here.
    int32_t seed = -1;
    float leafProbability = 0.5f;
    float spring = 0.5f;
    float massMultiplier = 1.0f;
    VerletMode mode = VerletMode::ROPE;
    bool isWeightEquallyDistributed = false;
    bool isCatenary = true;
    std::string sprite;
    std::string leafSprite;
    bool canBiomassColor = true;
    float buoyancyMultiplier = 0.5f;
    float windMultiplier = 0.1f;

    static const VerletObjectSettings defaultSettings;
    static void Describe(Reflection::TypeBuilder<VerletObjectSettings>& type);
};

// What a chain reaches of the running game: physics, the game's generator, the sprite catalogue,
// sounds, the flame particles, the weather and the clock.
class IVerletWorld {
public:
    virtual ~IVerletWorld() = default;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual const Engine::IEngineTime& Clock() = 0;
    // A collection of the catalogue; a missing one fails with the catalogue's key error.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    virtual void PlayCollisionSound(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) = 0;
    // One flame-pilot particle; `burner` is credited with what it burns.
    virtual void EmitFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* burner) = 0;
    virtual float WindStrength() = 0;
    virtual Framework::Vector2 Wind(Framework::Vector2 position) = 0;
    // The box overlaps what the camera shows.
    virtual bool IsVisible(const Engine::AABB& box) = 0;
};

class VerletObject : public Engine::GameObject {
public:
    static constexpr Physics::CollisionMask backgroundVerletMask = static_cast<Physics::CollisionMask>(0x91001);
    static constexpr int32_t maxBurnProgress = 700;
    static constexpr int32_t minBurnProgress = 100;
    static constexpr int32_t flameEmissionPeriod = 20;
    static constexpr float burnLifeDecay = 0.04f;
    static constexpr float pointRadius = 5.1f;
    static constexpr int32_t maxPlantPoints = 16;
    // The most points a chain read from a level file or a save may have.
    static constexpr int32_t maxReadPoints = 4096;

    // The user data of a rope's point bodies: which chain and which point.
    class VerletUserData : public Engine::GameObject {
    public:
        explicit VerletUserData(uint32_t interfaces = 0) : GameObject(interfaces) {}
        int32_t index = 0;
        VerletObject* parent = nullptr;
    };
    // A plant's points can burn.
    class BurnableVerletUserData final : public VerletUserData {
    public:
        BurnableVerletUserData();
        Engine::Handle<Engine::GameObject> lastBurnedBy;
        void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                            Vector2 position, Body* affectedBody) override;
        bool get__Hurtable_IsStunned() override;
        bool get__Hurtable_IsDead() override;
        bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return false; }
        void _Hurtable_ForceVulnerability() override {}
    };

    VerletObject();
    ~VerletObject() override;

    VerletObject& Initialize(IVerletWorld& world, Vector2 begin, Vector2 end, const VerletObjectSettings& settings);
    void InitializeCore(IVerletWorld& world);
    void InitializeForLoad(IVerletWorld& world);

    // Pins take effect at the next Update.
    void FixA(Vector2 point);
    void FixB(Vector2 point);
    void LooseA() { isFixedA = false; }
    void LooseB() { isFixedB = false; }
    bool IsFixedA() const { return isFixedA; }
    bool IsFixedB() const { return isFixedB; }

    void MoveToBetween(Vector2 a, Vector2 b);
    void SpreadEquidistantially(Vector2 a, Vector2 b, float t);
    void Squeeze(float d);
    void DampVelocities(float d);
    void SetAllColors(Framework::Color color);

    Physics::PhysicalPoint* A() const;
    Physics::PhysicalPoint* B() const;
    Physics::PhysicalPoint* Item(int32_t i) const;
    int32_t Count() const { return static_cast<int32_t>(points.size()); }
    bool IsDead() const { return false; }
    const Engine::AABB& AABB() const { return aabb; }
    bool IsBurnable() const { return isBurnable; }
    bool IsBurning() const { return isBurning; }
    float TargetLength() const { return targetLength; }

    Physics::CollisionMask CollisionFlags() const;
    Physics::CollisionMask CollideWith() const;
    void SetCollisionFlags(Physics::CollisionMask mask);
    void SetCollideWith(Physics::CollisionMask mask);

    Graphics::Sprite* Sprite() const { return sprite; }
    void SetSprite(Graphics::Sprite* value);
    Graphics::SpriteCollection* LeafSprite() const { return leafSprite; }
    void SetLeafSprite(Graphics::SpriteCollection* value);

    // One step, before the physics step.
    void Update();
    void OnChamberActivate();
    void OnChamberDeactivate();
    void DisposeManaged() override;

    // The strip along the points, interpolated by the frame's `lerp`, each segment in its colour
    // (a burnt one with the burned sprite); with limitDisplayedLength exactly targetLength of it.
    void Draw(Graphics::BatchManager& batches, Graphics::Sprite* verletSprite);
    void Draw(Graphics::BatchManager& batches) { Draw(batches, sprite); }
    // The strip alone in the sprite's multichannel colour: no length limit, burned texture or leaves.
    void DrawMultichannel(Graphics::BatchManager& batches, Graphics::Sprite* verletSprite);
    // The same at a given step fraction, for owners that draw outside a batch manager.
    void Draw(float lerp, Graphics::Sprite* verletSprite);
    void DrawMultichannel(float lerp, Graphics::Sprite* verletSprite);

    // Collision responses (the chain's point body is the first body of the event).
    void OnBodyCollision(const Physics::BodyCollision& collision);
    void OnWallCollision(Body& body, const Physics::WallCollision& collision);
    void TryCollisionSound(float speed, Vector2 position);

    // A FLAME hit on point `index`.
    void Burn(int32_t index, Engine::GameObject* aggressor);

    IVerletWorld* world = nullptr;
    std::vector<std::unique_ptr<Physics::Constraint>> joints;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Physics::Bodies::SinglePointBody>> bodies;
    std::vector<std::unique_ptr<VerletUserData>> userData;
    std::vector<Vector2> interpolated;
    std::vector<Framework::Color> colors;
    std::vector<float> leaves;
    std::vector<Vector2> leafAngles;
    std::vector<float> burnLife;
    std::vector<int32_t> burnProgress;
    float colorVariation = 1.0f;
    Physics::Bodies::SinglePointBody* a = nullptr;
    Physics::Bodies::SinglePointBody* b = nullptr;
    std::optional<Engine::TimeTracker> collisionSoundTracker;
    Vector2 begin, end;
    VerletObjectSettings settings;
    int32_t angleJointsStart = 0;
    Vector2 fixA, fixB;
    bool isFixedA = false, isFixedB = false;
    bool isBurning = false, isBurnable = false;
    bool isWeightEquallyDistributed = false;
    Engine::AABB aabb;
    float aabbMargin = 4.0f;
    Graphics::Sprite* sprite = nullptr;
    Graphics::SpriteCollection* leafSprite = nullptr;
    Graphics::Sprite* burnedSprite = nullptr;
    Graphics::SpriteCollection* burnedLeafSprite = nullptr;
    Sounds::SoundDescription* sound = nullptr;
    float targetLength = 0;
    bool limitDisplayedLength = false;

    // A free chain lives in the VerletObjectSystem of its chamber.
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    // The world the level's creator or a restore made for this chain (none when an owner passes its own).
    std::unique_ptr<IVerletWorld> ownedWorld;
    // Set by the readers of level files and saves (maxReadPoints); 0 leaves chains built in code uncapped.
    int32_t pointLimit = 0;

    // The save record: the build inputs, pins and masks, then the live state the rebuild cannot
    // repeat (points, burning, broken bends), copied after it.
    struct Data : Saves::DataModel<VerletObject> {
        Vector2 begin, end, fixA, fixB;
        VerletObjectSettings settings;
        bool isFixedA = false, isFixedB = false, limitDisplayedLength = false;
        uint64_t collisionFlags = 0, collideWith = 0;
        std::vector<Framework::Color> colors;
        std::vector<Saves::CopiedData::PhysicalPointMedium> points;
        std::vector<float> burnLife;
        std::vector<int32_t> burnProgress;
        std::vector<bool> isBroken;

        void OnSave(Saves::DataInstances& instances, VerletObject& chain) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, VerletObject& chain) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    static void Describe(Reflection::TypeBuilder<VerletObject>& type);

private:
    void Release();
    void FixAll();
    void ProcessBurning();
    void CheckSettings() const;
    // The leaves along the stem; with wind their far corners flutter.
    void RenderLeaves(float wind);
    std::vector<Vector2> StartPositions(int32_t& n) const;
};

} // namespace Zividuz::Gameplay::Objects
