#pragma once
// What a sentry drone needs of the running level beyond the machines' world: its components'
// worlds (shield, item drop, impact sounds), the music's enemy recount, the thrown body's hurt
// and the human manager's crime hook. The base answers the components over the machines' world
// and does nothing for the rest; the game's world (MakeGameSentryDroneWorld) fills them.
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/components/ItemDrop.h"
#include "gameplay/objects/components/Shield.h"

#include <memory>

namespace Zividuz::Engine {
class GameObject;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Gameplay::Objects {

class IMachineWorld;

class SentryDroneWorld : public Components::IShieldWorld,
                         public Components::IItemDropWorld,
                         public Components::IImpactSoundWorld {
public:
    explicit SentryDroneWorld(IMachineWorld& machines) : machines(&machines) {}
    ~SentryDroneWorld() override = default;

    IMachineWorld& Machines() const { return *machines; }

    const Engine::IEngineTime& Clock() override;
    Engine::EngineRandom& Random() override;
    Physics::PhysicsSystem& PhysicsWorld() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    Sounds::SoundSystem* SoundSystem() override;
    Sounds::IAISoundPropagation* AISound() override;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    void SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                     Framework::Color color) override;
    void PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float loudness,
                       Sounds::SoundDescription* sound, Sounds::AISoundType type) override;
    Scene::Level* Level() override { return nullptr; }

    // The music recounts the enemies that drive it.
    virtual void UpdateEnemies() {}
    // The game world's collision damage rule; false: nothing was hurt.
    virtual bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                           Engine::GameObject* aggressor, Physics::Body& target, float factor)
    {
        (void)canHurt, (void)positionDifference, (void)velocityDifference, (void)aggressor, (void)target,
            (void)factor;
        return false;
    }
    // A human assaulted the drone: the human manager notes the crime.
    virtual void NoticeCrime(Engine::GameObject* human) { (void)human; }

private:
    IMachineWorld* machines;
};

// The drone's world over a running game system and the machines' world made over it.
std::unique_ptr<SentryDroneWorld> MakeGameSentryDroneWorld(Engine::GameSystem& game, IMachineWorld& machines);

} // namespace Zividuz::Gameplay::Objects
