// The variant shader on a real device: one multichannel frame drawn three times, each copy
// coloured by its own column of the variants texture.
#include "../../graphics/gl/BatchGLSupport.h"
#include "ContentManager.h"
#include "Effect.h"
#include "TestSupport.h"
#include "graphics/sprites/SpriteCollection.h"
#include "gameplay/world/Model3DToSpriteConverterWorld.h"

#include <gtest/gtest.h>

using namespace Zividuz;
using Framework::Color;
using Graphics::GLTesting::DeviceGame;

namespace {

// Sprites straight to the fast sprite batch; the rest of the frame is not drawn here.
struct SpritesOnly : Graphics3D::IConverterDrawing {
    // Begin and End do nothing because the test opens and closes the fast sprite batch itself,
    // around all three copies.
    void Begin(Framework::Effect*, Framework::EffectParameter*, Framework::EffectParameter*) override {}
    void DrawText(std::string_view, Framework::Vector2, Color) override {}
    void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Color color) override
    {
        sprite.Draw(position, color);
    }
    void PutLine(int, Framework::Vector2, Framework::Vector2, Color) override {}
    void End() override {}
};

} // namespace

TEST(MultichannelVariantGL, ThreeVariantsColourOneFrameThreeWays)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    // The host is declared before the batch manager that uses it, so it is also destroyed after
    // it.
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    Framework::ContentManager content((TestSupport::SourceDir() / "Content").string(), &device);
    Framework::Effect& effect = content.Load<Framework::Effect>(Graphics3D::Model3DToSpriteConverterWorld::effectPath);
    // Stops the test here if the parameter is absent, since it is dereferenced further down.
    ASSERT_NE(effect.Parameters()["Variant"], nullptr);

    // The green channel holds the frame; red and blue hold other pages' pixels.
    Framework::Texture2D page(device, 4, 4);
    // The texels are all alike, with green at 255, the full value that selects the bottom row of
    // the variants texture.
    std::vector<Color> texels(16, Color(200, 255, 90, 255));
    page.SetData(std::span<const Color>(texels));
    Graphics::SpriteCollection frames;
    frames.AddSprite({0, 0, 4, 4}, Scene::MaterialType::MULTICHANNEL_G, Graphics::SpriteAttachment::Default(),
                     Framework::Vector2(0, 0));
    frames.SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED));

    // Three columns: the full value (the bottom row) is red, lime and blue in turn.
    Framework::Texture2D variants(device, 3, 2);
    // Texels are given row by row: the first three are the black top row, the last three the
    // coloured bottom row.
    const std::vector<Color> columns = {Color::Black(), Color::Black(), Color::Black(),
                                        Color::Red(),   Color::Lime(),  Color::Blue()};
    variants.SetData(std::span<const Color>(columns));
    effect.Parameters()["Variant"]->SetValue(variants);

    // Three copies of 4 pixels with gaps of 1 pixel take up 14 columns, so they fit into 16.
    constexpr int width = 16, height = 4;
    Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    // The target is bound before the clear, which acts on whatever target is current.
    device.SetRenderTarget(&target);
    // Transparent black marks untouched pixels; the check of the gap at the end depends on its
    // zero alpha.
    device.Clear(Framework::ClearOptions::All, Color::Transparent(), 1.0f, 0);
    // Opaque blending and point sampling keep colours unmixed, so the results can be compared
    // exactly.
    device.SetBlendState(Framework::BlendState::Opaque());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, width, height});
    batches.UpdateRenderTargetMatrix();
    batches.Layers().BeginLayer(Graphics::BatchLayer::UI_0);
    batches.BeginFastSprite(&effect, effect.Parameters()["WorldViewProjection"], effect.Parameters()["Texture"]);
    SpritesOnly drawing;
    // The last argument is the centre of column j: 1/6, 1/2 and 5/6 for three columns. A centre
    // stays clear of the borders between columns. The copies start at x = 0, 5 and 10.
    for (int j = 0; j < 3; ++j)
        Graphics3D::Model3DToSpriteConverterWorld::DrawMultichannelSprite(
            drawing, frames.GetUnchecked(0), Framework::Vector2(5.0f * j, 0.0f), (j + 0.5f) / 3.0f);
    // The sprite batch closes before the layer that contains it, and both close before the pixels
    // are read.
    batches.EndFastSprite();
    batches.Layers().EndLayer();
    const std::vector<Color> drawn = Graphics::GLTesting::Read(target);
    // The target is a local object, so the device lets go of it before it is destroyed.
    device.SetRenderTarget(nullptr);
    // Disposed by hand while the host and the device still exist.
    batches.Dispose();

    const auto at = [&](int x, int y) { return drawn[static_cast<size_t>(y * width + x)]; };
    const Color expected[3] = {Color::Red(), Color::Lime(), Color::Blue()};
    // Every pixel of each copy is compared, in red, green and blue only.
    for (int j = 0; j < 3; ++j)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_TRUE((at(5 * j + x, y).R == expected[j].R && at(5 * j + x, y).G == expected[j].G && at(5 * j + x, y).B == expected[j].B))
                    << "copy " << j << " at " << x << "," << y << "\n" << Graphics::GLTesting::Describe(drawn, width);
    // The gap between the copies stays empty.
    EXPECT_EQ(at(4, 0).A, 0);
}
