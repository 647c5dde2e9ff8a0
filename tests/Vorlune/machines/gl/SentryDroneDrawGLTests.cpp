// The sentry drone's drawing on a device: nothing before activation or off screen; its red
// light glows at 0.4 while calm and flashes at full strength once alarmed, with the vision
// cone while its mind aims; a wreck shows no light; the muzzle flash fades over 0.03 s; the
// rays show from the second scan while calm and unhurt, flicker in while it boots, and fade in
// and out at their ends.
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

// The members depend on each other in the order written: the device comes from the game, the host
// needs the device, and the batches need the host. C++ builds them in this order and destroys them
// in reverse, so they must not be reordered.
struct SentryDroneDrawing : DroneRig {
    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    std::unique_ptr<Framework::Texture2D> page = Graphics::GLTesting::SolidTexture(device, Framework::Color::White(), 4, 4);

    void SetUp() override
    {
        // The rig is set up first, and then the "Objects" sheet is pointed at a plain white page,
        // so drawing the drone needs no real art.
        DroneRig::SetUp();
        world.sprites.GetSpritesheet("Objects").SetSpriteSheet(
            &batches.FastSprites()->GetSpriteSheet(*page, Graphics::BatchSpriteUse::DISPLAYED));
    }
    // One frame of the drone's enemies pass; the lights it queued.
    std::vector<const Zividuz::Scene::Lighting::Light*> Drawn(SentryDrone& drone)
    {
        Framework::RenderTarget2D target(device, 64, 64, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth16);
        // The target is local to this method, so the device has to be set back to null before
        // returning, or it would keep a target that no longer exists.
        device.SetRenderTarget(&target);
        batches.CleanUp();
        // With the view at (224, 68), a drone at (256, 100) lands at (32, 32), the middle of the
        // 64 by 64 target.
        batches.UpdateRenderData({224, 68}, 1.0f, world.clock.time, Framework::TimeSpan(CreatureWorld::stepTicks));
        batches.SetViewport({0, 0, 64, 64});
        // Lights from earlier draws stay in the queue, so its size is noted first and only the
        // entries added by this draw are returned.
        const std::size_t before = world.lighting->QueuedLights().size();
        drone.Draw(batches);
        batches.ValidateFrameEnd();
        device.SetRenderTarget(nullptr);
        const auto& queued = world.lighting->QueuedLights();
        return {queued.begin() + static_cast<std::ptrdiff_t>(before), queued.end()};
    }
    // The ray lines of one additive pass: pixel lines in the rays' red at any alpha.
    int RayLines(SentryDrone& drone)
    {
        Framework::RenderTarget2D target(device, 64, 64, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth16);
        device.SetRenderTarget(&target);
        batches.CleanUp();
        batches.UpdateRenderData({224, 68}, 1.0f, world.clock.time, Framework::TimeSpan(CreatureWorld::stepTicks));
        batches.SetViewport({0, 0, 64, 64});
        batches.BeginFastSpritePixel();
        drone.DrawAdditive(batches);
        int lines = 0;
        // The vertices are read while the pixel batch is still open, before EndFastSpritePixel
        // finishes it.
        const auto vertices = batches.Pixels().QueuedVertices();
        // Two vertices make one line, hence the step of 2. Alpha is left out of the test because
        // the faded end of a ray line has an alpha of 0 but the same red.
        for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
            const Framework::Color a = vertices[i].Color, b = vertices[i + 1].Color;
            lines += a.R == 191 && a.G == 0 && b.R == 191 && b.G == 0 ? 1 : 0;
        }
        batches.EndFastSpritePixel();
        batches.ValidateFrameEnd();
        device.SetRenderTarget(nullptr);
        return lines;
    }
    // The mind's scan of one step.
    void Scan(SentryDrone& drone)
    {
        // The scan is run for its effect on the drone's rays; the target and place it reports are
        // dropped.
        Zividuz::Engine::Handle<> target;
        Vector2 at;
        drone.DetectMonster(target, at);
    }
    static bool Has(const std::vector<const Zividuz::Scene::Lighting::Light*>& lights, const Light& light)
    {
        // Compares addresses, not values: the queue must hold the very light stored in the drone.
        // An empty optional counts as not drawn.
        return light && std::find(lights.begin(), lights.end(), &*light) != lights.end();
    }
};

