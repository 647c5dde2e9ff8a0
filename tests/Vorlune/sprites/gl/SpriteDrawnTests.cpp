/*
 * Draws sprites through the fast sprite batch into small render targets and reads the pixels back.
 * The first test compares the result with the sprite's own data, the second with colours worked
 * out by hand for a PNG page. In both, the target, blend state and sampler are set before the
 * batch calls, which run from CleanUp through the layer and batch begin and end pairs; the pixels
 * are read only after both pairs are closed.
 */
#include "../../graphics/gl/BatchGLSupport.h"
#include "ContentManager.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetFileReader.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <algorithm>
#include <fstream>

namespace Zividuz::Graphics {
namespace {

using namespace GLTesting;

// Every frame of the button sheet, drawn through the fast sprite batch with its pivot at the
// pivot point, covers a target of its size with exactly its pixels of the page.
TEST(SpriteDrawnGL, TheButtonSheetsFramesDrawTheirOwnPixels)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    BatchManager batches{host};
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    // The sheet reader is added to a copy of the default readers, since the same manager must also
    // load the page as a texture.
    SpritesheetFileReader::Register(readers);
    Framework::ContentManager content("Content", &device, &readers);
    auto spritesheet = Spritesheet::Create(content, "Textures/Buttons");
    Framework::Texture2D& page = content.Load<Framework::Texture2D>("Textures/Buttons");
    // Draw and GetData are called below without a batch or page, so the sheet has to be tied to
    // its page first.
    spritesheet->SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(page, BatchSpriteUse::DISPLAYED));
    // Without this check, an empty sheet would skip the loop and pass with 0 frames seen.
    ASSERT_GT(spritesheet->Count(), 0);

    int framesSeen = 0;
    for (const auto& [name, collection] : spritesheet->Sprites()) {
        // Only the first sprite of each collection is drawn, so framesSeen counts collections and
        // can be compared with Count().
        const Sprite& sprite = collection->GetUnchecked(0);
        SCOPED_TRACE(name);
        const int w = static_cast<int>(sprite.Width());
        const int h = static_cast<int>(sprite.Height());
        Framework::RenderTarget2D target(device, w, h, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth24);
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Framework::Color::Transparent(), 1.0f, 0);
        // Opaque blending writes colour and alpha unchanged, and point sampling takes single
        // texels without mixing in neighbours. The exact comparison below depends on both.
        device.SetBlendState(Framework::BlendState::Opaque());
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        batches.CleanUp();
        batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
        batches.SetViewport({0, 0, w, h});
        batches.Layers().BeginLayer(BatchLayer::UI_0);
        batches.BeginFastSprite();
        // A sprite is placed by its pivot. One of 20 × 10 with the pivot (0.5, 1) is drawn at (10,
        // 10), which puts its top left corner at (0, 0).
        sprite.Draw({sprite.FractionPivot().X * sprite.Width(), sprite.FractionPivot().Y * sprite.Height()},
                    Framework::Color::White());
        batches.EndFastSprite();
        batches.Layers().EndLayer();

        const std::vector<Framework::Color> frame = sprite.GetData();
        ASSERT_EQ(frame.size(), static_cast<size_t>(w * h));
        // A fully transparent frame would equal the cleared target even if nothing had been drawn,
        // so at least one visible pixel is required.
        EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](Framework::Color c) { return c.A != 0; }));
        EXPECT_EQ(Read(target), frame);
        // The target is destroyed at the end of this pass, so the device must let go of it first.
        device.SetRenderTarget(nullptr);
        ++framesSeen;
    }
    EXPECT_EQ(framesSeen, spritesheet->Count());
    batches.Dispose();
}

// PNG stores straight alpha: a page from the content reader is premultiplied, so half-covered
// red darkens over black and a transparent white texel leaves nothing behind.
TEST(SpriteDrawnGL, APngPageDrawsPremultipliedOverBlack)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    BatchManager batches{host};
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Textures");
    const unsigned char texels[] = {255, 0, 0, 128, 255, 255, 255, 0};
    // Two texels of four bytes make a row of 8 bytes. The writer returns 0 on failure.
    ASSERT_NE(stbi_write_png((dir.Path() / "Textures" / "Page.png").string().c_str(), 2, 1, 4, texels, 8), 0);
    Framework::ContentManager content(dir.Path().string(), &device);
    Framework::Texture2D& page = content.Load<Framework::Texture2D>("Textures/Page");
    // Premultiplying gives 255 × 128 / 255 = 128 for the red, and 0 throughout for the texel with
    // alpha 0. Checking the page before drawing separates a loading fault from a drawing one.
    EXPECT_EQ(Read(page), (std::vector<Framework::Color>{{128, 0, 0, 128}, {0, 0, 0, 0}}));
    FastSpriteBatch::SpriteSheet& sheet = batches.FastSprites()->GetSpriteSheet(page, BatchSpriteUse::DISPLAYED);

    Framework::RenderTarget2D target(device, 2, 1, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Framework::Color::Black(), 1.0f, 0);
    // The colours already carry their alpha, so the source is added as it is: 128 + 0 from the
    // black behind. Multiplying by alpha again would leave a red of about 64.
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, 2, 1});
    batches.Layers().BeginLayer(BatchLayer::UI_0);
    batches.BeginFastSprite();
    FastSpriteBatch::DrawSprite(sheet, Engine::FloatRect(0, 0, 2, 1), {0, 0}, Framework::Color::White());
    batches.EndFastSprite();
    batches.Layers().EndLayer();
    const std::vector<Framework::Color> drawn = Read(target);
    ASSERT_EQ(drawn.size(), 2u);
    // Only red, green and blue are compared; the target's alpha is left out.
    EXPECT_EQ(Framework::Color(drawn[0].R, drawn[0].G, drawn[0].B), Framework::Color(128, 0, 0));
    EXPECT_EQ(Framework::Color(drawn[1].R, drawn[1].G, drawn[1].B), Framework::Color(0, 0, 0));
    device.SetRenderTarget(nullptr);
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Graphics
