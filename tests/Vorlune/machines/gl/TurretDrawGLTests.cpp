// The turret's drawing on a device: its spotlight joins the frame's lights only while the camera
// shows its chamber and it is on, brighter once alarmed; the alarm light pulses at 2 Hz; the
// muzzle flash fades over 0.03 s after a shot.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../MachineWorld.h"

#include "RenderTarget2D.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace MachineTesting;
namespace Graphics = Zividuz::Graphics;

// Draws one turret into a small render target and checks which of its lights entered the frame's
// queue, and how bright they are. Each test steps the rig's world to bring the turret into a
// state, then DrawnWith runs a whole frame on the graphics device. Stepping and drawing are
// separate, so a test can change the clock, the chamber or the circuit between two frames. Angles
// are in ten-thousandths of a degree: 60 * deg is 600000.
constexpr int32_t deg = 10000;

// Member order matters: host, batches and page are built from the device, and reverse destruction
// releases them before the game they depend on.
struct TurretDrawing : TurretRig {
    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    std::unique_ptr<Framework::Texture2D> page = Graphics::GLTesting::SolidTexture(device, Framework::Color::White(), 4, 4);

    void SetUp() override
    {
        TurretRig::SetUp();
        world.sprites.GetSpritesheet("Objects").SetSpriteSheet(
            &batches.FastSprites()->GetSpriteSheet(*page, Graphics::BatchSpriteUse::DISPLAYED));
    }
    // One frame of the turret into a small target; true when the light joined the frame.
    bool DrawnWith(Turret& turret, const std::optional<Zividuz::Scene::Lighting::Light>& light)
    {
        Framework::RenderTarget2D target(device, 64, 64, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth16);
        device.SetRenderTarget(&target);
        batches.CleanUp();
        batches.UpdateRenderData({224, 8}, 1.0f, world.clock.time, Framework::TimeSpan(CreatureWorld::stepTicks));
        batches.SetViewport({0, 0, 64, 64});
        // Lights of earlier calls may still be queued, so the search starts at the old size and
        // finds only what this Draw added.
        const std::size_t before = world.lighting->QueuedLights().size();
        turret.Draw(batches);
        batches.ValidateFrameEnd();
        device.SetRenderTarget(nullptr);
        const auto& queued = world.lighting->QueuedLights();
        // The optional is read after Draw, and an empty one gives false. The match is by address,
        // so an equal copy would not count.
        return light && std::find(queued.begin() + static_cast<std::ptrdiff_t>(before), queued.end(), &*light) !=
                            queued.end();
    }
};

TEST_F(TurretDrawing, TheSpotlightShowsOnlyInTheCamerasChamberWhileOnAndBrightensWhenAlarmed)
{
    Turret& turret = world.MakeTurret({256, 40}, 60 * deg, 120 * deg, 90 * deg, 1, 0);
    world.StepTurrets();
    ASSERT_TRUE(DrawnWith(turret, turret.DetectionSpotlight()));
    EXPECT_FLOAT_EQ(turret.DetectionSpotlight()->intensity, 0.5f);
    EXPECT_EQ(turret.DetectionSpotlight()->Position(), turret.get_Position() - turret.NormalizedAim() * 8.0f);
    EXPECT_FALSE(DrawnWith(turret, turret.AlarmLight())) << "calm: no alarm light";

    Zividuz::Scene::Chamber* shown = world.cameraChamber;
    world.cameraChamber = nullptr;
    EXPECT_FALSE(DrawnWith(turret, turret.DetectionSpotlight())) << "the camera shows another chamber";
    world.cameraChamber = shown;
    turret.get_CircuitNode()->SetState(0);
    EXPECT_FALSE(DrawnWith(turret, turret.DetectionSpotlight())) << "switched off";
    turret.get_CircuitNode()->SetState(1);

    PlacePrey({256, 160});
    world.StepTurrets(3);
    ASSERT_TRUE(turret.IsAlarmed());
    ASSERT_TRUE(DrawnWith(turret, turret.DetectionSpotlight()));
    EXPECT_FLOAT_EQ(turret.DetectionSpotlight()->intensity, 1.0f);
    // Read after the spotlight's frame, since each frame moves the alarm's clock on and only one
    // may lie between the two readings.
    const double before = turret.AlarmTime();
    ASSERT_TRUE(DrawnWith(turret, turret.AlarmLight()));
    const double t = turret.AlarmTime();
    EXPECT_NEAR(t - before, 1.0 / 60.0, 1e-6) << "the alarm's clock runs in the drawing";
    // The wave runs from 0 to 2 with a period of 0.5 s: at t = 0.125 the intensity is 2, at 0.375
    // it is 0.
    EXPECT_NEAR(turret.AlarmLight()->intensity, (std::sin(t * 2.0 * 2.0 * 3.14159265358979) * 0.5 + 0.5) * 2.0, 1e-5);
}

TEST_F(TurretDrawing, TheMuzzleFlashFadesOverThreeHundredthsOfASecond)
{
    Turret& turret = world.MakeTurret({256, 40}, 60 * deg, 120 * deg, 90 * deg, 1, 0);
    PlacePrey({256, 160});
    const int before = set->Bullets().UsedParticles();
    for (int i = 0; i < 60 && set->Bullets().UsedParticles() == before; ++i)
        world.StepTurrets();
    ASSERT_GT(set->Bullets().UsedParticles(), before);
    ASSERT_TRUE(DrawnWith(turret, turret.MuzzleFlashLight())) << "the step of the shot";
    EXPECT_NEAR(turret.MuzzleFlashLight()->intensity, 1.0f - (world.clock.time - turret.MuzzleFlashTime()) / 0.03, 1e-4);
    // Moved by hand without a world step, so no further shot restarts the flash. At an age of 0.02
    // s, 1 - 0.02 / 0.03 leaves 1/3; the next 0.011 s passes the end.
    world.clock.time += 0.02;
    ASSERT_TRUE(DrawnWith(turret, turret.MuzzleFlashLight()));
    EXPECT_NEAR(turret.MuzzleFlashLight()->intensity, 1.0f / 3.0f, 1e-3);
    world.clock.time += 0.011;
    EXPECT_FALSE(DrawnWith(turret, turret.MuzzleFlashLight())) << "gone after 0.03 s";
}

} // namespace
