// The set built from the game's own "Particles" sheet draws its passes through the batch manager
// and the device: pilots and flames light up additively, and the device's state is put back.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../ParticleSetTestSupport.h"

#include "ContentManager.h"
#include "gameplay/ParticleSetAdapters.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Zividuz::Gameplay {
namespace {

using namespace Graphics::GLTesting;
using Framework::Color;
using Framework::Vector2;

// Answers sprite lookups from a real sheet container instead of the base world's own sprites. The
// container is held by reference and has to outlive this world.
struct ContentWorld : Testing::ParticleSetWorld {
    ContentWorld(Graphics::FastSpriteBatch::SpriteSheet* sheet, Graphics::SpritesheetContainer& sheets)
        : ParticleSetWorld(sheet), sheets(sheets)
    {
    }
    const Graphics::SpriteCollection& Sprites(const std::string& name) override { return sheets[name]; }
    Graphics::SpritesheetContainer& sheets;
};

TEST(ParticleSetDrawnGL, TheGamesSheetDrawsFireAdditivelyAndThePassesRestoreTheDevice)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    // Registered before the content manager is used, because the sheet below is loaded through
    // this reader.
    Graphics::SpritesheetFileReader::Register(readers);
    Framework::ContentManager content("Content", &device, &readers);
    Graphics::SpritesheetContainer sheets;
    // One asset path is loaded as two types: the sheet with its frames here, and the texture page
    // they lie on below.
    auto particles = Graphics::Spritesheet::Create(content, "Textures/Particles");
    Framework::Texture2D& page = content.Load<Framework::Texture2D>("Textures/Particles");
    Graphics::FastSpriteBatch::SpriteSheet& queue =
        batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    // The sheet gets its draw queue before it is moved into the container, since the local pointer
    // is empty afterwards.
    particles->SetSpriteSheet(&queue);
    sheets.AddSpritesheet("Particles", std::move(particles));

    ContentWorld world(&queue, sheets);
    ParticleSystemSet set(world);
    // The particle is added at x = 16 and its start is then moved to x = -32, so it counts as
    // having flown 48 pixels.
    set.FlamePilots().AddParticle(Vector2(16, 16), Vector2(0.5f, 0), 0.0f, nullptr, 1.0f);
    // A pilot shows as a streak once it has flown past its start distance of 32 pixels.
    set.FlamePilots().StartPositions()[0] = Vector2(16 - 48, 16);
    set.Flames().AddParticle(Vector2(48, 16), Vector2(0, -0.5f), 0.0f, nullptr, 1.0f);
    set.Casings().AddParticle(Vector2(32, 28), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    world.duties.Reset();
    set.Update();

    constexpr int width = 64, height = 32;
    Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Color::Black(), 1.0f, 0);
    // Blend and sampler state are set to known values here, so that the checks after the passes
    // have something definite to compare with.
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 1.0f, 0.0, {});
    batches.SetViewport({0, 0, width, height});
    world.clock.scaledDeltaTimeTicks = 1'000'000; // a tenth of a second: pilots glow by then
    BatchManagerParticleBatches passes(batches, device);
    batches.Layers().BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
    // The test adds no smoke of its own, yet the pass still has to leave the sampler as it found
    // it.
    set.DrawSmoke(passes);
    EXPECT_EQ(device.SamplerStates()[0], Framework::SamplerState::PointClamp());
    set.Draw(passes);
    set.DrawAdditive(passes);
    batches.Layers().EndLayer();
    // The blend state is checked once the layer has ended, after the additive pass.
    EXPECT_EQ(device.BlendState(), Framework::BlendState::AlphaBlend());
    const std::vector<Color> drawn = Read(target);
    // The target is a local object, so the device lets go of it before it is destroyed.
    device.SetRenderTarget(nullptr);

    // Gives the largest R + G + B, from 0 to 765, over all rows and the columns from x0 up to but
    // not including x1. The channels are added as int, so the sum does not wrap at 255. The target
    // was cleared to black, so an untouched area gives 0.
    auto brightestIn = [&](int x0, int x1) {
        int best = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = drawn[static_cast<std::size_t>(y * width + x)];
                best = std::max(best, c.R + c.G + c.B);
            }
        return best;
    };
    // Columns 0 to 23 surround the pilot at x = 16 and columns 40 to 55 the flame at x = 48. The
    // casing was placed at x = 32, between the two.
    EXPECT_GT(brightestIn(0, 24), 200) << "pilot\n" << Describe(drawn, width);
    EXPECT_GT(brightestIn(40, 56), 200) << "flame\n" << Describe(drawn, width);
    // The pilot's light follows it.
    ASSERT_EQ(world.shines.size(), 1u);
    EXPECT_EQ(world.shines[0].position, set.FlamePilots().Positions()[0]);
    // The casing has a frame of its spin.
    EXPECT_NE(set.Casings().Animations()[0], nullptr);
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Gameplay
