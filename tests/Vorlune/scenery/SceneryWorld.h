/*
 * Lets scenery objects run in tests by answering their calls to the game from one object. Part of
 * the answers come straight from a creature world that the test owns and advances, the rest from
 * public fields the test sets before it updates an object. What the objects do to their
 * surroundings is appended to lists that the test reads afterwards and must clear itself between
 * cases. Time and the step counter move only when the creature world's do, and the wall clock
 * stands still until it is written.
 */
#pragma once
// The scenery's world over the headless creature world: its clock, generator, physics, sound
// system and meshes-only lighting, a circuit of its own, recorded AI one-shots, camera shakes
// and spray, a wind, screen and current chamber the test sets, and a fixed wall clock.
#include "../creature/CreatureWorld.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"

#include <optional>
#include <vector>

namespace SceneryTesting {

using CreatureTesting::CreatureWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Engine = Zividuz::Engine;
namespace Scene = Zividuz::Scene;

// A test that depends on the wall clock writes the field directly; nothing here advances it.
struct FixedWallClock : Objects::IWallClock {
    int64_t Now() const override { return now; }
    int64_t now = 0x1234'5678'9ABC'DEF0;
};

struct SceneryWorld : Objects::ISceneryWorld {
    struct Spray {
        Vector2 position, velocity;
        Framework::Color color;
        float rotation;
    };
    struct Shake {
        float amplitude, duration;
    };

    // Only the pointer is kept, so the creature world must outlive this object, and objects using
    // this scenery must go before both.
    explicit SceneryWorld(CreatureWorld& w) : world(&w) {}

    const Engine::IEngineTime& Clock() override { return world->clock; }
    Engine::EngineRandom& Random() override { return world->random; }
    Zividuz::Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    // Ownership stays with the creature world; callers get a plain pointer.
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return world->sound.get(); }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return &ai; }
    // The node comes from this scenery's own circuit, so it must not be used after the scenery is
    // gone.
    Zividuz::Gameplay::Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    Scene::Lighting* Lighting() override { return world->Lighting(); }
    Engine::GameSystem* Game() override { return nullptr; }
    // No value means there is no weather at all, which differs from weather with a wind of 0.
    std::optional<float> Wind() override { return wind; }
    bool IsOnScreen(const Engine::AABB& box) override { return !screen || screen->Overlaps(box); }
    void ShakeCamera(float amplitude, float duration) override { shakes.push_back({amplitude, duration}); }
    Scene::Chamber* CurrentChamber() override { return chamber; }
    // Reads the host's frame number, so a test that updates objects by hand has to raise that
    // number too, or anything timed in steps never comes due.
    uint64_t StepCounter() override { return world->host.frame; }
    int64_t TicksSinceModeStart() override
    {
        // Ten million ticks to the second: a clock at 2.5 s gives 25,000,000, less the ticks at
        // which the mode started.
        return static_cast<int64_t>(world->clock.time * 1e7) - modeStartTicks;
    }
    void AddWaterSplash(Vector2 position, Vector2 velocity, Framework::Color color, float rotation) override
    {
        spray.push_back({position, velocity, color, rotation});
    }
    const Objects::IWallClock& WallClock() override { return wallClock; }
    bool IsFogEnabled() override { return fogEnabled; }
    Engine::HotReloadManager* HotReload() override { return nullptr; }
    Framework::ContentManager* Content() override { return nullptr; }

    CreatureWorld* world;
    CreatureTesting::RecordedAISounds ai;
    Zividuz::Gameplay::Logic::Circuit circuit;
    std::optional<float> wind;
    // Null: everything is on screen.
    std::optional<Engine::AABB> screen;
    Scene::Chamber* chamber = nullptr;
    int64_t modeStartTicks = 0;
    FixedWallClock wallClock;
    bool fogEnabled = true;
    std::vector<Spray> spray;
    std::vector<Shake> shakes;
};

} // namespace SceneryTesting
