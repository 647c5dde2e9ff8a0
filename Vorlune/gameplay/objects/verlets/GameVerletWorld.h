#pragma once
// The chains' world over a running game system: its physics, generator, sprites, sounds,
// flames, weather and camera.
#include "gameplay/objects/verlets/VerletObject.h"

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Gameplay::Objects {

class GameVerletWorld final : public IVerletWorld {
public:
    explicit GameVerletWorld(Engine::GameSystem& game) : game(&game) {}

    Physics::PhysicsSystem& PhysicsWorld() override;
    Engine::EngineRandom& Random() override;
    const Engine::IEngineTime& Clock() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override;
    void PlayCollisionSound(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) override;
    void EmitFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* burner) override;
    float WindStrength() override;
    Framework::Vector2 Wind(Framework::Vector2 position) override;
    // True without a camera.
    bool IsVisible(const Engine::AABB& box) override;

private:
    Engine::GameSystem* game;
};

} // namespace Zividuz::Gameplay::Objects