TEST_F(SentryDroneDrawing, TheRedLightGlowsCalmAndFlashesWhenAlarmedWithTheConeWhileItAims)
{
    SentryDrone& seated = Make({256, 100}, &controller);
    EXPECT_TRUE(Drawn(seated).empty()) << "nothing before activation";
    // The seated drone is disposed of and the rig's list emptied before the flying one is made.
    // The reference seated must not be used after this.
    seated.Dispose();
    drones.clear();

    SentryDrone& drone = Fly({256, 100});
    Step();
    auto lights = Drawn(drone);
    ASSERT_TRUE(Has(lights, drone.RedLight()));
    EXPECT_FLOAT_EQ(drone.RedLight()->intensity, 0.4f);
    EXPECT_FALSE(Has(lights, drone.VisionCone()));

    // Controller fields reach the drone through a step, so each change here is followed by Step()
    // before drawing.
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
    // Fifteen steps match the 15 frames the gun counts between shots, so the flash is still fresh
    // when the drone is drawn.
    Step(15);
    EXPECT_TRUE(Has(Drawn(drone), drone.MuzzleFlash())) << "a shot lights the muzzle";
    // The clock is moved by hand without a step, so nothing but time changes between the two
    // draws; 0.031 s lies just past the flash's life.
    world.clock.time += 0.031;
    EXPECT_FALSE(Has(Drawn(drone), drone.MuzzleFlash())) << "for 0.03 s";

    world.view = Engine::AABB{600, 600, 700, 700};
    EXPECT_TRUE(Drawn(drone).empty()) << "off screen";
    // The view is put back first, because otherwise the wreck would show no light merely for being
    // off screen.
    world.view = Engine::AABB{0, 0, 512, 256};
    drone.SetDestroyed();
    EXPECT_FALSE(Has(Drawn(drone), drone.RedLight())) << "a wreck shows no light";
}

TEST_F(SentryDroneDrawing, TheRaysShowFromTheSecondScanWhileCalmAndUnhurt)
{
    SentryDrone& drone = Fly({256, 100});
    controller.utilityAction = true;
    Scan(drone);
    EXPECT_EQ(RayLines(drone), 0) << "hidden after the first scan";
    Scan(drone);
    int longRays = 0;
    // Counts the rays of at least 32 pixels, the same limit below which DrawRay draws nothing, so
    // the expected number of lines follows from the scan itself.
    for (const auto& ray : drone.RaysResults())
        longRays += ray.r.Length() >= 32.0f ? 1 : 0;
    ASSERT_GT(longRays, 0);
    EXPECT_EQ(RayLines(drone), 3 * longRays) << "shown after the second: three lines a ray";

    controller.utilityAction = false;
    // No scan or step lies between these draws, so the flag alone has to hide the rays.
    EXPECT_EQ(RayLines(drone), 0) << "only while the mind shows them";
    controller.utilityAction = true;
    controller.isAlarmed = true;
    Step();
    EXPECT_EQ(RayLines(drone), 0) << "not while alarmed";
    // The alarm is cleared and stepped through before the hit, which leaves the damage cooldown as
    // the one reason for the rays to be hidden.
    controller.isAlarmed = false;
    Step();
    drone._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 1, {1, 0}, {256, 100}, nullptr);
    Scan(drone);
    Scan(drone);
    EXPECT_EQ(RayLines(drone), 0) << "hidden while the damage cooldown runs";
    // Time passes here without a further scan, so the rays can return only if the scans made
    // during the cooldown were counted.
    world.clock.time += 1.01;
    EXPECT_GT(RayLines(drone), 0) << "the two scans since the hit have counted it down";
}

