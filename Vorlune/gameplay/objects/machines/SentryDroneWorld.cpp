/*
 * Forwards what a sentry drone and its components ask of their surroundings to the machines'
 * world, and adds the few services that only a running game has. The base class holds a pointer to
 * the machines' world and asks it on each call, so it caches nothing. The game's variant also
 * keeps the game system and looks up level, music and humans at the time of the call, doing
 * nothing when one is absent. Both pointers are borrowed, so the game and the machines' world must
 * outlive the object.
 */
#include "gameplay/objects/machines/SentryDroneWorld.h"

#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/world/GameWorld.h"
#include "particles/CPUParticleSystem.h"
#include "scene/Level.h"
#include "sound/AISoundPropagation.h"
#include "sound/music/MusicState.h"

namespace Zividuz::Gameplay::Objects {

const Engine::IEngineTime& SentryDroneWorld::Clock() { return machines->Clock(); }
Engine::EngineRandom& SentryDroneWorld::Random() { return machines->Random(); }
Physics::PhysicsSystem& SentryDroneWorld::PhysicsWorld() { return machines->PhysicsWorld(); }
Graphics::SpriteCollection& SentryDroneWorld::Sprites(const std::string& name) { return machines->Sprites(name); }
Sounds::SoundSystem* SentryDroneWorld::SoundSystem() { return machines->SoundSystem(); }
Sounds::IAISoundPropagation* SentryDroneWorld::AISound() { return machines->AISound(); }
Sounds::SoundDescription* SentryDroneWorld::FindSoundDescription(const std::string& path)
{
    return machines->FindSoundDescription(path);
}

// Does nothing without particle systems. Explode takes speed before velocity, the reverse of the
// order here, so the arguments can't simply be passed along.
void SentryDroneWorld::SpawnSparks(Framework::Vector2 position, int32_t count, Framework::Vector2 velocity, float speed,
                                   Framework::Color color)
{
    if (ParticleSystemSet* particles = machines->Particles())
        particles->Sparks().Explode(position, count, speed, velocity, color, 1.0f, 1.0f);
}

// With sound propagation the shot carries its loudness and type, which listeners can react to.
// Without it a plain one-shot plays, and velocity, loudness and type are dropped.
void SentryDroneWorld::PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume,
                                     float loudness, Sounds::SoundDescription* sound, Sounds::AISoundType type)
{
    if (Sounds::IAISoundPropagation* ai = machines->AISound())
        ai->PlayOneShot(position, velocity, volume, loudness, sound, type, false, nullptr);
    else
        machines->PlayOneShot(position, volume, sound);
}

namespace {

class GameSentryDroneWorld final : public SentryDroneWorld {
public:
    GameSentryDroneWorld(Engine::GameSystem& game, IMachineWorld& machines) : SentryDroneWorld(machines), game(&game) {}

    Scene::Level* Level() override { return game->Level(); }
    void UpdateEnemies() override
    {
        if (Gameplay::MusicState* music = game->MusicState())
            music->UpdateEnemies();
    }
    // The damage rule lives in GameWorld. For another kind of game system the cast gives null and
    // the answer is false, meaning no hurt.
    bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                   Engine::GameObject* aggressor, Physics::Body& target, float factor) override
    {
        auto* world = dynamic_cast<GameWorld*>(game);
        return world && world->SpeedHurt(canHurt, positionDifference, velocityDifference, aggressor, target, factor);
    }
    // A missing level, or a human system that isn't a HumanManager, ends in null and the crime
    // goes unnoted.
    void NoticeCrime(Engine::GameObject* human) override
    {
        const Scene::Level* level = game->Level();
        if (auto* humans = level ? dynamic_cast<HumanManager*>(level->Humans()) : nullptr)
            humans->TryNoticeCrime(human);
    }

private:
    Engine::GameSystem* game;
};

} // namespace

std::unique_ptr<SentryDroneWorld> MakeGameSentryDroneWorld(Engine::GameSystem& game, IMachineWorld& machines)
{
    return std::make_unique<GameSentryDroneWorld>(game, machines);
}

} // namespace Zividuz::Gameplay::Objects
