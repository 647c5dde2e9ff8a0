// The level model's tests load the demo without a game, which jars and growing tentacles need:
// stand-ins take their places in the chambers.
#include "StandInLevelObjects.h"

#include <gtest/gtest.h>

namespace {

struct JarsAndTentaclesWithoutAGame : ::testing::Environment {
    // After every creator registered at start-up, before any level is made.
    void SetUp() override { SceneStandIns::InstallJarsAndTentacles(Zividuz::Scene::ObjectCreators::Default()); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new JarsAndTentaclesWithoutAGame);

} // namespace
