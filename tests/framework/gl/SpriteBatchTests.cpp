/*
 * Draws small textures and text through a SpriteBatch into an off-screen target, then checks the
 * device's draw counters or the pixels read back. The fixture owns the game, target and batch, and
 * its constructor binds and clears the target, so a test starts from transparent pixels and depth
 * 1. Counting tests wrap their drawing in DrawsDuring; picture tests end the batch first, then
 * compare Pixels() with colours worked out beforehand or, for text, taken from the font's page.
 */
#include "ContentManager.h"
#include "GLTestGame.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"
#include "SpriteFont.h"
#include "Texture2D.h"

#include <cmath>
#include <numbers>

using namespace Framework;
using GLTest::Near;

namespace {

// Effect drawing the sprite's texture alpha in yellow, through the batch's matrix.
constexpr const char* YellowSource = R"(
#common
uniform mat4 MatrixTransform;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    float a = texture(Texture, uv).a;
    outColor = vec4(a, a, 0.0, a);
}
)";

class SpriteBatchTest : public ::testing::Test {
protected:
    SpriteBatchTest()
    {
        device.SetRenderTarget(&target);
        device.Clear(ClearOptions::All, Color::Transparent(), 1.0f, 0);
    }

    // Pixels go row by row from the top left, so a 2 × 2 texture takes (0,0), (1,0), (0,1), (1,1);
    // the list must hold w * h colours.
    std::unique_ptr<Texture2D> MakeTexture(int w, int h, std::initializer_list<Color> pixels)
    {
        auto t = std::make_unique<Texture2D>(device, w, h);
        const std::vector<Color> data(pixels);
        t->SetData(std::span<const Color>(data));
        return t;
    }
    std::unique_ptr<Texture2D> Solid(Color c) { return MakeTexture(1, 1, {c}); }

    // Reads the whole target back, row by row. A batch still open may not have drawn its sprites
    // yet, so call this after End.
    std::vector<Color> Pixels()
    {
        // The target is unbound while its pixels are read, then bound again so that later drawing
        // in the same test still lands in it.
        device.SetRenderTarget(nullptr);
        std::vector<Color> pixels(static_cast<std::size_t>(target.Width() * target.Height()));
        target.GetData(std::span<Color>(pixels));
        device.SetRenderTarget(&target);
        return pixels;
    }
    Color At(const std::vector<Color>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y * target.Width() + x)]; }

    // DrawCount is a running total, so the difference across the callback gives its own draw
    // calls, whatever was drawn earlier.
    std::int64_t DrawsDuring(const std::function<void()>& draw)
    {
        const std::int64_t before = device.Metrics().DrawCount;
        draw();
        return device.Metrics().DrawCount - before;
    }

    // Members are built in this order and destroyed in reverse: the game must exist before its
    // device is taken, and the target and batch are built from that device.
    GLTest::TestGame game{16, 16};
    GraphicsDevice& device = game.GraphicsDevice();
    // The depth format gives the target the depth buffer that the layer depth test relies on.
    RenderTarget2D target{device, 32, 16, false, SurfaceFormat::Color, DepthFormat::Depth24};
    SpriteBatch batch{device};
};

} // namespace

TEST_F(SpriteBatchTest, SpritesOfOneTextureAreOneDrawCall)
{
    auto red = Solid(Color::Red());
    const std::int64_t before = device.Metrics().PrimitiveCount;
    EXPECT_EQ(DrawsDuring([&] {
                  batch.Begin();
                  for (int i = 0; i < 10; ++i)
                      batch.Draw(*red, Vector2(float(i), 0.0f), Color::White());
                  batch.End();
              }),
              1);
    // Ten quads of two triangles each make 20 primitives, which shows that the single draw call
    // carried all the sprites.
    EXPECT_EQ(device.Metrics().PrimitiveCount - before, 20);
}

// Sprites are batched only while the texture stays the same, and their order is kept: a a b b a is
// three runs, so three draw calls, not two. An empty batch must draw nothing.
TEST_F(SpriteBatchTest, AlternatingTexturesDrawOncePerRun)
{
    auto a = Solid(Color::Red());
    auto b = Solid(Color::Blue());
    struct Case { std::vector<const Texture2D*> order; int draws; };
    const Case cases[] = {
        {{a.get(), a.get(), b.get(), b.get(), a.get()}, 3},
        {{a.get(), b.get(), a.get(), b.get()}, 4},
        {{b.get()}, 1},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawsDuring([&] {
                      batch.Begin();
                      for (const Texture2D* t : c.order)
                          batch.Draw(*t, Vector2(), Color::White());
                      batch.End();
                  }),
                  c.draws)
            << c.order.size();
}

