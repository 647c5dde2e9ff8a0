/*
 * Declares the adapter through which obstacles reach a running game behind the IObstacleWorld
 * interface. Its overrides ask the game for the current service on each call, so a service that
 * the game gains or replaces later is picked up without a new adapter. The adapter owns nothing,
 * so the game system must outlive it and the obstacles initialised over it.
 */
#pragma once
// The obstacles' world over a running game system: its physics, generator, sprites, sounds,
// particles, camera and, through the game world, its collision damage.
#include "gameplay/objects/props/IObstacleWorld.h"

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Gameplay::Objects {

class GameObstacleWorld final : public IObstacleWorld {
public:
    explicit GameObstacleWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    void PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float loudness,
                       Sounds::SoundDescription* sound, Sounds::AISoundType type) override;
    uint64_t CurrentPhysicsFrame() override;
    Engine::EngineRandom& Random() override;
    Physics::PhysicsSystem& PhysicsWorld() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override;
    void AddParticle(ObstacleParticles system, Framework::Vector2 position, Framework::Vector2 velocity,
                     Framework::Vector2 scale, Framework::Color color) override;
    void Explode(ObstacleParticles system, Framework::Vector2 position, int32_t count, float speed,
                 Framework::Vector2 velocity, Framework::Color color) override;
    bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                   Engine::GameObject* aggressor, Physics::Body& target, float momentumModifier) override;
    Engine::AABB CameraBounds() override;

private:
    // Taken from a reference in the constructor and not changed afterwards, which is why the
    // methods use it without a null test.
    Engine::GameSystem* game;
};

} // namespace Zividuz::Gameplay::Objects
