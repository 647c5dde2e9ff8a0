/*
 * Lets lamps run without the game: queries and services are forwarded to one CreatureWorld, while
 * the effects a lamp asks for are stored in vectors that a test reads afterwards. LampWorld hands
 * out a HaloWorld and a ChainWorld built on that same CreatureWorld, so lamps and halos share one
 * physics state and one clock. Step drives it all: the halo counter is reset, the creature world
 * advances, then it settles. The CreatureWorld is held by plain pointer, so it must outlive the
 * objects here.
 */
#pragma once
// The lamps' world over the headless creature world: its clock, step counter, generator,
// physics, sprites, sound events and meshes-only lighting, a circuit of its own, the chains'
// world for the cords, a halo world on a 4-slot counter, and recorded AI one-shots, sparks and
// speed hurts.
#include "../creature/ChainWorld.h"
#include "../creature/CreatureWorld.h"

#include "engine/time/DutyCounter.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/ILampWorld.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "physics/PhysicsSystem.h"

#include <string>
#include <vector>

namespace LampTesting {

using CreatureTesting::CreatureWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Engine = Zividuz::Engine;
namespace Physics = Zividuz::Physics;

struct HaloWorld : Objects::ILightHaloWorld {
    explicit HaloWorld(CreatureWorld& w) : world(&w) {}
    bool IsPointObscured(Vector2 point, const Engine::GameObject* pass) override
    {
        // The hit itself is dropped and only its presence is reported. The mask limits the query
        // to light-blocking bodies, and `pass` is handed on so a lamp can exempt an object.
        return world->physics.IsPointObscured(point, Physics::CollisionMask::LIGHT_OPAQUE, pass) != nullptr;
    }
    bool IsOnDuty() override { return duty.IsOnDuty(); }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    const Engine::IEngineTime& Clock() override { return world->clock; }
    CreatureWorld* world;
    // Takes its frame from world, so world must stay declared above it.
    Engine::DutyCounter duty{world->host.frame, 2};
};

struct LampWorld : Objects::ILampWorld {
    struct HeardSound {
        std::string path;
        Vector2 position;
        float volume, loudness;
        Zividuz::Sounds::AISoundType type;
    };
    struct Burst {
        Vector2 position;
        int32_t count;
        float speed;
    };
    struct Hurt {
        Vector2 velocityDifference;
        Engine::GameObject* aggressor;
        Physics::Body* target;
        float modifier;
    };

    explicit LampWorld(CreatureWorld& w) : world(&w) {}

    const Engine::IEngineTime& Clock() override { return world->clock; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    void PlayAIOneShot(Vector2 position, Vector2, float volume, float loudness,
                       Zividuz::Sounds::SoundDescription* sound, Zividuz::Sounds::AISoundType type) override
    {
        // A null sound is still recorded, under an empty path, so Count("") finds it. The path is
        // copied into the record; the second vector is not kept.
        heard.push_back({sound ? std::string(sound->Path()) : "", position, volume, loudness, type});
    }
    uint64_t CurrentPhysicsFrame() override { return world->host.frame; }
    Engine::EngineRandom& Random() override { return world->random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    Zividuz::Gameplay::Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    Zividuz::Scene::Lighting* Lighting() override { return world->Lighting(); }
    void Sparks(Vector2 position, int32_t count, float speed, Vector2, Framework::Color, float, float) override
    {
        sparks.push_back({position, count, speed});
    }
    bool SpeedHurt(bool, Vector2, Vector2 velocityDifference, Engine::GameObject* aggressor, Physics::Body& target,
                   float modifier) override
    {
        // The body is kept by address, so it must still exist when a test follows the pointer. It
        // is not changed here, and the caller is told false every time.
        hurts.push_back({velocityDifference, aggressor, &target, modifier});
        return false;
    }
    Objects::IVerletWorld& Verlets() override { return chains; }
    Objects::ILightHaloWorld& Halos() override { return halos; }

    // One game step with the halo counter reset as the host does, then the collision pass taken back.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // Without this, halos asking during the coming step would carry on from the last
            // step's slots.
            halos.duty.Reset();
            world->Step();
            world->Settle();
        }
    }
    int Count(const std::string& path) const
    {
        int n = 0;
        // Whole paths are compared, and repeats count separately.
        for (const auto& h : heard)
            n += h.path == path ? 1 : 0;
        return n;
    }

    CreatureWorld* world;
    Zividuz::Gameplay::Logic::Circuit circuit;
    // This and halos dereference world in their initialisers, so both must stay below it.
    CreatureTesting::ChainWorld chains{*world};
    HaloWorld halos{*world};
    std::vector<HeardSound> heard;
    std::vector<Burst> sparks;
    std::vector<Hurt> hurts;
};

} // namespace LampTesting
