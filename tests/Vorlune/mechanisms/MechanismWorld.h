/*
 * Stands in for the world that mechanisms talk to, so that tests can run them without a game.
 * Requests for the clock, generator, physics, sprites, sounds and level are passed on to a
 * borrowed creature world, which must outlive this one because just a pointer to it is kept.
 * Effects such as bursts, shakes, shots and sweeps are appended to public vectors in the order of
 * the calls, where a test reads them back. Logic nodes come from a circuit held here, and objects
 * meant for a chamber end up owned by the list that records them.
 */
#pragma once
// The mechanisms' world over the headless creature world: its clock, generator, physics,
// sheets and sound system, a circuit of its own, and recorded AI one-shots, bursts and shakes.
#include "../creature/CreatureWorld.h"
#include "../creature/ObstacleWorld.h"

#include "engine/camera/CameraSweep.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "sound/AISoundPropagation.h"

#include <optional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MechanismTesting {

using CreatureTesting::CreatureWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Sounds = Zividuz::Sounds;
namespace Engine = Zividuz::Engine;

// One recorded sound. The path is copied out of the description, so a test compares plain text,
// and a null description is stored as an empty path.
struct AIShot {
    Vector2 position;
    // For AI shots rangeScale holds the aiAttenuation argument; plain shots have no such value and
    // store 0.
    float volume, rangeScale;
    std::string path;
    Sounds::AISoundType type;
    bool isSilent;
};

struct RecordingAISound : Sounds::IAISoundPropagation {
    // The unnamed second vector is dropped, so no test can check it through this recorder.
    void PlayOneShot(Vector2 position, Vector2, float volume, float aiAttenuation, Sounds::SoundDescription* sound,
                     Sounds::AISoundType type, bool isSilent, Sounds::IAISoundSieve* sieve) override
    {
        // Shot and filter are pushed together so that index i means the same call in both vectors.
        // Clearing one without the other breaks that pairing.
        shots.push_back({position, volume, aiAttenuation, sound ? sound->Path() : std::string(), type, isSilent});
        sieves.push_back(sieve);
    }
    std::vector<AIShot> shots;
    // The filter each shot was given, in the same order.
    std::vector<Sounds::IAISoundSieve*> sieves;
};

struct MechanismBurst {
    Objects::IMechanismWorld::Particles system;
    Vector2 position;
    int32_t count;
    float speed;
    Framework::Color color;
};

struct MechanismWorld : Objects::IMechanismWorld {
    explicit MechanismWorld(CreatureWorld& world) : world(&world) {}

    const Engine::IEngineTime& Clock() override { return world->clock; }
    Engine::EngineRandom& Random() override { return world->random; }
    Zividuz::Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    Sounds::SoundSystem* SoundSystem() override { return world->sound.get(); }
    Sounds::IAISoundPropagation* AISound() override { return &ai; }
    void Burst(Particles system, Vector2 position, int32_t count, float speed, Framework::Color color) override
    {
        bursts.push_back({system, position, count, speed, color});
    }
    void Shake(float amplitude, float duration) override { shakes.emplace_back(amplitude, duration); }
    Zividuz::Gameplay::Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    // Read from the host at each call, so a test can set the frame by hand and the next draw sees
    // it.
    uint64_t CurrentPhysicsFrame() override { return world->host.frame; }
    Zividuz::Scene::Lighting* Lighting() override { return world->Lighting(); }
    Zividuz::Gameplay::Logic::Nodes::Filter& NewFilter(float input, float output) override
    {
        return *circuit.Filter(input, output);
    }
    // Recorded in the creature world's discharges.
    void SpawnDischarge(Vector2 position, Vector2 target, Vector2 direction, Vector2 wind, int32_t length, float life,
                        float shake, int32_t branch) override
    {
        world->SpawnDischarge(position, target, direction, wind, length, life, shake, branch);
    }
    Objects::IObstacleWorld& ObstacleWorld() override { return obstacles; }
    Engine::AABB CameraBounds() override { return world->view; }
    void PlayOneShot(Vector2 position, float volume, Sounds::SoundDescription* sound) override
    {
        // Plain shots reuse the AI record. The range of 0, the ENVIRONMENT type and the false
        // silent flag are fillers here, not something the mechanism asked for.
        plain.push_back({position, volume, 0.0f, sound ? sound->Path() : std::string(), Sounds::AISoundType::ENVIRONMENT,
                         false});
    }
    void AddParticle(Particles system, Vector2 position, Vector2 velocity, Framework::Color color) override
    {
        particles.push_back({system, position, velocity, color});
    }
    std::optional<Tile> ForegroundTile(Vector2 position, int32_t columns) override
    {
        // The cast and the division both drop the fraction toward zero. A position of x 40 with
        // columns 1 gives 40 / 16 = 2, then column 3; x -5 lands in column 0, not -1.
        const int32_t column = static_cast<int32_t>(position.X) / 16 + columns, row = static_cast<int32_t>(position.Y) / 16;
        // Just the column is bounded. With the default 1000 columns and no offset, x 15999 is
        // column 999 and still has a tile, while x 16000 has none. Rows have no limit.
        if (column < 0 || column >= layerColumns)
            return std::nullopt;
        // The tile is given by its top left corner in world units, so column 3 starts at x 48.
        return Tile{Vector2(static_cast<float>(column * 16), static_cast<float>(row * 16)),
                    ladders.count({column, row}) > 0};
    }
    std::unique_ptr<Objects::IObstacleWorld> MakeObstacleWorld() override
    {
        // A new object for the caller to own, separate from the shared one that ObstacleWorld
        // returns, though both work on the same creature world.
        return std::make_unique<CreatureTesting::ObstacleWorld>(*world);
    }
    Engine::GameObject& AddToChamber(Zividuz::Scene::Chamber* chamber, Engine::Owned<Engine::GameObject> object) override
    {
        // The chamber is noted but not touched, so it may be null. The list keeps the object
        // alive, and the returned reference names the object itself, so it stays good when the
        // list grows.
        added.emplace_back(chamber, std::move(object));
        return *added.back().second;
    }

    Zividuz::Scene::Level* Level() override { return world->level.get(); }
    // Recorded: the points of every sweep played, in order.
    void PlaySweep(const Engine::CameraSweep& sweep) override { sweeps.push_back(sweep.Points()); }
    Zividuz::Scene::Chamber* CameraChamber() override { return cameraChamber; }

    CreatureWorld* world;
    std::vector<std::vector<Engine::SweepPoint>> sweeps;
    Zividuz::Scene::Chamber* cameraChamber = nullptr;
    // Plain one-shots (path, position, volume) and single particles.
    std::vector<AIShot> plain;
    struct Particle {
        Particles system;
        Vector2 position, velocity;
        Framework::Color color;
    };
    std::vector<Particle> particles;
    // The foreground layer: its width in tiles and its ladder tiles (column, row).
    int32_t layerColumns = 1000;
    std::set<std::pair<int32_t, int32_t>> ladders;
    // What the mechanisms handed to their chambers, in order.
    std::vector<std::pair<Zividuz::Scene::Chamber*, Engine::Owned<Engine::GameObject>>> added;
    RecordingAISound ai;
    std::vector<MechanismBurst> bursts;
    std::vector<std::pair<float, float>> shakes;
    Zividuz::Gameplay::Logic::Circuit circuit;
    // Built from the member pointer, which is declared first and so is already set. Moved above
    // that pointer, this would read it before it has a value.
    CreatureTesting::ObstacleWorld obstacles{*world};
};

} // namespace MechanismTesting
