#pragma once
// What lamps and lamp strips reach of the running level: the clock and step counter, the game's
// generator, physics, sprites, sounds heard by the AI, circuit nodes, the lighting, the sparks,
// the game world's collision damage, and the worlds their cords and halos are made over.
// MakeGameLampWorld fills it over a running game; tests fill it over their headless world.
#include "gameplay/objects/components/ImpactSound.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Physics {
class Body;
class PhysicsSystem;
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Lighting;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IVerletWorld;
class ILightHaloWorld;

class ILampWorld : public Components::IImpactSoundWorld {
public:
    // The engine's step count.
    virtual uint64_t CurrentPhysicsFrame() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the catalogue's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // A new node of the level's circuit.
    virtual Logic::Nodes::State& NewState(float value) = 0;
    // Null: no lights.
    virtual Scene::Lighting* Lighting() = 0;
    // count sparks, each a random point of the unit disc × speed + velocity; nothing without particles.
    virtual void Sparks(Framework::Vector2 position, int32_t count, float speed, Framework::Vector2 velocity,
                        Framework::Color color, float lifeMultiplier, float angleSpread) = 0;
    // The game world's collision damage of a fast hit; false without a game world.
    virtual bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                           Engine::GameObject* aggressor, Physics::Body& target, float momentumModifier) = 0;
    virtual IVerletWorld& Verlets() = 0;
    virtual ILightHaloWorld& Halos() = 0;
};

// The world over a running game system (GameLampWorld.cpp).
std::unique_ptr<ILampWorld> MakeGameLampWorld(Engine::GameSystem& game);

} // namespace Zividuz::Gameplay::Objects