TEST_F(SentryDroneDrawing, ABootingDronesRaysFlickerInAsItsBootProgresses)
{
    SentryDrone& drone = Fly({256, 100}, SentryDroneStartMode::BOOT);
    // Forty steps in, the boot is far enough on for some rays but not all, which the bounds
    // further down confirm.
    Step(40);
    ASSERT_TRUE(drone.IsBootingUp());
    // The bit of 4 is clear for four frames and set for the next four: clear at 40 to 43, set at
    // 44 to 47. Each of the two loops therefore ends within four steps.
    while ((world.host.frame & 4) != 0)
        Step();
    EXPECT_EQ(RayLines(drone), 0) << "dark on frames without the counter's bit of 4";
    while ((world.host.frame & 4) == 0)
        Step();
    // Read after the last step, so it is the same progress that the draw below uses.
    const float progress = drone.BootingUpTimer().Progress();
    int expected = 0;
    // A ray adds three lines when its random value is no greater than the progress and it is long
    // enough. At a progress of 0.5, a ray with 0.3 shows and one with 0.7 does not.
    for (int i = 0; i < 10; ++i)
        expected += drone.RaysRandoms()[static_cast<std::size_t>(i)] <= progress &&
                            drone.RaysResults()[static_cast<std::size_t>(i)].r.Length() >= 32.0f
                        ? 3
                        : 0;
    ASSERT_GT(expected, 0);
    // Ten rays of three lines make 30 at most. Staying strictly between 0 and 30 proves that the
    // boot is caught part-way, with some rays lit and some dark.
    ASSERT_LT(expected, 30);
    EXPECT_EQ(RayLines(drone), expected) << "the rays whose random values the boot has passed, without the mind";
}

TEST_F(SentryDroneDrawing, ARayShorterThan32PixelsDrawsNothingAndALongOneFadesAtBothEnds)
{
    SentryDrone::Ray shortRay{1, 0, {20, 0}}, longRay{1, 0, {100, 0}};
    batches.CleanUp();
    // The view starts at (0, 0), so the vertex positions below can be read directly as world
    // positions.
    batches.UpdateRenderData({0, 0}, 1.0f, 0.0, Framework::TimeSpan(CreatureWorld::stepTicks));
    batches.BeginFastSpritePixel();
    const Framework::Color red(191, 0, 0, 255);
    // The same ray is passed twice, so the factor of 0.5 between them has no influence on the
    // result.
    SentryDrone::DrawRay(batches, {10, 10}, shortRay, shortRay, 0.5f, red);
    EXPECT_EQ(batches.Pixels().BuffCount(), 0);
    SentryDrone::DrawRay(batches, {10, 10}, longRay, longRay, 0.5f, red);
    ASSERT_EQ(batches.Pixels().BuffCount(), 3);
    const auto v = batches.Pixels().QueuedVertices();
    // From an origin at X 10 the line starts 8 pixels out, at 18, fully clear, and reaches full
    // red at 42. The ray itself ends at 110, and the last line fades to nothing 16 pixels beyond
    // it, at 126.
    EXPECT_FLOAT_EQ(v[0].Position.X, 18.0f);
    EXPECT_EQ(v[0].Color.A, 0);
    EXPECT_FLOAT_EQ(v[1].Position.X, 42.0f);
    EXPECT_EQ(v[1].Color, red);
    EXPECT_FLOAT_EQ(v[3].Position.X, 110.0f);
    EXPECT_FLOAT_EQ(v[5].Position.X, 126.0f);
    EXPECT_EQ(v[5].Color.A, 0);
    batches.EndFastSpritePixel();
    batches.ValidateFrameEnd();
}

TEST(SentryDroneColours, ThePoliceColourSweepsFromCyanToRedTenTimesASecond)
{
    using Zividuz::Gameplay::Objects::SentryDrone;
    EXPECT_EQ(SentryDrone::PoliceColor(0.0), Framework::Color(0, 255, 255, 255));
    // At 0.25 s, two and a half sweeps have passed, so the colour is half-way from cyan to red. At
    // 0.1 s one whole sweep is done and the colour has jumped back to cyan without fading.
    EXPECT_EQ(SentryDrone::PoliceColor(0.25), Framework::Color::Lerp({0, 255, 255, 255}, {255, 0, 0, 255}, 0.5f));
    EXPECT_EQ(SentryDrone::PoliceColor(0.1), SentryDrone::PoliceColor(0.0));
}

} // namespace