TEST_F(SpriteBatchTest, LayerDepthDecidesOverlapWhateverTheOrder)
{
    auto white = Solid(Color::White());
    for (bool nearFirst : {true, false}) {
        // Clearing each round keeps the first round's red pixel and stored depth from deciding the
        // second.
        device.Clear(ClearOptions::All, Color::Transparent(), 1.0f, 0);
        batch.Begin(SpriteSortMode::Deferred, &BlendState::Opaque(), &SamplerState::PointClamp(),
                    &DepthStencilState::Default());
        const Rectangle all(0, 0, 16, 16);
        auto drawNear = [&] { batch.Draw(*white, all, std::nullopt, Color::Red(), 0, Vector2(), SpriteEffects::None, 0.2f); };
        auto drawFar = [&] { batch.Draw(*white, all, std::nullopt, Color::Blue(), 0, Vector2(), SpriteEffects::None, 0.8f); };
        // With near first, blue at 0.8 has to fail against the stored 0.2; with far first, red at
        // 0.2 has to replace 0.8. Red must remain both times.
        if (nearFirst) {
            drawNear();
            drawFar();
        } else {
            drawFar();
            drawNear();
        }
        batch.End();
        EXPECT_TRUE(Near(At(Pixels(), 8, 8), Color::Red())) << "near drawn first: " << nearFirst;
    }
    // Without a depth test the later sprite wins: it is the depth buffer that decided above.
    batch.Begin(SpriteSortMode::Deferred, &BlendState::Opaque());
    batch.Draw(*white, Rectangle(0, 0, 16, 16), std::nullopt, Color::Red(), 0, Vector2(), SpriteEffects::None, 0.2f);
    batch.Draw(*white, Rectangle(0, 0, 16, 16), std::nullopt, Color::Blue(), 0, Vector2(), SpriteEffects::None, 0.8f);
    batch.End();
    EXPECT_TRUE(Near(At(Pixels(), 8, 8), Color::Blue()));
}

TEST_F(SpriteBatchTest, ImmediateDrawsAtOnceThroughTheEffect)
{
    Effect yellow(device, YellowSource, "Yellow");
    auto white = Solid(Color::White());
    batch.Begin(SpriteSortMode::Immediate, &BlendState::Opaque(), &SamplerState::PointClamp(), nullptr, nullptr,
                &yellow);
    // In Immediate mode the draw call happens inside Draw itself, so End has nothing left to send.
    EXPECT_EQ(DrawsDuring([&] { batch.Draw(*white, Rectangle(2, 3, 4, 5), Color::White()); }), 1);
    EXPECT_EQ(DrawsDuring([&] { batch.End(); }), 0);
    const auto pixels = Pixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rectangle(2, 3, 4, 5) covers columns 2 to 5 and rows 3 to 7, its right and bottom
            // edges excluded. White has alpha 1, which the effect turns into full red and green.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_TRUE(Near(At(pixels, x, y), inside ? Color(255, 255, 0, 255) : Color::Transparent()))
                << x << "," << y;
        }
}

TEST_F(SpriteBatchTest, SourceRectanglesFlipsRotationAndTransformPlaceTexels)
{
    // 2 × 2 texture: red green / blue white.
    const Color r = Color::Red(), g = Color(0, 255, 0, 255), b = Color::Blue(), w = Color::White();
    auto quad = MakeTexture(2, 2, {r, g, b, w});
    batch.Begin(SpriteSortMode::Deferred, &BlendState::Opaque(), &SamplerState::PointClamp());
    batch.Draw(*quad, Vector2(0, 0), Color::White());                                            // (0,0) as is
    // A flip swaps texels inside the same area: the sprite still starts at x = 4, but green now
    // comes before red.
    batch.Draw(*quad, Vector2(4, 0), std::nullopt, Color::White(), 0, Vector2(), 1.0f, SpriteEffects::FlipHorizontally, 0);
    batch.Draw(*quad, Vector2(8, 0), std::nullopt, Color::White(), 0, Vector2(), 1.0f, SpriteEffects::FlipVertically, 0);
    // The source rectangle picks only the white texel, which fills columns 0 to 2 and rows 4 to 6;
    // (3, 6) lies just outside and must stay transparent.
    batch.Draw(*quad, Rectangle(0, 4, 3, 3), Rectangle(1, 1, 1, 1), Color::White());                // white, stretched
    // A quarter turn clockwise (y down) about the origin (0, 0) at (14, 4): x runs down, y runs left.
    batch.Draw(*quad, Vector2(14, 4), std::nullopt, Color::White(), std::numbers::pi_v<float> / 2, Vector2(), 1.0f,
               SpriteEffects::None, 0);
    batch.End();
    // The transform moves everything by (0, 10).
    batch.Begin(SpriteSortMode::Deferred, &BlendState::Opaque(), &SamplerState::PointClamp(), nullptr, nullptr, nullptr,
                Matrix::CreateTranslation(0, 10, 0));
    // Same position as the first sprite, but drawn at rows 10 and 11, clear of everything in the
    // first batch, so one read-back checks both.
    batch.Draw(*quad, Vector2(0, 0), Color::White());
    batch.End();

    const auto p = Pixels();
    struct Case { int x, y; Color expected; };
    // For the rotated sprite, follow texel centres: red at (0.5, 0.5) turns to (-0.5, 0.5), which
    // from (14, 4) is (13.5, 4.5), pixel (13, 4). Green at (1.5, 0.5) lands in pixel (13, 5).
    const Case cases[] = {
        {0, 0, r}, {1, 0, g}, {0, 1, b}, {1, 1, w},     // as is
        {4, 0, g}, {5, 0, r}, {4, 1, w}, {5, 1, b},     // mirrored left-right
        {8, 0, b}, {9, 0, w}, {8, 1, r}, {9, 1, g},     // mirrored top-bottom
        {0, 4, w}, {2, 6, w}, {3, 6, Color::Transparent()},
        {13, 4, r}, {13, 5, g}, {12, 4, b}, {12, 5, w}, // rotated
        {0, 10, r}, {1, 11, w},                         // transformed
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(p, c.x, c.y), c.expected)) << c.x << "," << c.y;
}

