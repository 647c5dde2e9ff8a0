#pragma once
// What the destructible props reach of the running level: the clock, generator, physics,
// sprites, sounds (sources and AI one-shots), circuit nodes, lights, rubble and discharges, the
// level's human manager, the obstacles' world and the chamber a released obstacle joins.
// MakeGamePropWorld fills it over a running game; tests fill it over their headless world.
#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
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
class Chamber;
class LevelManager;
class Lighting;
} // namespace Zividuz::Scene
namespace Zividuz::Sounds {
class IAISoundPropagation;
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IObstacleWorld;

class IPropWorld {
public:
    enum class Particles : int32_t { RUBBLE, SPARKS };

    virtual ~IPropWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the catalogue's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null when the banks have no such event (the sound system says so).
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // Either may be null: no idle sounds, nobody hears.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    // A new node of the level's circuit.
    virtual Logic::Nodes::State& NewState(float value) = 0;
    // Null: no lights.
    virtual Scene::Lighting* Lighting() = 0;
    // A burst of count particles, each a random point of the unit disc × speed + velocity;
    // nothing without particles.
    virtual void Explode(Particles system, Framework::Vector2 position, int32_t count, float speed,
                         Framework::Vector2 velocity, Framework::Color color, float lifeMultiplier,
                         float angleSpread) = 0;
    virtual void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                                Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) = 0;
    // The level's human manager; null without one.
    virtual Scene::LevelManager* Humans() = 0;
    // The world the props' obstacles are made over.
    virtual IObstacleWorld& ObstacleWorld() = 0;
    // A released obstacle joins its chamber's running passes in their sorted place.
    virtual void AddToChamber(Scene::Chamber* chamber, Engine::GameObject& object) = 0;
};

// The world over a running game system (GamePropWorld.cpp).
std::unique_ptr<IPropWorld> MakeGamePropWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
