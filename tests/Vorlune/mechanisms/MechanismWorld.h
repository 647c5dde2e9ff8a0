#pragma once
// The mechanisms' world over the headless creature world: its clock, generator, physics,
// sheets and sound system, a circuit of its own, and recorded AI one-shots, bursts and shakes.
#include "../creature/CreatureWorld.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "sound/AISoundPropagation.h"

#include <string>
#include <vector>

namespace MechanismTesting {

using CreatureTesting::CreatureWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Sounds = Zividuz::Sounds;
namespace Engine = Zividuz::Engine;

struct AIShot {
    Vector2 position;
    float volume, rangeScale;
    std::string path;
    Sounds::AISoundType type;
    bool isSilent;
};

struct RecordingAISound : Sounds::IAISoundPropagation {
    void PlayOneShot(Vector2 position, Vector2, float volume, float aiAttenuation, Sounds::SoundDescription* sound,
                     Sounds::AISoundType type, bool isSilent, Sounds::IAISoundSieve*) override
    {
        shots.push_back({position, volume, aiAttenuation, sound ? sound->Path() : std::string(), type, isSilent});
    }
    std::vector<AIShot> shots;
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
    Zividuz::Scene::Lighting* Lighting() override { return world->Lighting(); }

    CreatureWorld* world;
    RecordingAISound ai;
    std::vector<MechanismBurst> bursts;
    std::vector<std::pair<float, float>> shakes;
    Zividuz::Gameplay::Logic::Circuit circuit;
};

} // namespace MechanismTesting
