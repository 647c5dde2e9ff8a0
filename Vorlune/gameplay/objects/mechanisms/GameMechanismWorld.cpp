// The mechanisms' world over a running game system.
#include "gameplay/objects/mechanisms/IMechanismWorld.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

namespace Zividuz::Gameplay::Objects {

namespace {

template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A mechanism needs the running world's ") + what + ".");
    return *value;
}

class GameMechanismWorld final : public IMechanismWorld {
public:
    explicit GameMechanismWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return Required(game->Engine().Sprites(), "sprites")[name];
    }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    Sounds::SoundSystem* SoundSystem() override { return game->Engine().GameSounds(); }
    Sounds::IAISoundPropagation* AISound() override { return game->AISoundSystem(); }
    void Burst(Particles system, Framework::Vector2 position, int32_t count, float speed, Framework::Color color) override
    {
        ParticleSystemSet* particles = game->AllParticles();
        if (!particles)
            return;
        ParticleSystemSet::Pool& pool = system == Particles::SMOKE ? particles->Smoke() : particles->Sparks();
        pool.Explode(position, count, speed, Framework::Vector2(), color, 1.0f, 1.0f);
    }
    void Shake(float amplitude, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->Shake(amplitude, duration);
    }
    Logic::Nodes::State& NewState(float value) override { return *Circuit().State(value); }
    Scene::Lighting* Lighting() override { return game->Lighting(); }

private:
    Logic::Circuit& Circuit()
    {
        if (Logic::Circuit* circuit = game->Circuit())
            return *circuit;
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        return *ownCircuit;
    }

    Engine::GameSystem* game;
    std::unique_ptr<Logic::Circuit> ownCircuit;
};

} // namespace

std::unique_ptr<IMechanismWorld> MakeGameMechanismWorld(Engine::GameSystem& game)
{
    return std::make_unique<GameMechanismWorld>(game);
}

} // namespace Zividuz::Gameplay::Objects
