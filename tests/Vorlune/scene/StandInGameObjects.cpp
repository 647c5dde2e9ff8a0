// The level model's tests load the demo without a game, which jars, growing tentacles and
// sequence-code objects need: stand-ins take their places in the chambers and the level.
#include "StandInLevelObjects.h"
#include "StandInSequence.h"

#include <gtest/gtest.h>

namespace {

struct LevelObjectsWithoutAGame : ::testing::Environment {
    // After every creator registered at start-up, before any level is made.
    void SetUp() override
    {
        SceneStandIns::InstallJarsAndTentacles(Zividuz::Scene::ObjectCreators::Default());
        TestSupport::PlaceStandInSequences();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LevelObjectsWithoutAGame);

} // namespace
