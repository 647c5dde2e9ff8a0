#include "../../graphics/gl/BatchGLSupport.h"
#include "ContentManager.h"
#include "graphics/Spritesheet.h"
#include "graphics/SpritesheetFileReader.h"
#include <gtest/gtest.h>
#include <algorithm>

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
    SpritesheetFileReader::Register(readers);
    Framework::ContentManager content("Content", &device, &readers);
    auto spritesheet = Spritesheet::Create(content, "Textures/Buttons");
    Framework::Texture2D& page = content.Load<Framework::Texture2D>("Textures/Buttons");
    spritesheet->SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(page, BatchSpriteUse::DISPLAYED));
    ASSERT_GT(spritesheet->Count(), 0);

    int framesSeen = 0;
    for (const auto& [name, collection] : spritesheet->Sprites()) {
        const Sprite& sprite = collection->GetUnchecked(0);
        SCOPED_TRACE(name);
        const int w = static_cast<int>(sprite.Width());
        const int h = static_cast<int>(sprite.Height());
        Framework::RenderTarget2D target(device, w, h, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth24);
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Framework::Color::Transparent(), 1.0f, 0);
        device.SetBlendState(Framework::BlendState::Opaque());
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        batches.CleanUp();
        batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
        batches.SetViewport({0, 0, w, h});
        batches.Layers().BeginLayer(BatchLayer::UI_0);
        batches.BeginFastSprite();
        sprite.Draw({sprite.FractionPivot().X * sprite.Width(), sprite.FractionPivot().Y * sprite.Height()},
                    Framework::Color::White());
        batches.EndFastSprite();
        batches.Layers().EndLayer();

        const std::vector<Framework::Color> frame = sprite.GetData();
        ASSERT_EQ(frame.size(), static_cast<size_t>(w * h));
        EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](Framework::Color c) { return c.A != 0; }));
        EXPECT_EQ(Read(target), frame);
        device.SetRenderTarget(nullptr);
        ++framesSeen;
    }
    EXPECT_EQ(framesSeen, spritesheet->Count());
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Graphics
