/*
 * Forwards what an obstacle asks of its surroundings to the running game system, fetching the
 * service anew on each call and keeping no state but the game pointer. Services an obstacle cannot
 * work without (random generator, physics, sprites) pass through Required and throw when null.
 * Sounds and particles are optional: without them a call does nothing or returns null. Collision
 * damage needs the game to be a GameWorld, and without a camera the view covers the whole finite
 * plane.
 */
#include "gameplay/objects/props/GameObstacleWorld.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/world/GameWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

#include <limits>

namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a null service into an EngineException whose text names it through what, so the failure
// shows at the lookup and not at a later use of the reference.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("An obstacle needs the running world's ") + what + ".");
    return *value;
}

// A null result covers both a game without particles and a value outside the three cases, so
// callers have one test to make.
ParticleSystemSet::Pool* PoolOf(ParticleSystemSet* particles, ObstacleParticles system)
{
    if (!particles)
        return nullptr;
    switch (system) {
    case ObstacleParticles::SPARKS: return &particles->Sparks();
    case ObstacleParticles::RUBBLE: return &particles->Rubble();
    case ObstacleParticles::GLASS_SHARDS: return &particles->GlassShards();
    }
    return nullptr;
}

} // namespace

const Engine::IEngineTime& GameObstacleWorld::Clock() { return game->Engine(); }

Sounds::SoundDescription* GameObstacleWorld::FindSoundDescription(const std::string& path)
{
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    return sounds ? sounds->FindSoundDescription(path) : nullptr;
}

void GameObstacleWorld::PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume,
                                      float loudness, Sounds::SoundDescription* sound, Sounds::AISoundType type)
{
    if (Sounds::AISoundSystem* sounds = game->AISoundSystem())
        sounds->PlayOneShot(position, velocity, volume, loudness, sound, type, false, nullptr);
}

uint64_t GameObstacleWorld::CurrentPhysicsFrame() { return game->Engine().CurrentPhysicsFrame(); }
Engine::EngineRandom& GameObstacleWorld::Random() { return Required(game->Random(), "random generator"); }
Physics::PhysicsSystem& GameObstacleWorld::PhysicsWorld() { return Required(game->Physics(), "physics"); }

Graphics::SpriteCollection& GameObstacleWorld::Sprites(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name];
}

void GameObstacleWorld::PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound)
{
    if (Sounds::SoundSystem* sounds = game->Engine().GameSounds())
        sounds->PlayOneShot(position, volume, sound);
}

void GameObstacleWorld::AddParticle(ObstacleParticles system, Framework::Vector2 position, Framework::Vector2 velocity,
                                    Framework::Vector2 scale, Framework::Color color)
{
    if (ParticleSystemSet::Pool* pool = PoolOf(game->AllParticles(), system))
        pool->AddParticleCore(position, velocity, scale, color, 0.0f, nullptr, 1.0f);
}

void GameObstacleWorld::Explode(ObstacleParticles system, Framework::Vector2 position, int32_t count, float speed,
                                Framework::Vector2 velocity, Framework::Color color)
{
    if (ParticleSystemSet::Pool* pool = PoolOf(game->AllParticles(), system))
        pool->Explode(position, count, speed, velocity, color, 1.0f, 1.0f);
}

bool GameObstacleWorld::SpeedHurt(bool canHurt, Framework::Vector2 positionDifference,
                                  Framework::Vector2 velocityDifference, Engine::GameObject* aggressor,
                                  Physics::Body& target, float momentumModifier)
{
    // For a null game or another kind of game system the cast gives null and && ends there. The
    // obstacle then reads false as a hit that did no damage and takes none itself.
    auto* world = dynamic_cast<GameWorld*>(game);
    return world && world->SpeedHurt(canHurt, positionDifference, velocityDifference, aggressor, target, momentumModifier);
}

Engine::AABB GameObstacleWorld::CameraBounds()
{
    if (const Engine::Camera* camera = game->Camera()) {
        const Framework::Rectangle& r = camera->BoundsWithinChamber();
        // The rectangle holds a corner and a size, the box two corners: X 10 with Width 100
        // becomes 10 to 110.
        return Engine::AABB(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.X + r.Width),
                            static_cast<float>(r.Y + r.Height));
    }
    // Without a camera nothing counts as out of view, since each finite position lies inside this
    // box.
    const float far = std::numeric_limits<float>::max();
    return Engine::AABB(-far, -far, far, far);
}

} // namespace Zividuz::Gameplay::Objects
