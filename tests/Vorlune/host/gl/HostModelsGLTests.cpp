// The game's humanoid and its clips load through the real host's content manager.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "models/AnimatedSkeleton.h"
#include "models/RiggedModel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HostTest;
using namespace Zividuz::Graphics3D;
using Zividuz::CLIParser;

TEST(HostModelsGL, TheHumanoidAndItsClipsLoadThroughTheHostsContent)
{
    TestSupport::TempDir dir;
    Calls calls;
    CLIParser::Parse({});
    EngineOptions o;
    o.dataRoot = dir.Path();
    o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
    o.createPlatform = [&] { return std::make_unique<Platform>(calls, dir.Path(), true); };
    o.services.settings = std::make_unique<Settings>(calls);
    auto host = std::make_unique<EngineSystem>(std::move(o));
    host->Initialize();

    RiggedModel& model = host->Content().Load<RiggedModel>("Models/Humanoid");
    EXPECT_EQ(model.GetMeshIndex("Legs_GenericHuman.001"), 4);
    ASSERT_NE(model.GetBone("rig:LeftShoulder"), nullptr);
    model.SetSkin(&host->Content().Load<Framework::Texture2D>("Models/Humanoid"));
    const SkeletalAnimation& walk = host->Content().Load<SkeletalAnimation>("Animations/Clips/walk");
    ASSERT_EQ(walk.clips.size(), 1u);
    EXPECT_EQ(walk.clips[0].name, "walk");

    AnimatedSkeleton skeleton(model);
    skeleton.PlayNewAnimation(walk.clips[0], 0.0, 0.25f);
    skeleton.ComputeAnimation(0.0, 0.0);
    const Zividuz::Engine::AABB box = skeleton.ComputeAnimationAABB(
        AnimatedSkeleton::ALL_MESHES_INDEX, Framework::Matrix::Identity(), {0, 0, 0}, Framework::Quaternion::Identity(),
        nullptr);
    // 18 units tall at scale 2 (the box's y is the projected y negated, so with no projection
    // the model's up is up); the walk starts with the legs spread, so the feet are off the ground.
    EXPECT_NEAR(box.maxY, 36.0f, 1e-3f);
    EXPECT_GT(box.minY, 0.5f);
    EXPECT_LT(box.minY, 2.0f);
    host->UnloadContent();
}
