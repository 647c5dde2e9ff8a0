#pragma once
// What the level's mechanisms (doors, gates, lifts, switches) need of the running level. Each
// mechanism adds only the members it uses; GameMechanismWorld fills it over a game system and
// tests fill it over their headless world.
#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class GameSystem;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Scene {
class Lighting;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSystem;
class IAISoundPropagation;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld {
public:
    enum class Particles : int32_t { SMOKE, SPARKS };

    virtual ~IMechanismWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null when the banks have no such event (the sound system says so).
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // Either may be null: no motor sound, nobody hears.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    // A burst of count particles at up to speed, no base velocity; nothing without particles.
    virtual void Burst(Particles system, Framework::Vector2 position, int32_t count, float speed,
                       Framework::Color color) = 0;
    virtual void Shake(float amplitude, float duration) = 0;
    // A new node of the level's circuit.
    virtual Logic::Nodes::State& NewState(float value) = 0;
    // The level's lights; null without them.
    virtual Scene::Lighting* Lighting() { return nullptr; }
};

// The world over a running game system (GameMechanismWorld.cpp).
std::unique_ptr<IMechanismWorld> MakeGameMechanismWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
