// The glass walls' translucent pass on a real device: it draws with alpha blending and gives
// the caller back the blend state it found.
#include "../../graphics/gl/BatchGLSupport.h"

#include "gameplay/objects/mechanisms/GlassWall.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Zividuz::Graphics::GLTesting;

TEST(GlassWallPassGL, TheTranslucentPassRestoresTheBlendStateItFound)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    Zividuz::Graphics::BatchManager batches{host};
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 1.0f, 0.0, {});
    batches.SetViewport({0, 0, 64, 32});
    Zividuz::Gameplay::Objects::GlassWallSystem system;
    for (const Framework::BlendState& kept : {Framework::BlendState::Additive(), Framework::BlendState::Opaque()}) {
        device.SetBlendState(kept);
        batches.Layers().BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
        system.DrawTranslucent(batches);
        batches.Layers().EndLayer();
        EXPECT_EQ(device.BlendState(), kept);
    }
}

} // namespace
