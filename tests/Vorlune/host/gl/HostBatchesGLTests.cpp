// The real host on a device makes the batch manager while loading and draws its frames through it.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SpriteFont.h"
#include "Texture2D.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Graphics::BatchLayer;
using Zividuz::Graphics::BatchManager;
using Zividuz::Graphics::Sprite;
using Zividuz::Graphics::Spritesheet;

namespace {

std::vector<Framework::Color> Read(const Framework::Texture2D& texture)
{
    std::vector<Framework::Color> pixels(static_cast<size_t>(texture.Width() * texture.Height()));
    texture.GetData(std::span<Framework::Color>(pixels));
    return pixels;
}

class HostBatchesGL : public testing::Test {
protected:
    HostBatchesGL()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        // The platform keeps using the fixture's call record and folder through this capture, so
        // both have to outlive the host.
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.services.settings = std::make_unique<Settings>(calls);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        // A constructor cannot use the ASSERT macros, which return a value-less result, so a
        // failed load is reported here but the test body still runs.
        EXPECT_TRUE(RunUntilLoaded(*host));
    }
    ~HostBatchesGL() override
    {
        // Content is released while the host still exists; only then is the host itself destroyed.
        host->UnloadContent();
        host.reset();
    }

    Framework::GraphicsDevice& Device() { return *host->Content().Device(); }

    // Members are destroyed in reverse order, so the folder and the call record declared before
    // the host are still there when it goes.
    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostBatchesGL, LoadingMakesTheBatchManagerWithTheContentsEffectsAndTheButtonsGetTheirSlot)
{
    ASSERT_FALSE(host->IsLoading());
    BatchManager* batches = host->Batches();
    ASSERT_NE(batches, nullptr);
    EXPECT_EQ(batches->Pixels().PointEffect(), &host->Content().Load<Framework::Effect>("Effects/BasicEffect"));

    const Spritesheet& buttons = host->Sprites()->GetSpritesheet("Buttons");
    ASSERT_NE(buttons.GetSpriteSheet(), nullptr);
    const auto& listed = batches->FastSprites()->SpriteSheets();
    EXPECT_NE(std::find(listed.begin(), listed.end(), buttons.GetSpriteSheet()), listed.end());
    EXPECT_EQ(buttons.GetSpriteSheet()->Texture(), &host->Content().Load<Framework::Texture2D>("Textures/Buttons"));

    // The sheets draw with the standard sprite effect of the content.
    batches->BeginFastSprite();
    // The effect is read between begin and end, while the batch is open and its effect is set.
    EXPECT_EQ(buttons.GetSpriteSheet()->CurrentEffect(),
              &host->Content().Load<Framework::Effect>("Effects/Objects/PremultipliedAlpha"));
    batches->EndFastSprite();
}

TEST_F(HostBatchesGL, FramesRunThroughTheBatchesAndABatchLeftOpenFailsTheFramesEnd)
{
    const Framework::SpriteFont& small = host->Content().Load<Framework::SpriteFont>("Fonts/Small");
    host->SetDebugFont(&small);
    for (bool debugInfo : {false, true}) {
        host->SetDebugInfo(debugInfo); // the overlay's text goes through the text batch
        EXPECT_NO_THROW(host->Draw(Frame(166'666))) << debugInfo;
    }
    // Two draws give a count of two, so the frames counted here are exactly those drawn by the
    // loop.
    EXPECT_EQ(host->CurrentFrame(), 2u);

    host->Batches()->BeginFastSprite();
    try {
        host->Draw(Frame(166'666));
        ADD_FAILURE() << "the open fast sprite batch passed the frame's end";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "SimpleSpriteBatch: please call End() before the end of the frame.");
    }
    // Closing the batch is enough to recover: the next frame then ends normally, although the
    // failed one threw midway.
    host->Batches()->EndFastSprite();
    EXPECT_NO_THROW(host->Draw(Frame(166'666)));
}

// A frame of the start-up Buttons, drawn through the host's batches with its pivot at the pivot
// point, covers a target of its size with exactly its pixels of the page.
TEST_F(HostBatchesGL, TheButtonsDrawThroughTheHostsBatches)
{
    BatchManager& batches = *host->Batches();
    const Sprite& sprite = (*host->Sprites())["key_released"].GetUnchecked(0);
    const int w = static_cast<int>(sprite.Width());
    const int h = static_cast<int>(sprite.Height());
    Framework::GraphicsDevice& device = Device();
    // The target has the sprite's own size, so any offset or scaling would show as a difference in
    // some pixel.
    Framework::RenderTarget2D target(device, w, h, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Framework::Color::Transparent(), 1.0f, 0);
    // Opaque blending and point sampling keep texel values unmixed, which the exact comparison at
    // the end relies on.
    device.SetBlendState(Framework::BlendState::Opaque());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, w, h});
    batches.BeginLayer(static_cast<int>(BatchLayer::UI_0));
    batches.BeginFastSprite();
    // A sprite is placed by its pivot. With a 16 by 16 frame and a pivot at one half, drawing at
    // (8, 8) puts its top left corner at (0, 0).
    sprite.Draw({sprite.FractionPivot().X * sprite.Width(), sprite.FractionPivot().Y * sprite.Height()},
                Framework::Color::White());
    batches.EndFastSprite();
    batches.EndLayer();
    batches.ValidateFrameEnd();

    const std::vector<Framework::Color> frame = sprite.GetData();
    ASSERT_EQ(frame.size(), static_cast<size_t>(w * h));
    // A fully transparent frame would equal the cleared target even if nothing had been drawn, so
    // at least one visible pixel is required.
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](Framework::Color c) { return c.A != 0; }));
    EXPECT_EQ(Read(target), frame);
    // The target is a local object, so the device has to let go of it before the scope ends.
    device.SetRenderTarget(nullptr);
}
