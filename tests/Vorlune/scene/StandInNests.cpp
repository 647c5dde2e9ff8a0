// The level model's tests load the demo without a game, which a hive place needs to exist: a
// stand-in takes each nest's place, kept by its chamber and the level as a nest is.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include <gtest/gtest.h>

namespace {

using namespace Zividuz::Scene;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::GameSystem;
using Zividuz::Engine::MakeOwned;
using Zividuz::Engine::Owned;

struct StandInNest : GameObject, LevelHivePlace {
    StandInNest() : GameObject(0) {}
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}
};

struct NestsWithoutAGame : ::testing::Environment {
    // After every creator registered at start-up, before any level is made.
    void SetUp() override
    {
        ObjectCreators::Default().Set<HivePlaceArguments>([](GameSystem*, const HivePlaceArguments& a) {
            auto nest = MakeOwned<StandInNest>();
            nest->isEntry = a.isEntry;
            nest->isOverworldEntry = a.isOverworldEntry;
            nest->unlockedGoalID = a.unlockedGoalID;
            return Owned<GameObject>(std::move(nest));
        });
    }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new NestsWithoutAGame);

} // namespace
