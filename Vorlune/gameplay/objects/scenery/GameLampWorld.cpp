// The lamps' world over a running game system.
#include "gameplay/objects/scenery/ILampWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "gameplay/objects/verlets/GameVerletWorld.h"
#include "gameplay/world/GameWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Turns a service pointer into a reference, or throws an EngineException that names what is
// absent, as in "A lamp needs the running world's physics." It covers the services a lamp can't do
// without; the optional ones are tested for null where they are used.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A lamp needs the running world's ") + what + ".");
    return *value;
}

// Asks the game system for its services at each call and stores none of them, so a service that
// appears or goes away later is noticed at the next call. Only the cord world, the halo world and
// the spare circuit are held here.
class GameLampWorld final : public ILampWorld {
public:
    // In the initialisers the name game means the reference parameter, not the pointer member, so
    // both inner worlds are given the game system itself.
    explicit GameLampWorld(Engine::GameSystem& game) : game(&game), verlets(game), halos(game) {}

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    void PlayAIOneShot(Framework::Vector2 position, Framework::Vector2 velocity, float volume, float loudness,
                       Sounds::SoundDescription* sound, Sounds::AISoundType type) override
    {
        if (Sounds::AISoundSystem* sounds = game->AISoundSystem())
            sounds->PlayOneShot(position, velocity, volume, loudness, sound, type, false, nullptr);
    }
    uint64_t CurrentPhysicsFrame() override { return game->Engine().CurrentPhysicsFrame(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return Required(game->Engine().Sprites(), "sprites")[name];
    }
    Logic::Nodes::State& NewState(float value) override
    {
        if (Logic::Circuit* circuit = game->Circuit())
            return *circuit->State(value);
        // Without a game circuit the first request makes a private one and later requests reuse
        // it, so the nodes made through this world still share a circuit. The game's own circuit
        // is tried first at each call.
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        return *ownCircuit->State(value);
    }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    void Sparks(Framework::Vector2 position, int32_t count, float speed, Framework::Vector2 velocity,
                Framework::Color color, float lifeMultiplier, float angleSpread) override
    {
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->Sparks().Explode(position, count, speed, velocity, color, lifeMultiplier, angleSpread);
    }
    bool SpeedHurt(bool canHurt, Framework::Vector2 positionDifference, Framework::Vector2 velocityDifference,
                   Engine::GameObject* aggressor, Physics::Body& target, float momentumModifier) override
    {
        // The cast gives null when the running system is not a GameWorld, and the && below then
        // skips the damage call.
        auto* world = dynamic_cast<GameWorld*>(game);
        return world && world->SpeedHurt(canHurt, positionDifference, velocityDifference, aggressor, target,
                                         momentumModifier);
    }
    IVerletWorld& Verlets() override { return verlets; }
    ILightHaloWorld& Halos() override { return halos; }

private:
    Engine::GameSystem* game;
    GameVerletWorld verlets;
    GameLightHaloWorld halos;
    std::unique_ptr<Logic::Circuit> ownCircuit;
};

} // namespace

// The returned world keeps a pointer to game, so game must outlive it.
std::unique_ptr<ILampWorld> MakeGameLampWorld(Engine::GameSystem& game) { return std::make_unique<GameLampWorld>(game); }

} // namespace Zividuz::Gameplay::Objects
