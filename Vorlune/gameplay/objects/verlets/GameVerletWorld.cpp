/*
 * Answers a verlet chain's requests by asking the running game system at the moment of each call;
 * nothing but the pointer to it is kept. Physics, the random generator and the sprites are
 * required and throw when missing. Sound, flames, weather and camera are optional, and their
 * absence means silence, no flame, still air and a chain that counts as visible.
 */
#include "gameplay/objects/verlets/GameVerletWorld.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/Weather.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"
#include "graphics/sprites/SpritesheetContainer.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a missing service into an exception that names it, so the callers can hand out plain
// references.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A verlet chain needs the running world's ") + what + ".");
    return *value;
}

} // namespace

Physics::PhysicsSystem& GameVerletWorld::PhysicsWorld() { return Required(game->Physics(), "physics"); }
Engine::EngineRandom& GameVerletWorld::Random() { return Required(game->Random(), "random generator"); }
const Engine::IEngineTime& GameVerletWorld::Clock() { return game->Engine(); }

Graphics::SpriteCollection& GameVerletWorld::Sprites(const std::string& name)
{
    return Required(game->Engine().Sprites(), "sprites")[name];
}

// Null stands for a missing sound system as well as for an unknown path; the chain treats both as
// having no sound.
Sounds::SoundDescription* GameVerletWorld::FindSoundDescription(const std::string& path)
{
    Sounds::SoundSystem* sounds = game->Engine().GameSounds();
    // A chain without its own collision sound stays silent; that is no error worth a log line.
    return sounds ? sounds->TryFindingSoundDescription(path.c_str()) : nullptr;
}

void GameVerletWorld::PlayCollisionSound(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound)
{
    if (Sounds::AISoundSystem* sounds = game->AISoundSystem())
        sounds->PlayOneShot(position, volume, 2.0f * volume, sound, Sounds::AISoundType::ENVIRONMENT, false, nullptr);
}

void GameVerletWorld::EmitFlame(Framework::Vector2 position, Framework::Vector2 velocity, Engine::GameObject* burner)
{
    if (ParticleSystemSet* particles = game->AllParticles())
        particles->FlamePilots().AddParticle(position, velocity, Framework::Vector2(1, 1), Framework::Color(0, 0, 0, 255),
                                             0.0f, burner, 0.1f);
}

// A strength of zero also lets the chain's Update skip its wind lookup for the points.
float GameVerletWorld::WindStrength()
{
    const Weather* weather = game->Weather();
    return weather ? weather->wind : 0.0f;
}

Framework::Vector2 GameVerletWorld::Wind(Framework::Vector2 position)
{
    const Weather* weather = game->Weather();
    return weather ? weather->GetWind(position) : Framework::Vector2(0, 0);
}

bool GameVerletWorld::IsVisible(const Engine::AABB& box)
{
    const Engine::Camera* camera = game->Camera();
    return !camera || camera->IsVisible(box);
}

} // namespace Zividuz::Gameplay::Objects
