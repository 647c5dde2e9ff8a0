#pragma once
// Goals in the headless creature room over the hive world: stand-in nests the level counts,
// activated by hand as a nest's completed activation shows them, and goals stepped after each
// game step as their system's update pass runs them.
#include "../creature/HiveWorld.h"

#include "gameplay/objects/mechanisms/Goal.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MechanismTesting {

using CreatureTesting::CreatureWorld;
using CreatureTesting::HiveWorld;
using Framework::Vector2;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Engine = Zividuz::Engine;
namespace Scene = Zividuz::Scene;
using Objects::Goal;
using NestState = Objects::HiveCheckpointActivationState;

// A mid-game nest as the level counts it, nothing more.
struct StandInNest : Scene::LevelHivePlace {
    StandInNest(uint32_t goal) { unlockedGoalID = goal, activationState = NestState::BEFORE_ACTIVATION; }
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}
};

struct GoalRoom : ::testing::Test {
    static constexpr Vector2 goalAt{240, 224};
    CreatureWorld world;
    HiveWorld hive{world};
    std::vector<std::unique_ptr<StandInNest>> nests;
    // Declared after the world: they go first, with their bodies.
    std::vector<Engine::Owned<Goal>> goals;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.recordSounds = true;
    }
    void TearDown() override
    {
        world.physics.SynchronizeWithMainThread();
        goals.clear();
    }

    void Nests(int n, uint32_t goal = 0)
    {
        for (int i = 0; i < n; ++i) {
            nests.push_back(std::make_unique<StandInNest>(goal));
            world.level->allHivePlaces.push_back(nests.back().get());
        }
    }
    // The next n inactive nests complete their activation and the level shows it.
    void Activate(int n, uint32_t goal = ~0u)
    {
        for (auto& nest : nests)
            if (n > 0 && nest->activationState == NestState::BEFORE_ACTIVATION &&
                (goal == ~0u || nest->unlockedGoalID == goal)) {
                nest->activationState = NestState::CORRUPTION;
                --n;
            }
        ++world.level->shownActivatedCheckpoints;
    }
    Goal& Make(uint32_t id = 7, Vector2 at = goalAt, const std::string& next = "next_level")
    {
        goals.push_back(Engine::MakeOwned<Goal>());
        goals.back()->Initialize(id, hive, at, next, 2);
        return *goals.back();
    }
    // What the level does once every object exists.
    void Loaded()
    {
        for (auto& goal : goals)
            goal->PostLevelLoad();
    }
    // A game step, the goals' own step, and a frame whose opening advances (culled or not).
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& goal : goals)
                goal->Update();
            for (auto& goal : goals)
                goal->openProgress->ProcessLinear();
        }
    }
    void Seconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
    int Played(const std::string& path) const
    {
        int n = 0;
        for (const auto& s : world.played)
            n += s.path == path ? 1 : 0;
        return n;
    }
};

} // namespace MechanismTesting
