// The props' world over a running game system.
#include "gameplay/objects/props/IPropWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/props/GameObstacleWorld.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "scene/Chamber.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

namespace Zividuz::Gameplay::Objects {

namespace {

// Stops a call that needs a service the game does not have: the exception names the service, and
// the caller can use the returned reference without a test.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("A prop needs the running world's ") + what + ".");
    return *value;
}

// Answers from the game's current services and hands out a GameObstacleWorld over the same game,
// so props and the obstacles they make share one physics world and one random generator.
class GamePropWorld final : public IPropWorld {
public:
    explicit GamePropWorld(Engine::GameSystem& game) : game(&game) {}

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
    // Goes through Circuit(), so a node can be made even when the game has no circuit.
    Logic::Nodes::State& NewState(float value) override { return *Circuit().State(value); }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    void Explode(Particles system, Framework::Vector2 position, int32_t count, float speed,
                 Framework::Vector2 velocity, Framework::Color color, float lifeMultiplier, float angleSpread) override
    {
        ParticleSystemSet* particles = game->AllParticles();
        if (!particles)
            return;
        // RUBBLE is the one value tested; anything else gives sparks.
        ParticleSystemSet::Pool& pool = system == Particles::RUBBLE ? particles->Rubble() : particles->Sparks();
        pool.Explode(position, count, speed, velocity, color, lifeMultiplier, angleSpread);
    }
    void SpawnDischarge(Framework::Vector2 position, Framework::Vector2 target, Framework::Vector2 direction,
                        Framework::Vector2 wind, int32_t length, float life, float shake, int32_t branch) override
    {
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->SpawnDischarge(position, target, direction, wind, length, life, shake, branch);
    }
    Scene::LevelManager* Humans() override
    {
        Scene::Level* level = game->Level();
        return level ? level->Humans() : nullptr;
    }
    IObstacleWorld& ObstacleWorld() override { return obstacles; }
    // Without a chamber the object is left alone and joins no passes; the caller gets no sign of
    // it.
    void AddToChamber(Scene::Chamber* chamber, Engine::GameObject& object) override
    {
        if (chamber)
            chamber->AddObject(object, Scene::ObjectSystemContainer::sortedInsertion, 0);
    }

private:
    // Asks the game first on each call. The fallback is made on first need and then kept, so nodes
    // made while the game has no circuit land in the same one. If the game gets a circuit later,
    // new nodes go there and the earlier ones stay in the fallback.
    Logic::Circuit& Circuit()
    {
        if (Logic::Circuit* circuit = game->Circuit())
            return *circuit;
        if (!ownCircuit)
            ownCircuit = std::make_unique<Logic::Circuit>();
        return *ownCircuit;
    }

    Engine::GameSystem* game;
    // Stays null as long as the game supplies a circuit, and is destroyed together with this
    // world.
    std::unique_ptr<Logic::Circuit> ownCircuit;
    // Members are initialised in the order of their declaration, so this must stay below game;
    // above it, *game would read a pointer that is not set yet.
    GameObstacleWorld obstacles{*game};
};

} // namespace

// The world keeps a pointer to game, so the game system must outlive the returned object.
std::unique_ptr<IPropWorld> MakeGamePropWorld(Engine::GameSystem& game) { return std::make_unique<GamePropWorld>(game); }

} // namespace Zividuz::Gameplay::Objects
