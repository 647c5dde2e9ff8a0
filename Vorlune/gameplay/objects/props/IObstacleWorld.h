#pragma once
// What an obstacle reaches of the running level: the clock and step counter, the game's
// generator, physics, sprites, sounds (plain and heard by the AI), the sparks, rubble and glass
// particles, the game world's collision damage and the camera's view. GameObstacleWorld fills it
// over a running game; tests use their own.
#include "gameplay/objects/components/ImpactSound.h"
#include "engine/math/AABB.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <string>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class Body;
class PhysicsSystem;
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class SpriteCollection;
}

namespace Zividuz::Gameplay::Objects {

enum class ObstacleParticles { SPARKS, RUBBLE, GLASS_SHARDS };

class IObstacleWorld : public Components::IImpactSoundWorld {
public:
    // The engine's step count.
    virtual uint64_t CurrentPhysicsFrame() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // A missing name fails with the catalogue's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Unheard by the AI.
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) = 0;
    // One particle, rotation 0 and life factor 1; nothing without a particle set.
    virtual void AddParticle(ObstacleParticles system, Framework::Vector2 position, Framework::Vector2 velocity,
                             Framework::Vector2 scale, Framework::Color color) = 0;
    // count particles, each with a random point of the unit disc × speed + velocity.
    virtual void Explode(ObstacleParticles system, Framework::Vector2 position, int32_t count, float speed,
                         Framework::Vector2 velocity, Framework::Color color) = 0;
    // The game world's collision damage of a fast hit; false without a game world.
    virtual bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                           Engine::GameObject* aggressor, Physics::Body& target, float momentumModifier) = 0;
    // What the camera shows of its chamber; everything without a camera.
    virtual Engine::AABB CameraBounds() = 0;
};

} // namespace Zividuz::Gameplay::Objects
