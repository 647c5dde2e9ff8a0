// The box style alone, drawn through the real batch manager: its tinted panels and the
// corner-coloured frame, see-through over the panels.
#include "../../graphics/gl/BatchGLSupport.h"

#include "engine/ui/style/BoxStyle.h"
#include "graphics/BatchLayer.h"
#include "graphics/sprites/Sprite.h"

#include <gtest/gtest.h>

using namespace Zividuz::Graphics::GLTesting;
using Framework::Color;
using Framework::Rectangle;
using Zividuz::Engine::UI::BoxStyle;
using Zividuz::Graphics::BatchManager;
using Zividuz::Graphics::BatchSpriteUse;

namespace {

constexpr int width = 48, height = 32;
// Right and bottom edges are exclusive: the box covers x 4 to 43 and y 4 to 27, the client area x
// 12 to 35 and y 10 to 21. The gap between them keeps the frame clear of the client panel.
const Rectangle box(4, 4, 40, 24), client(12, 10, 24, 12);

// The order of the members matters: the device comes from the game, the batch host needs the
// device, and the batch manager needs the host.
struct BoxScene {
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost batchHost{device};
    // The comma expression sets the flag before the host is passed on, so the batch manager's
    // constructor already sees it.
    BatchManager batches{(batchHost.frameworkSpriteBatches = true, batchHost)};
    std::unique_ptr<Framework::Texture2D> white = SolidTexture(device, Color::White());
    Zividuz::Graphics::Sprite panel;

    BoxScene()
    {
        panel.Setup({0, 0}, Zividuz::Graphics::SpriteAttachment::Default(), {0, 0, 1, 1},
                    Zividuz::Scene::MaterialType::CONCRETE);
        // The panel's picture is a single white pixel, so tinting it gives exactly the style's
        // colour and the tests can compare whole values.
        panel.SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(*white, BatchSpriteUse::DISPLAYED));
    }
    // The destructor's body runs before any member is destroyed, so the batches are released while
    // the device and the white texture still exist.
    ~BoxScene() { batches.Dispose(); }

    // The style drawn as the interface manager draws its queue, over black.
    std::vector<Color> Draw(BoxStyle& style)
    {
        // A new target for each call keeps the pixels of one style out of the next picture.
        Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth24);
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Color::Black(), 1.0f, 0);
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        device.SetBlendState(Framework::BlendState::AlphaBlend()); // as the host draws its interface
        batches.CleanUp();
        batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
        batches.SetViewport({0, 0, width, height});
        batches.BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::UI_0));
        batches.UpdateRenderTargetMatrix();
        // The sprite and text passes are both open while the style draws, so it may use either;
        // they are closed in reverse order before the layer ends.
        batches.BeginFastSpritePixel();
        batches.BeginText();
        style.Draw(box, client, batches);
        batches.EndText();
        batches.EndFastSpritePixel();
        batches.EndLayer();
        batches.ValidateFrameEnd();
        std::vector<Color> pixels = Read(target);
        // The device must let go of the target before this function returns, because the target is
        // a local object.
        device.SetRenderTarget(nullptr);
        return pixels;
    }
};

bool Near(Color a, Color b)
{
    // Allows a difference of two steps per channel for rounding in the blending; alpha is not
    // compared.
    const auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(a.R, b.R) && close(a.G, b.G) && close(a.B, b.B);
}

} // namespace

TEST(BoxStyleGL, PanelsAreTintedAndASeeThroughFrameBlendsOverThem)
{
    BoxScene scene;
    BoxStyle style(&scene.panel);
    style.backgroundColor = Color(0, 0, 255, 255);
    style.clientColor = Color(255, 0, 0, 255);
    // Over blue (0, 0, 255), the source adds 128 green and keeps 127/255 of what lies below, so
    // the result is (0, 128, 127). All four corners share one colour, which makes the frame
    // uniform along its length.
    for (Color* corner : {&style.colorA, &style.colorB, &style.colorC, &style.colorD})
        *corner = Color(0, 128, 0, 128); // premultiplied: half green over what lies below
    const std::vector<Color> pixels = scene.Draw(style);
    // Pixels are stored row by row: (8, 8) is found at 8 × 48 + 8 = 392.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
    const std::string picture = Describe(pixels, width);

    // (3, 3) lies one pixel before the box and (44, 28) is the first one past its exclusive right
    // and bottom edges, so both must keep the cleared black.
    EXPECT_EQ(at(3, 3), Color::Black());
    EXPECT_EQ(at(44, 28), Color::Black());
    EXPECT_EQ(at(8, 8), Color(0, 0, 255));   // the box's panel
    EXPECT_EQ(at(20, 15), Color(255, 0, 0)); // the client panel over it
    // The client panel starts at x = 12, so the pixel just left of it still shows the box's blue.
    EXPECT_EQ(at(11, 15), Color(0, 0, 255));
    // The frame runs along the box's edge pixels, half green over the blue panel on every side.
    int framed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = at(x, y);
            // Neither the panels nor the background contain green, so any green marks a pixel of
            // the frame.
            if (c.G == 0)
                continue;
            ++framed;
            // Where two lines of the frame meet, the corner may be blended twice.
            const bool corner = (x == box.X || x == box.Right() - 1) && (y == box.Y || y == box.Bottom() - 1);
            // A corner blended twice would reach about 128 + 128 × 127/255 ≈ 192 green, so only a
            // lower bound holds there.
            if (corner)
                EXPECT_GE(c.G, 126) << x << "," << y;
            else
                EXPECT_TRUE(Near(c, Color(0, 128, 127))) << x << "," << y;
            EXPECT_TRUE(x == box.X || y == box.Y || x == box.Right() - 1 || y == box.Bottom() - 1) << x << "," << y;
        }
    // The four corners belong to two sides each and are counted once: 2 × (40 + 24) − 4 = 124.
    // This would also show a gap, which the loop alone cannot see.
    EXPECT_EQ(framed, 2 * (box.Width + box.Height) - 4);
    if (HasFailure())
        ADD_FAILURE() << picture;
}

TEST(BoxStyleGL, CornerColoursAloneDrawOnlyTheFrameAndTransparentOnesNothing)
{
    BoxScene scene;
    BoxStyle frameOnly(&scene.panel);
    // An opaque colour gives the same result when blended twice, so here the corners can be
    // compared exactly like the rest of the frame.
    frameOnly.colorA = frameOnly.colorB = frameOnly.colorC = frameOnly.colorD = Color(255, 255, 0, 255);
    std::vector<Color> pixels = scene.Draw(frameOnly);
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const Color c = pixels[static_cast<std::size_t>(y * width + x)]; c != Color::Black()) {
                ++lit;
                EXPECT_EQ(c, Color(255, 255, 0)) << x << "," << y;
                EXPECT_TRUE(x == box.X || y == box.Y || x == box.Right() - 1 || y == box.Bottom() - 1) << x << "," << y;
            }
    // The same 124 edge pixels; a panel drawn with a default colour would raise the count.
    EXPECT_EQ(lit, 2 * (box.Width + box.Height) - 4);

    BoxStyle none(&scene.panel);
    pixels = scene.Draw(none);
    // Stops at the first wrong pixel, so a failure does not print up to 48 × 32 = 1536 messages.
    for (const Color c : pixels)
        ASSERT_EQ(c, Color::Black());
}
