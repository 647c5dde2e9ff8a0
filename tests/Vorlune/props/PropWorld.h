#pragma once
// The props' world over the headless creature world: its clock, generator, physics, sheets,
// sound system and lighting, a circuit of its own, the obstacles' world of the obstacle tests,
// and recorded AI one-shots, bursts, discharges and released obstacles; `humans` is the level's
// human manager the props see.
#include "../creature/CreatureWorld.h"
#include "../creature/ObstacleWorld.h"

#include "engine/objects/Owned.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/props/DestructibleProp.h"
#include "gameplay/objects/props/IPropWorld.h"
#include "gameplay/objects/props/Obstacle.h"

#include <memory>
#include <string>
#include <vector>

namespace PropTesting {

using CreatureTesting::CreatureWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Engine = Zividuz::Engine;
namespace Scene = Zividuz::Scene;
using Objects::DestructibleProp;
using Objects::DestructiblePropLayer;
using Objects::DestructiblePropSystem;
using Type = Objects::DestructiblePropType;

// The obstacle tests' world, looking sprites up in the props' catalogue when one is set.
struct CataloguedObstacles : CreatureTesting::ObstacleWorld {
    using CreatureTesting::ObstacleWorld::ObstacleWorld;
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        return catalogue ? (*catalogue)[name] : CreatureTesting::ObstacleWorld::Sprites(name);
    }
    const Zividuz::Graphics::SpritesheetContainer* catalogue = nullptr;
};

struct PropWorld : Objects::IPropWorld {
    struct Burst {
        Particles system;
        Vector2 position;
        int32_t count;
        float speed;
        Vector2 velocity;
        Framework::Color color;
        float life, spread;
    };

    // AI one-shots go to `ai` and, by path, into `events`.
    struct OrderedAI : Zividuz::Sounds::IAISoundPropagation {
        void PlayOneShot(Vector2 position, Vector2 velocity, float volume, float loudness,
                         Zividuz::Sounds::SoundDescription* sound, Zividuz::Sounds::AISoundType type, bool isSilent,
                         Zividuz::Sounds::IAISoundSieve* sieve) override
        {
            owner->ai.PlayOneShot(position, velocity, volume, loudness, sound, type, isSilent, sieve);
            owner->events.push_back("ai " + (sound ? sound->Path() : std::string()));
        }
        PropWorld* owner;
    };

    explicit PropWorld(CreatureWorld& w) : world(&w) { ordered.owner = this; }

    const Engine::IEngineTime& Clock() override { return world->clock; }
    Engine::EngineRandom& Random() override { return world->random; }
    Zividuz::Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        asked.push_back(name);
        return catalogue ? (*catalogue)[name] : world->Sprites(name);
    }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return world->sound.get(); }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return &ordered; }
    Zividuz::Gameplay::Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    Scene::Lighting* Lighting() override { return world->Lighting(); }
    void Explode(Particles system, Vector2 position, int32_t count, float speed, Vector2 velocity,
                 Framework::Color color, float life, float spread) override
    {
        bursts.push_back({system, position, count, speed, velocity, color, life, spread});
        events.push_back("explode");
    }
    void SpawnDischarge(Vector2 position, Vector2 target, Vector2 direction, Vector2 wind, int32_t length, float life,
                        float shake, int32_t branch) override
    {
        world->SpawnDischarge(position, target, direction, wind, length, life, shake, branch);
        events.push_back("discharge");
    }
    Scene::LevelManager* Humans() override { return humans; }
    Objects::IObstacleWorld& ObstacleWorld() override { return obstacles; }
    void AddToChamber(Scene::Chamber* chamber, Engine::GameObject& object) override
    {
        added.emplace_back(chamber, &object);
        events.push_back("add to chamber");
    }

    CreatureWorld* world;
    CreatureTesting::RecordedAISounds ai;
    OrderedAI ordered;
    Zividuz::Gameplay::Logic::Circuit circuit;
    CataloguedObstacles obstacles{*world};
    Scene::LevelManager* humans = nullptr;
    // Another sprite catalogue than the world's (set with obstacles.catalogue).
    const Zividuz::Graphics::SpritesheetContainer* catalogue = nullptr;
    std::vector<std::string> asked;
    std::vector<Burst> bursts;
    std::vector<std::pair<Scene::Chamber*, Engine::GameObject*>> added;
    // The order of the recorded calls.
    std::vector<std::string> events;
};

// A headless room with its props world and a system that holds the props made.
struct PropRoom {
    PropRoom() { loaded = world.Load("creature_room"); }

    DestructibleProp& Make(Type type, Vector2 at, Vector2 size, int32_t variant = 0, bool isOn = true,
                           int32_t destroyedVariant = 0)
    {
        made.push_back(Engine::MakeOwned<DestructibleProp>());
        DestructibleProp& prop = *made.back();
        prop.Initialize(props, nullptr, at, size, type, variant, destroyedVariant, isOn);
        system.Add(prop);
        return prop;
    }
    // A step: every prop's update, then physics.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Settle();
            system.Update();
            world.Step();
        }
        world.Settle();
    }
    void Power(DestructibleProp& prop, bool on) { prop.circuitNode->SetState(on ? 1.0f : 0.0f); }

    CreatureWorld world;
    PropWorld props{world};
    bool loaded = false;
    DestructiblePropSystem system;
    std::vector<Engine::Owned<DestructibleProp>> made;
};

} // namespace PropTesting