TEST_F(SpriteBatchTest, BeginEndAndDrawOutOfOrderAreRefused)
{
    auto white = Solid(Color::White());
    EXPECT_THROW(batch.End(), std::logic_error);
    EXPECT_THROW(batch.Draw(*white, Vector2(), Color::White()), std::logic_error);
    batch.Begin();
    EXPECT_THROW(batch.Begin(), std::logic_error);
    // This End must succeed: the refused second Begin leaves the first batch open.
    batch.End();
}

TEST_F(SpriteBatchTest, DrawStringPutsGlyphPixelsWhereMeasureStringSays)
{
    ContentManager content("Content", &device);
    const SpriteFont& font = content.Load<SpriteFont>("Fonts/DefaultFont");
    ASSERT_NE(font.Texture(), nullptr);
    const Vector2 size = font.MeasureString("Hi");
    const Vector2 at(3, 1);
    // The text must fit the 32 × 16 target, or clipped glyphs could not match the expected
    // picture.
    ASSERT_LE(at.X + size.X, 32.0f);
    ASSERT_LE(at.Y + size.Y, 16.0f);

    // White tint and point sampling over transparent pixels should reproduce the page's pixels
    // unchanged, so the two can be compared directly.
    batch.Begin(SpriteSortMode::Deferred, nullptr, &SamplerState::PointClamp());
    batch.DrawString(font, "Hi", at, Color::White());
    batch.End();
    const auto drawn = Pixels();

    // Expected: each glyph's page pixels copied to pen + bearing + cropping.
    std::vector<Color> page(static_cast<std::size_t>(font.Texture()->Width() * font.Texture()->Height()));
    font.Texture()->GetData(std::span<Color>(page));
    std::vector<Color> expected(drawn.size(), Color::Transparent());
    float pen = at.X;
    for (char32_t c : {U'H', U'i'}) {
        const Glyph& g = *font.FindGlyph(c);
        // Spacing is added before each glyph, the first one included; width and right bearing
        // follow once the glyph is placed.
        pen += g.LeftSideBearing + font.Spacing();
        // The casts drop any fraction of the pen position, so glyphs are expected on whole pixels.
        const int x0 = static_cast<int>(pen) + g.Cropping.X, y0 = static_cast<int>(at.Y) + g.Cropping.Y;
        for (int y = 0; y < g.BoundsInTexture.Height; ++y)
            for (int x = 0; x < g.BoundsInTexture.Width; ++x)
                expected[static_cast<std::size_t>((y0 + y) * 32 + x0 + x)] =
                    page[static_cast<std::size_t>((g.BoundsInTexture.Y + y) * font.Texture()->Width() + g.BoundsInTexture.X + x)];
        pen += g.Width + g.RightSideBearing;
    }
    int painted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const Color d = At(drawn, x, y);
            EXPECT_TRUE(Near(d, expected[static_cast<std::size_t>(y * 32 + x)])) << x << "," << y;
            // Each painted pixel must also lie in the measured box, from (3, 1) up to but not
            // including (3, 1) + size.
            if (d.A != 0) {
                ++painted;
                EXPECT_GE(x, at.X);
                EXPECT_LT(x, at.X + size.X);
                EXPECT_GE(y, at.Y);
                EXPECT_LT(y, at.Y + size.Y);
            }
        }
    // Guards against a blank result, since an empty page and an empty drawing would match
    // everywhere.
    EXPECT_GT(painted, 10);
}
