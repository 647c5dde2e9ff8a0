// The scenery's world over a running game system.
#include "gameplay/objects/scenery/ISceneryWorld.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/services/ISettings.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/Weather.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "scene/Chamber.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"

#include "NumericCast.h"

#include <chrono>

namespace Zividuz::Gameplay::Objects {

namespace {

// Throws when a service is null, with the service's name closing the sentence of the message. The
// caller gets a reference and needs no null test of its own.
template <class T>
T& Required(T* value, const char* what)
{
    if (!value)
        throw Engine::EngineException(std::string("Water, rain, fog and lightning need the running world's ") + what +
                                      ".");
    return *value;
}

class SystemWallClock final : public IWallClock {
public:
    int64_t Now() const override
    {
        // Counts 100 ns ticks from the system clock's epoch, so 1.5 microseconds come out as 15.
        // The value follows the system's date and can jump when that is set, so it doesn't suit
        // measuring intervals.
        return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

// Random and PhysicsWorld throw when the game lacks them; the optional services fall back to null,
// an empty optional, a fixed answer or no action.
class GameSceneryWorld final : public ISceneryWorld {
public:
    explicit GameSceneryWorld(Engine::GameSystem& game) : game(&game) {}

    const Engine::IEngineTime& Clock() override { return game->Engine(); }
    Engine::EngineRandom& Random() override { return Required(game->Random(), "random generator"); }
    Physics::PhysicsSystem& PhysicsWorld() override { return Required(game->Physics(), "physics"); }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        Sounds::SoundSystem* sounds = game->Engine().GameSounds();
        return sounds ? sounds->FindSoundDescription(path) : nullptr;
    }
    Sounds::SoundSystem* SoundSystem() override { return game->Engine().GameSounds(); }
    Sounds::IAISoundPropagation* AISound() override { return game->AISoundSystem(); }
    Logic::Nodes::State& NewState(float value) override { return *Circuit().State(value); }
    Scene::Lighting* Lighting() override { return game->Lighting(); }
    Engine::GameSystem* Game() override { return game; }
    std::optional<float> Wind() override
    {
        // An empty optional keeps "no weather" apart from weather whose wind is 0.
        if (Gameplay::Weather* weather = game->Weather())
            return weather->wind;
        return std::nullopt;
    }
    bool IsOnScreen(const Engine::AABB& box) override
    {
        // Without a camera nothing counts as on screen.
        Engine::Camera* camera = game->Camera();
        return camera && camera->IsVisible(box);
    }
    void ShakeCamera(float amplitude, float duration) override
    {
        if (Engine::Camera* camera = game->Camera())
            camera->Shake(amplitude, duration);
    }
    Scene::Chamber* CurrentChamber() override
    {
        Engine::Camera* camera = game->Camera();
        // Null covers both a game without a camera and a current chamber that is not a
        // Scene::Chamber, as the cast fails quietly on a pointer.
        return camera ? dynamic_cast<Scene::Chamber*>(camera->CurrentChamber()) : nullptr;
    }
    // This is CurrentFrame, not the CurrentPhysicsFrame that the lamps' world reads, so don't
    // compare the two counts.
    uint64_t StepCounter() override { return game->Engine().CurrentFrame(); }
    // One second is 1e7 ticks, so 2.5 seconds give 25,000,000. The saturating cast holds a value
    // too large for the type at its limit.
    int64_t TicksSinceModeStart() override { return Framework::SaturatingCast<int64_t>(game->SecondsSinceStart() * 1e7); }
    void AddWaterSplash(Framework::Vector2 position, Framework::Vector2 velocity, Framework::Color color,
                        float rotation) override
    {
        if (ParticleSystemSet* particles = game->AllParticles())
            particles->WaterSplash().AddParticle(position, velocity, Framework::Vector2(1, 1), color, rotation, nullptr,
                                                 1.0f);
    }
    const IWallClock& WallClock() override { return wallClock; }
    bool IsFogEnabled() override
    {
        Engine::ISettings* settings = game->Engine().Settings();
        Engine::ConfigurationFile* file = settings ? settings->File() : nullptr;
        // Fog stays on when there are no settings or no file; only a file that says false turns it
        // off.
        return !file || file->debugFogEnabled.Value();
    }
    Engine::HotReloadManager* HotReload() override
    {
        // The device is tested first, here and in Content, so neither service is asked for in a
        // game that has no graphics device.
        return game->Engine().Device() ? game->Engine().HotReload() : nullptr;
    }
    Framework::ContentManager* Content() override
    {
        return game->Engine().Device() ? &game->Engine().Content() : nullptr;
    }

private:
    // Prefers the game's circuit and makes a private one only at the first need. The private one
    // is kept in ownCircuit, since NewState hands out references to nodes made by it.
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
    SystemWallClock wallClock;
};

} // namespace

// Only a pointer to game is stored, so the game system must outlive the returned world.
std::unique_ptr<ISceneryWorld> MakeGameSceneryWorld(Engine::GameSystem& game)
{
    return std::make_unique<GameSceneryWorld>(game);
}

} // namespace Zividuz::Gameplay::Objects
