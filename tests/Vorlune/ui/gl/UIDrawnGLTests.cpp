// A styled screen holding a labelled button, drawn through the real batch manager the way the
// interface manager draws its queue.
#include "../UITestSupport.h"
#include "../../graphics/gl/BatchGLSupport.h"

#include "ContentManager.h"
#include "SpriteFont.h"
#include "graphics/BatchLayer.h"

#include <gtest/gtest.h>

using namespace UITesting;
using namespace Zividuz::Graphics::GLTesting;
using Framework::Color;
using Framework::Rectangle;
using Zividuz::Graphics::BatchManager;
using Zividuz::Graphics::BatchSpriteUse;
using Zividuz::Graphics::FastSpriteBatch;

namespace {

constexpr Color black(0, 0, 0), blue(0, 0, 255), red(255, 0, 0), white(255, 255, 255);

// Fills the box with one colour through the fast sprite batch and writes the text in white.
class SolidStyle : public StyleDescription {
public:
    // The page is held by reference and has to outlive the style.
    SolidStyle(FastSpriteBatch::SpriteSheet& page, Color fill) : page(page), fill(fill) {}
    void Draw(const Rectangle& box, const Rectangle&, BatchManager&) override
    {
        // Takes the single pixel of the page and scales it by the box's width and height, so the
        // whole box gets the fill colour.
        FastSpriteBatch::DrawSprite(page, {0, 0, 1, 1}, {static_cast<float>(box.X), static_cast<float>(box.Y)}, fill,
                                    {static_cast<float>(box.Width), static_cast<float>(box.Height)});
    }
    void DrawText(std::string_view text, const Rectangle& textBox, BatchManager& batches) override
    {
        // Reads the font through the style's pointer, so spriteFont must be set before a caption
        // is drawn with this style. The text starts at the text box's top left corner.
        batches.DrawText(*spriteFont, text, {static_cast<float>(textBox.X), static_cast<float>(textBox.Y)}, white);
    }
    // The base class needs this overload too; the button's caption here arrives through the
    // string_view one.
    void DrawText(const GarbageFreeString&, const Rectangle&, BatchManager&) override {}
    FastSpriteBatch::SpriteSheet& page;
    Color fill;
};

} // namespace

