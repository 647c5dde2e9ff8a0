#pragma once
// The energy shield an armoured human or a sentry drone holds in front of it: a flat segment
// body that blocks and hurts the enemies it touches and hums while it is up. The owner places
// it every step and switches it on and off.
#include "engine/objects/Handle.h"
#include "engine/time/SweepFloat.h"
#include "physics/CollisionMask.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "sound/SoundPath.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
class PhysicsSystem;
struct BodyCollision;
namespace Bodies {
class SegmentBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class IAISoundPropagation;
class SoundDescription;
class SoundSource;
class SoundSystem;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects::Components {

// What a shield needs of the running world.
class IShieldWorld {
public:
    virtual ~IShieldWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null without sound: the shield is silent.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // A burst of the particle set's sparks.
    virtual void SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                             Framework::Color color) = 0;
};

class Shield {
public:
    using Vector2 = Framework::Vector2;
    static constexpr float turnOnSpeed = 4.0f;
    static constexpr float shimmerSpeed = 50.4f;
    static constexpr float damage = 0.3f;
    static constexpr int32_t sparks = 50;
    static constexpr const char* idleSound = "sounds/weapons/shield_field";
    static constexpr const char* spriteName = "Objects/flat_shield";

    struct Data : Saves::DataModel<Shield> {
        Saves::Ref owner;
        Vector2 position;
        Vector2 normal;
        float extent = 0;
        bool isOn = false;
        uint64_t enemyMask = 0;
        void OnSave(Saves::DataInstances& instances, Shield& shield) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Shield& shield) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Shield();
    ~Shield();
    // The body's collision handler holds this shield's address.
    Shield(const Shield&) = delete;
    Shield& operator=(const Shield&) = delete;
    static void Describe(Reflection::TypeBuilder<Shield>& type);

    void Initialize(IShieldWorld& world, Engine::GameObject* owner, Vector2 position, Vector2 normal, float extent,
                    Physics::CollisionMask enemyMask);
    void InitializeForLoad(IShieldWorld& world);

    bool get_Active() const { return isOn; }
    void set_Active(bool value);
    void Move(Vector2 position, Vector2 normal);
    void Teleport(Vector2 position, Vector2 normal);
    void Segment_OnCollision(const Physics::BodyCollision& collision);
    void Draw(Graphics::BatchManager& batches);

    Physics::Bodies::SegmentBody& Segment() const { return *segment; }
    Sounds::SoundSource* Source() const { return source.get(); }
    float TurningOn() const { return turningOnAnimation ? turningOnAnimation->current : 0.0f; }
    float Animation() const { return animation; }
    Vector2 Position() const { return position; }
    Vector2 Normal() const { return normal; }
    bool ActivatesOnNextMove() const { return activateOnNextMove; }
    int32_t ParameterIndex() const { return shieldOnParameterIndex; }

    Engine::GameObject* owner = nullptr;
    float extent = 0;
    Vector2 position;
    Vector2 normal{1.0f, 0.0f};
    bool isOn = false;
    Physics::CollisionMask enemyMask = Physics::CollisionMask::NONE;

private:
    static const Sounds::SoundPath& ShieldOnParameter();

    IShieldWorld* world = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> center;
    std::unique_ptr<Physics::Bodies::SegmentBody> segment;
    float animation = 0;
    const Graphics::Sprite* shieldSprite = nullptr;
    std::optional<Engine::SweepFloat> turningOnAnimation;
    int32_t shieldOnParameterIndex = -1;
    std::unique_ptr<Sounds::SoundSource> source;
    Sounds::SoundDescription* shieldIdle = nullptr;
    bool activateOnNextMove = false;
};

} // namespace Zividuz::Gameplay::Objects::Components

namespace Zividuz::Gameplay::Objects {
using Components::Shield;
}
