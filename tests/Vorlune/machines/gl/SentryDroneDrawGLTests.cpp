// The sentry drone's drawing on a device: nothing before activation or off screen; its red
// light glows at 0.4 while calm and flashes at full strength once alarmed, with the vision
// cone while its mind aims; a wreck shows no light; the muzzle flash fades over 0.03 s.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../SentryDroneRig.h"

#include "RenderTarget2D.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace MachineTesting;
namespace Graphics = Zividuz::Graphics;
using Light = std::optional<Zividuz::Scene::Lighting::Light>;

struct SentryDroneDrawing : DroneRig {
    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    std::unique_ptr<Framework::Texture2D> page = Graphics::GLTesting::SolidTexture(device, Framework::Color::White(), 4, 4);

    void SetUp() override
    {
        DroneRig::SetUp();
        world.sprites.GetSpritesheet("Objects").SetSpriteSheet(
            &batches.FastSprites()->GetSpriteSheet(*page, Graphics::BatchSpriteUse::DISPLAYED));
    }
    // One frame of the drone's enemies pass; the lights it queued.
    std::vector<const Zividuz::Scene::Lighting::Light*> Drawn(SentryDrone& drone)
    {
        Framework::RenderTarget2D target(device, 64, 64, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth16);
        device.SetRenderTarget(&target);
        batches.CleanUp();
        batches.UpdateRenderData({224, 68}, 1.0f, world.clock.time, Framework::TimeSpan(CreatureWorld::stepTicks));
        batches.SetViewport({0, 0, 64, 64});
        const std::size_t before = world.lighting->QueuedLights().size();
        drone.Draw(batches);
        batches.ValidateFrameEnd();
        device.SetRenderTarget(nullptr);
        const auto& queued = world.lighting->QueuedLights();
        return {queued.begin() + static_cast<std::ptrdiff_t>(before), queued.end()};
    }
    static bool Has(const std::vector<const Zividuz::Scene::Lighting::Light*>& lights, const Light& light)
    {
        return light && std::find(lights.begin(), lights.end(), &*light) != lights.end();
    }
};

TEST_F(SentryDroneDrawing, TheRedLightGlowsCalmAndFlashesWhenAlarmedWithTheConeWhileItAims)
{
    SentryDrone& seated = Make({256, 100}, &controller);
    EXPECT_TRUE(Drawn(seated).empty()) << "nothing before activation";
    seated.Dispose();
    drones.clear();

    SentryDrone& drone = Fly({256, 100});
    Step();
    auto lights = Drawn(drone);
    ASSERT_TRUE(Has(lights, drone.RedLight()));
    EXPECT_FLOAT_EQ(drone.RedLight()->intensity, 0.4f);
    EXPECT_FALSE(Has(lights, drone.VisionCone()));

    controller.isAlarmed = true;
    controller.aimX = 1;
    Step();
    lights = Drawn(drone);
    EXPECT_FLOAT_EQ(drone.RedLight()->intensity, 1.0f);
    EXPECT_FALSE(Has(lights, drone.VisionCone())) << "the cone needs the mind's aiming";
    controller.utilityAction = true;
    Step();
    lights = Drawn(drone);
    EXPECT_TRUE(Has(lights, drone.VisionCone()));

    controller.offensiveAction = true;
    Step(15);
    EXPECT_TRUE(Has(Drawn(drone), drone.MuzzleFlash())) << "a shot lights the muzzle";
    world.clock.time += 0.031;
    EXPECT_FALSE(Has(Drawn(drone), drone.MuzzleFlash())) << "for 0.03 s";

    world.view = Engine::AABB{600, 600, 700, 700};
    EXPECT_TRUE(Drawn(drone).empty()) << "off screen";
    world.view = Engine::AABB{0, 0, 512, 256};
    drone.SetDestroyed();
    EXPECT_FALSE(Has(Drawn(drone), drone.RedLight())) << "a wreck shows no light";
}

TEST(SentryDroneColours, ThePoliceColourSweepsFromCyanToRedTenTimesASecond)
{
    using Zividuz::Gameplay::Objects::SentryDrone;
    EXPECT_EQ(SentryDrone::PoliceColor(0.0), Framework::Color(0, 255, 255, 255));
    EXPECT_EQ(SentryDrone::PoliceColor(0.25), Framework::Color::Lerp({0, 255, 255, 255}, {255, 0, 0, 255}, 0.5f));
    EXPECT_EQ(SentryDrone::PoliceColor(0.1), SentryDrone::PoliceColor(0.0));
}

} // namespace