TEST(UIDrawnGL, TheContainersBoxLiesUnderTheButtonAndTheCaptionFillsItsTextBox)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost batchHost{device};
    // Set before the batch manager is built from this host, so that its constructor finds the flag
    // in place.
    batchHost.frameworkSpriteBatches = true;
    BatchManager batches{batchHost};
    Framework::ContentManager content("Content", &device);
    // The content manager owns the font, and the styles below only point to it, so it must live
    // until the drawing is done.
    const Framework::SpriteFont& font = content.Load<Framework::SpriteFont>("Fonts/Small");
    auto white1x1 = SolidTexture(device, white);
    FastSpriteBatch::SpriteSheet& page = batches.FastSprites()->GetSpriteSheet(*white1x1, BatchSpriteUse::DISPLAYED);

    constexpr int width = 96, height = 48;
    TestHost host;
    host.pixelWidth = width;
    host.pixelHeight = height;
    Stylesheet sheet(host);
    auto& screen = sheet.AddStyle("panel", std::make_unique<SolidStyle>(page, blue));
    screen.rect = StyleRect::CreateFullClient(4, 4, 4, 4, StyleUnit::PIXELS);
    screen.clientRect = StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS);
    // The button looks up all four names, and a missing one would give a transparent default. With
    // the same look under each name, the pixels do not depend on the button's state.
    for (const char* name : {"button", "button_selected", "button_active", "button_disabled"}) {
        auto& style = sheet.AddStyle(name, std::make_unique<SolidStyle>(page, red));
        style.rect = StyleRect::CreateCenter(64, 20);
        style.clientRect = StyleRect::CreateFullClient(2, 2, 2, 2, StyleUnit::PIXELS);
        style.textRect = StyleRect::CreateCenter();
        // Set directly instead of through ReloadLocale, as the host has no language here.
        style.spriteFont = &font;
    }
    Panel panel(host);
    // The panel owns the button, and the reference stays usable while the panel lives. A literal
    // caption needs no token table or language.
    TestButton& button = panel.AddChild(std::make_unique<TestButton>(host, LocToken::CreateLiteral("OK")));
    // The styles hold the placement rules, so the sheet must be passed down before the layout is
    // computed.
    panel.SetStylesheet(sheet);
    panel.UpdateLayout();
    ASSERT_EQ(panel.AbsoluteRect(), Rectangle(4, 4, 88, 40));
    // The panel's client area is 88 × 40 and starts at (4, 4): 4 + (88 − 64) / 2 = 16 and 4 + (40
    // − 20) / 2 = 14.
    ASSERT_EQ(button.AbsoluteRect(), Rectangle(16, 14, 64, 20));
    const Rectangle text = button.AbsoluteTextRect();
    const Framework::Vector2 measured = font.MeasureString("OK");
    EXPECT_EQ(text.Width, static_cast<int>(measured.X));
    EXPECT_EQ(text.Height, static_cast<int>(measured.Y));
    // An intersection equal to the text box means the caption lies wholly inside the button's
    // client area, so the limits checked at the end are not shaped by an overflow.
    ASSERT_TRUE(Rectangle::Intersect(text, button.AbsoluteClientRect()) == text);

    Framework::RenderTarget2D target(device, width, height, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, black, 1.0f, 0);
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    // This only fills the host's queue. The container enters before its child, and that order
    // later puts the button on top of the panel.
    panel.Draw();
    ASSERT_EQ(host.queue, (std::vector<UIControl*>{&panel, &button}));
    batches.SetViewport({0, 0, width, height});
    batches.BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::UI_0));
    batches.UpdateRenderTargetMatrix();
    batches.BeginFastSpritePixel();
    batches.BeginText();
    // The actual drawing, in queue order, with both passes open because each control may write
    // text after its box.
    for (UIControl* control : host.queue)
        control->OnDraw(batches);
    batches.EndText();
    batches.EndFastSpritePixel();
    batches.EndLayer();
    batches.ValidateFrameEnd();
    const std::vector<Color> pixels = Read(target);
    device.SetRenderTarget(nullptr);
    // Disposed by hand while the device, the font and the white texture are still alive; the
    // texture was declared after the batch manager and would otherwise be destroyed before it.
    batches.Dispose();

    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; };
    EXPECT_EQ(at(0, 0), black);
    EXPECT_EQ(at(4, 4), blue);
    // The panel covers x 4 to 91 and y 4 to 43, so this is its last pixel and the next check is
    // the first one outside it.
    EXPECT_EQ(at(91, 43), blue);
    EXPECT_EQ(at(92, 44), black);
    EXPECT_EQ(at(16, 14), red); // the button over the screen's box
    // The button ends at 16 + 64 − 1 = 79 and 14 + 20 − 1 = 33.
    EXPECT_EQ(at(79, 33), red);
    EXPECT_EQ(at(15, 14), blue);
    // The caption's pixels: white over the button, within the text box (a glyph may overhang
    // its advance by one pixel on the right).
    int captionPixels = 0;
    // Each limit starts beyond the opposite edge, so the first caption pixel found replaces all
    // four.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = at(x, y);
            // Everything that is not one of the three flat colours counts as caption, including
            // glyph edges blended with the red.
            if (c == blue || c == red || c == black)
                continue;
            ++captionPixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    const std::string picture = Describe(pixels, width);
    EXPECT_GT(captionPixels, 10) << picture;
    EXPECT_EQ(left, text.X) << picture;
    EXPECT_LE(right, text.Right()) << picture;
    // The last column inside the box is Right() − 1, so the glyphs may stop at most one column
    // short of it or, by the check above, reach one column past it.
    EXPECT_GT(right, text.Right() - 3) << picture;
    EXPECT_GE(top, text.Y) << picture;
    EXPECT_LT(bottom, text.Bottom()) << picture;
}
