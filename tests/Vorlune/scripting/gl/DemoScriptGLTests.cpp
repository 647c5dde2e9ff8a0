// The demo's own script in the real game: the dash jar, once its creature is out, grows the
// sprout beside it and sends the camera to the east lookout.
#include "../../host/gl/GameWorldHost.h"

#include "engine/camera/Camera.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/hive/GrowingTentacle.h"
#include "gameplay/objects/hive/UpgradeContainer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using Framework::Vector2;
using Zividuz::Gameplay::Objects::GrowingTentacle;
using Zividuz::Gameplay::Objects::UpgradeContainer;

using DemoScriptGL = HostTest::GameWorldHost;

TEST_F(DemoScriptGL, BreakingTheDashJarGrowsItsSproutAndSweepsTheCameraToTheEastLookout)
{
    Load();
    Zividuz::Gameplay::GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->LevelScript(), nullptr);
    EXPECT_TRUE(world->LevelScript()->GetErrors().empty()) << world->LevelScript()->GetErrors()[0].scriptMessage;
    Zividuz::Scene::Level& level = *world->Level();
    auto* jar = dynamic_cast<UpgradeContainer*>(level.FindObject("dash_jar"));
    auto* sprout = dynamic_cast<GrowingTentacle*>(level.FindObject("jar_sprout"));
    ASSERT_NE(jar, nullptr);
    ASSERT_NE(sprout, nullptr);
    Vector2 lookout;
    ASSERT_TRUE(level.FindMarker("east_lookout", lookout));

    // Left alone, nothing happens while the level fades in (4 s).
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_FALSE(sprout->wasActivated);
    EXPECT_FALSE(world->Camera()->sweep.IsSweeping());

    // What the jar does to its node when its creature comes out (the body is the physics
    // thread's between steps, so the jar's own call is not made from here).
    jar->StateNode()->SetState(0.0f);
    jar->StateNode()->SendUpdatedValue();
    float nearest = Vector2::Distance(world->Camera()->CenterPosition(), lookout);
    std::ostringstream trace;
    for (int i = 0; i < 240; ++i) {
        Frame();
        const Vector2 at = world->Camera()->CenterPosition();
        nearest = std::min(nearest, Vector2::Distance(at, lookout));
        if (i % 20 == 0)
            trace << i << ": " << at.X << ", " << at.Y << " sweeping " << world->Camera()->sweep.IsSweeping() << "\n";
    }
    EXPECT_TRUE(sprout->wasActivated);
    EXPECT_LT(nearest, 8.0f) << trace.str();
}

} // namespace
