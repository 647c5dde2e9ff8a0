/*
 * Checks the batch manager on a real device, by the pixels it leaves, the draw calls the device
 * counts and the calls a recording sprite batch receives. A typical test begins a frame on a small
 * target, begins a layer and a batch, queues quads, lines or text, ends them in turn and then
 * reads the target or the metrics. Quads are queued per sheet, so drawing order differs from call
 * order and the depth buffer has to restore it. The tests cover that order, the queue limits,
 * forced flushes, effect reload, the projection, text and the camera's origin.
 */
#include "BatchGLSupport.h"
#include "../../engine/CameraTestSupport.h"
#include "SpriteFont.h"
#include "Vector3.h"
#include "engine/errors/EngineException.h"
#include "graphics/BatchConstants.h"
#include <gtest/gtest.h>

namespace Zividuz::Graphics {
namespace {

using namespace GLTesting;
using Framework::Color;
using Framework::Vector2;

constexpr Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0), white(255, 255, 255),
    black(0, 0, 0);

// The order of the members matters. The game makes the device, the host refers to the device, the
// batch manager to the host, and the sheets belong to the batch manager and refer to the pages.
// Moving one up would use something not yet built.
struct BatchManagerGL : ::testing::Test {
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    BatchManager batches{host};
    FastSpriteBatch& fast = *batches.FastSprites();
    std::unique_ptr<Framework::Texture2D> page1 = SolidTexture(device, white);
    std::unique_ptr<Framework::Texture2D> page2 = SolidTexture(device, white);
    FastSpriteBatch::SpriteSheet& sheet1 = fast.GetSpriteSheet(*page1, BatchSpriteUse::DISPLAYED);
    FastSpriteBatch::SpriteSheet& sheet2 = fast.GetSpriteSheet(*page2, BatchSpriteUse::DISPLAYED);
    const Engine::FloatRect wholePage{0, 0, 1, 1};

    // Runs before any member is destroyed, so the pages, the host and the device still exist while
    // the batch manager lets go of its resources.
    ~BatchManagerGL() override { batches.Dispose(); }

    // A depth-buffered target, cleared, with the frame set up as the engine does it.
    std::unique_ptr<Framework::RenderTarget2D> BeginFrame(int width, int height)
    {
        // The caller owns the target and sets the device's target back to null before letting it
        // go, also at the end of each turn of a loop.
        auto target = std::make_unique<Framework::RenderTarget2D>(device, width, height, false,
                                                                  Framework::SurfaceFormat::Color,
                                                                  Framework::DepthFormat::Depth24);
        device.SetRenderTarget(target.get());
        device.Clear(Framework::ClearOptions::All, black, 1.0f, 0);
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        // Reset after the clear, so that the counts a test compares come from its own drawing.
        device.ResetMetrics();
        batches.CleanUp();
        batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
        batches.SetViewport({0, 0, width, height});
        return target;
    }

    void Quad(FastSpriteBatch::SpriteSheet& sheet, float x, float y, float w, float h, Color color)
    {
        // DrawSprite is static and finds its queue through the sheet, so the sheet's batch must
        // have begun. The position is in drawing coordinates and the size is in pixels, as the
        // source is the whole 1 × 1 page.
        FastSpriteBatch::DrawSprite(sheet, wholePage, {x, y}, color, {w, h});
    }
};

// The foreground pass queues sheet 1, sheet 2, sheet 1 again; sheet 1 draws both its quads
// before sheet 2, yet the later quad must stay in front. The background pass covers the whole
// target and must only show where the foreground left nothing, whichever pass runs first.
TEST_F(BatchManagerGL, ALayeredSceneKeepsTheLayersDepthOrderWhateverTheCallOrder)
{
    for (bool backgroundFirst : {false, true}) {
        SCOPED_TRACE(backgroundFirst ? "background pass first" : "foreground pass first");
        auto target = BeginFrame(8, 2);
        auto background = [&] {
            batches.Layers().BeginLayer(BatchLayer::BACKGROUND_0);
            batches.BeginFastSprite();
            Quad(sheet2, 0, 0, 8, 2, yellow);
            batches.EndFastSprite();
            batches.Layers().EndLayer();
        };
        if (backgroundFirst)
            background();
        batches.Layers().BeginLayer(BatchLayer::FOREGROUND_0);
        batches.UpdateRenderTargetMatrix();
        batches.BeginFastSpritePixel();
        // On row 0 red covers x 0 to 3, green 2 to 5 and blue 4 to 7. Green wins at 2 and 3, blue
        // at 4 and 5. Blue is drawn together with red, before green, so the result at 4 and 5
        // depends on the depth each quad got when it was queued.
        Quad(sheet1, 0, 0, 4, 1, red);
        Quad(sheet2, 2, 0, 4, 1, green);
        Quad(sheet1, 4, 0, 4, 1, blue);
        // The line shares the pass with the sprites and is queued last, so it must cover blue at x
        // = 7.
        batches.Pixels().PutPixel(7.0f, 0.0f, white);
        batches.EndFastSpritePixel();
        batches.Layers().EndLayer();
        if (!backgroundFirst)
            background();
        batches.ValidateFrameEnd();

        const std::vector<Color> expected{red,    red,    green,  green,  blue,   blue,   blue,   white,
                                          yellow, yellow, yellow, yellow, yellow, yellow, yellow, yellow};
        const auto pixels = Read(*target);
        EXPECT_EQ(pixels, expected) << Describe(pixels, 8);
        // One draw per sheet with quads per pass, one for the lines.
        EXPECT_EQ(device.Metrics().DrawCount, 4);
        // Sheet 1's two foreground quads are 4 triangles, sheet 2's one is 2, the pixel is 1 line
        // and the background quad 2 triangles. The 4 draws are sheet 1, sheet 2 and the lines in
        // the foreground, and sheet 2 again in the background.
        EXPECT_EQ(device.Metrics().PrimitiveCount, 4 + 2 + 1 + 2);
        device.SetRenderTarget(nullptr);
    }
}

TEST_F(BatchManagerGL, DrawCallsFollowTheBatchingRules)
{
    auto page3 = SolidTexture(device, white);
    auto page4 = SolidTexture(device, white);
    auto& sheet3 = fast.GetSpriteSheet(*page3, BatchSpriteUse::DISPLAYED);
    auto& sheet4 = fast.GetSpriteSheet(*page4, BatchSpriteUse::DISPLAYED);
    FastSpriteBatch::SpriteSheet* sheets[] = {&sheet1, &sheet2, &sheet3, &sheet4};
    // A sheet's queue holds 512 quads and is drawn when one more arrives, or at the end. Exactly
    // 512 therefore costs one draw, and an empty pass costs none. Each sheet fills its own queue,
    // so in the last case 5 draws per sheet make 20 over 4 sheets.
    const struct {
        int quads, sheetCount;
        int64_t draws;
    } cases[] = {
        {0, 1, 0},      {512, 1, 1},  {513, 1, 2}, // the 513th draws the first 512
        {1100, 2, 4},                              // interleaved: 550 each = 512 + 38, never a draw per switch
        {10000, 4, 20},                            // 2,500 each = 4 × 512 + 452
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quads << " quads round-robin over " << c.sheetCount << " sheets");
        auto target = BeginFrame(8, 8);
        batches.Layers().BeginLayer(BatchLayer::MIDGROUND_0);
        batches.BeginFastSprite();
        for (int i = 0; i < c.quads; ++i)
            Quad(*sheets[i % c.sheetCount], 0, 0, 1, 1, white);
        batches.EndFastSprite();
        batches.Layers().EndLayer();
        EXPECT_EQ(device.Metrics().DrawCount, c.draws);
        // Two triangles per quad, which shows that splitting into several draws neither loses nor
        // repeats a quad.
        EXPECT_EQ(device.Metrics().PrimitiveCount, 2 * c.quads);
        device.SetRenderTarget(nullptr);
    }
}

TEST_F(BatchManagerGL, LinesProcessedSheetsAndForcedFlushesDrawWhenTheRulesSay)
{
    auto target = BeginFrame(8, 8);
    auto page3 = SolidTexture(device, white);
    auto& processed = fast.GetSpriteSheet(*page3, BatchSpriteUse::PROCESSED);
    batches.Layers().BeginLayer(BatchLayer::MIDGROUND_0);
    batches.BeginFastSpritePixel();
    // One PutPixel is one line. A queue of 500 is drawn as soon as it is needed again, so 1001
    // lines leave two draws behind and one line waiting.
    for (int i = 0; i < 1001; ++i)
        batches.Pixels().PutPixel(1.0f, 1.0f, white);
    EXPECT_EQ(device.Metrics().DrawCount, 2); // two full queues of 500 lines
    Quad(processed, 0, 0, 1, 1, white);       // its owner draws it, never the batch
    Quad(sheet1, 0, 0, 1, 1, white);
    Quad(sheet1, 2, 0, 1, 1, white);
    batches.ForceFlush(); // the last line and sheet 1's two quads, now
    // The two draws from before, one for the waiting line and one for sheet 1, whose two quads
    // share a draw.
    EXPECT_EQ(device.Metrics().DrawCount, 4);
    // A forced flush empties the queues but leaves both batches begun, so callers can go on
    // drawing without a new Begin.
    EXPECT_TRUE(fast.IsActive());
    EXPECT_TRUE(batches.Pixels().IsActive());
    batches.EndFastSpritePixel(); // nothing left but the processed sheet's quad
    batches.Layers().EndLayer();
    EXPECT_EQ(device.Metrics().DrawCount, 4);
    // 1001 lines and the 4 triangles of sheet 1's two quads. The processed sheet's quad adds
    // nothing to either count.
    EXPECT_EQ(device.Metrics().PrimitiveCount, 1001 + 4);
    // One quad is a count of 4. It is still there after the batch has ended, waiting for the
    // sheet's owner.
    EXPECT_EQ(processed.BuffCount(), 4);
    device.SetRenderTarget(nullptr);
}

TEST_F(BatchManagerGL, AFrameLeftOpenAndAnEffectWithoutTheSpriteParametersAreReported)
{
    auto target = BeginFrame(8, 8);
    // Each entry opens one kind of batch, expects the message that names it, then closes it. The
    // close matters: a batch left open would be reported again in the next entry.
    const struct {
        std::function<void()> begin, end;
        const char* message;
    } open[] = {
        {[&] { batches.BeginFastSprite(); }, [&] { batches.EndFastSprite(); },
         "SimpleSpriteBatch: please call End() before the end of the frame."},
        {[&] { batches.BeginPixel(); }, [&] { batches.EndPixel(); },
         "PixelBatch: please call End() before the end of the frame."},
    };
    for (const auto& c : open) {
        c.begin();
        try {
            batches.ValidateFrameEnd();
            ADD_FAILURE() << "no error";
        } catch (const Engine::EngineException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        c.end();
        EXPECT_NO_THROW(batches.ValidateFrameEnd());
    }

    // The lines' effect has no "Texture": it can't draw sheets.
    Framework::Effect& lineEffect = *host.loaded.at(0);
    // The missing parameter isn't reported here or when the quad is queued but at the end, when
    // the sheet is to be drawn. Without the quad there would be nothing to draw and this test
    // would not reach that point.
    batches.BeginFastSprite(&lineEffect, lineEffect.Parameters()["WorldViewProjection"],
                            lineEffect.Parameters()["Texture"]);
    Quad(sheet1, 0, 0, 1, 1, white);
    EXPECT_THROW(batches.EndFastSprite(), Engine::EngineException);
    device.SetRenderTarget(nullptr);
}

TEST_F(BatchManagerGL, TheStandardEffectFollowsItsReload)
{
    auto target = BeginFrame(2, 1);
    batches.BeginFastSprite();
    // The first watched effect is the sprite effect. Beginning the batch gives it to the sheets,
    // which is why the sheet is looked at between Begin and End here.
    EXPECT_EQ(sheet1.CurrentEffect(), host.watched.at(0)->Asset());
    batches.EndFastSprite();

    // The reloaded effect ignores the vertex colour and puts the texture's alpha into blue.
    host.watched[0]->Swap(std::make_unique<Framework::Effect>(device, R"(
uniform mat4 WorldViewProjection;
#vertex
in vec4 inPosition;
in vec2 inTexCoord;
out vec2 uv;
void VertexMain() { gl_Position = WorldViewProjection * inPosition; uv = inTexCoord; }
#fragment
uniform sampler2D Texture;
in vec2 uv;
out vec4 outColor;
void FragmentMain() { outColor = vec4(0.0, 0.0, texture(Texture, uv).a, 1.0); }
)"));
    // The first batch ended before the swap, so this Begin is what has to pick up the new effect.
    // A batch manager that kept the old pointer would draw red.
    batches.BeginFastSprite();
    Quad(sheet1, 0, 0, 1, 1, red);
    batches.EndFastSprite();
    EXPECT_EQ(sheet1.CurrentEffect(), host.watched[0]->Asset());
    // The quad covers the first of two pixels. The white page has alpha 1, so the new shader
    // writes blue there although the quad was queued as red; the second pixel keeps the clear
    // colour.
    EXPECT_EQ(Read(*target), (std::vector<Color>{blue, black}));
    device.SetRenderTarget(nullptr);
}

// The projection puts the drawing origin at the target's top-left and a layer depth z at device
// depth 0.5 − z / 4100; the text batch's transform maps z the same way.
TEST_F(BatchManagerGL, TheProjectionAndTheTextFixMapLayerDepthsAlike)
{
    // No depth buffer is needed, as nothing is drawn: the matrices are applied to points on the
    // CPU. With the origin at (40, 20), the far corner is (40 + 320, 20 + 180) = (360, 200).
    Framework::RenderTarget2D target(device, 320, 180);
    device.SetRenderTarget(&target);
    batches.UpdateRenderData({40, 20}, 0.0f, 0.0, {});
    batches.UpdateRenderTargetMatrix();
    // The ends of the range stay inside 0 to 1: 2047 gives about 0.0007 and −2048 about 0.9995. A
    // higher layer depth is nearer. For 1024 the result is 0.5 − 1024 / 4100 = 0.2502439.
    const struct {
        float z, deviceDepth;
    } depths[] = {{0, 0.5f}, {2047, 0.5f - 2047.0f / 4100}, {-2048, 0.5f + 2048.0f / 4100}, {1024, 0.25024390f}};
    for (const auto& d : depths) {
        const auto topLeft = Framework::Vector3::Transform({40, 20, d.z}, batches.Matrix());
        EXPECT_NEAR(topLeft.X, -1.0f, 1e-6f);
        EXPECT_NEAR(topLeft.Y, 1.0f, 1e-6f);
        EXPECT_NEAR(topLeft.Z, d.deviceDepth, 1e-6f) << d.z;
        const auto bottomRight = Framework::Vector3::Transform({360, 200, d.z}, batches.Matrix());
        EXPECT_NEAR(bottomRight.X, 1.0f, 1e-6f);
        EXPECT_NEAR(bottomRight.Y, -1.0f, 1e-6f);
        // The text transform must leave x and y alone, because the text batch's positions already
        // have the drawing origin taken off; it changes the depth alone.
        const auto text = Framework::Vector3::Transform({5, 7, d.z}, batches.TextMatrixFix());
        EXPECT_EQ(text.X, 5.0f);
        EXPECT_EQ(text.Y, 7.0f);
        EXPECT_NEAR(text.Z, d.deviceDepth, 1e-6f) << d.z;
    }
    // Without a target, the back buffer's size.
    device.SetRenderTarget(nullptr);
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.UpdateRenderTargetMatrix();
    // DeviceGame asks for a 16 × 8 back buffer, so this point is its bottom-right corner.
    const auto corner = Framework::Vector3::Transform({16, 8, 0}, batches.Matrix());
    EXPECT_NEAR(corner.X, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.Y, -1.0f, 1e-6f);
}

TEST_F(BatchManagerGL, TextLandsRelativeToTheDrawingOriginAtTheTextBatchesDepth)
{
    // The text batch is the first one the batch manager asks the host for. Asking in another order
    // would make this the image batch.
    RecordingSpriteBatch& text = *host.spriteBatches.at(0);
    // A font without texture or glyphs will do, because the recording batch keeps the text and
    // ignores the font.
    Framework::SpriteFont font(nullptr, {}, 8, 0.0f, std::nullopt);
    batches.CleanUp();
    batches.UpdateRenderData({40, 20}, 0.5f, 12.0, Framework::TimeSpan::FromTicks(166666));
    batches.SetViewport({1, 2, 3, 4});
    batches.Layers().BeginLayer(BatchLayer::UI_0);
    batches.BeginText();
    batches.DrawText(font, "Hi", {100, 50}, red);
    batches.Layers().EndLayer();
    ASSERT_EQ(text.began.size(), 1u);
    const auto& began = text.began[0];
    EXPECT_EQ(began.blend, Framework::BlendState::AlphaBlend());
    EXPECT_EQ(began.sampler, Framework::SamplerState::PointClamp());
    EXPECT_EQ(began.depth, Framework::DepthStencilState::Default());
    EXPECT_EQ(began.rasterizer.CullMode, Framework::CullMode::None);
    EXPECT_TRUE(began.rasterizer.ScissorTestEnable);
    EXPECT_EQ(began.effect, host.watched.at(1)->Asset());
    ASSERT_TRUE(began.transform.has_value());
    // Together these turn z into 0.5 − z × invDepthSpan, the same mapping as the projection's.
    EXPECT_EQ(began.transform->M33, -BatchConstants::invDepthSpan);
    EXPECT_EQ(began.transform->M43, 0.5f);
    // The rasterizer state has the scissor test on, so the viewport has to reach the device as the
    // scissor rectangle too.
    EXPECT_EQ(device.ScissorRectangle(), Framework::Rectangle(1, 2, 3, 4));
    ASSERT_EQ(text.texts.size(), 1u);
    EXPECT_EQ(text.texts[0].text, "Hi");
    // The drawing origin is taken off before the text is handed on: (100, 50) − (40, 20) = (60,
    // 30).
    EXPECT_EQ(text.texts[0].position, Vector2(60, 30));
    EXPECT_EQ(text.texts[0].layerDepth, 1024.0f + 0.0f); // UI_0's first sublayer

    // A forced flush hands the queued text over and carries on in a fresh text batch.
    batches.ForceFlush();
    // The flush ends the first batch and begins another: two Begins and one End, so open is 1
    // until EndText brings it to 0.
    EXPECT_EQ(text.began.size(), 2u);
    EXPECT_EQ(text.open, 1);
    batches.EndText();
    EXPECT_EQ(text.open, 0);
    EXPECT_EQ(batches.lerp, 0.5f);
    EXPECT_EQ(batches.time, 12.0);
}

// Text goes through the framework sprite batch with the text fix, sprites through the fast
// sprite batch: both land on the same depths, so a text queued between two sprites lies between
// them although the text batch ends first.
TEST(BatchManagerTextGL, TextSortsWithTheSpritesOfItsLayer)
{
    // Built by hand instead of with the fixture, because the host must be told to make framework
    // sprite batches before the batch manager is constructed.
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    host.frameworkSpriteBatches = true;
    BatchManager batches{host};
    auto page = SolidTexture(device, white);
    auto& sheet = batches.FastSprites()->GetSpriteSheet(*page, BatchSpriteUse::DISPLAYED);
    // The single glyph covers the whole 1 × 1 white page, so "A" is one pixel in the colour of the
    // text.
    Framework::Glyph a{U'A', {0, 0, 1, 1}, {0, 0, 1, 1}, 0.0f, 1.0f, 0.0f};
    Framework::SpriteFont font(page.get(), {a}, 1, 0.0f, std::nullopt);

    Framework::RenderTarget2D target(device, 4, 1, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, black, 1.0f, 0);
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, 4, 1});
    batches.Layers().BeginLayer(BatchLayer::FOREGROUND_0);
    batches.BeginFastSprite();
    batches.BeginText();
    // Red covers all 4 pixels, the text pixel 1, blue pixels 2 and 3. The text is drawn before
    // both sprites, so green survives at 1 only if red, drawn later, fails the depth test there.
    FastSpriteBatch::DrawSprite(sheet, {0, 0, 1, 1}, {0, 0}, red, {4, 1});
    batches.DrawText(font, "A", {1, 0}, green);
    FastSpriteBatch::DrawSprite(sheet, {0, 0, 1, 1}, {2, 0}, blue, {2, 1});
    batches.EndText();
    batches.EndFastSprite();
    batches.Layers().EndLayer();
    batches.ValidateFrameEnd();
    const auto pixels = Read(target);
    EXPECT_EQ(pixels, (std::vector<Color>{red, green, blue, blue})) << Describe(pixels, 4);
    device.SetRenderTarget(nullptr);
    // The fixture's destructor isn't there to do this. The page is declared after the batch
    // manager and so is destroyed first, hence the explicit call while it still exists.
    batches.Dispose();
}

} // namespace
} // namespace Zividuz::Graphics

namespace Zividuz::Graphics {
namespace {

// The world's drawing takes the camera's display position as its origin: a quad at the view's
// top-left lands on the target's first pixel. The debug cross sits at the camera's centre.
TEST_F(BatchManagerGL, TheDrawingOriginFollowsTheCamera)
{
    TestSupport::CameraTestHost cameraHost;
    Engine::Camera camera(cameraHost);
    camera.SetFrustum({0, 0, 4, 2});
    // Half of the 4 × 2 view is taken off the centre and the fraction dropped: 100.7 − 2 gives 98
    // and 50.2 − 1 gives 49.
    camera.SetWorldPosition({100.7f, 50.2f}); // display position (98, 49)
    auto target = BeginFrame(4, 2);
    // Replaces the {0, 0} origin that BeginFrame has set; the matrix is then updated for the new
    // one.
    batches.UpdateRenderData(camera.DisplayPosition(), 0.25f, 3.0, Framework::TimeSpan::FromTicks(166666));
    EXPECT_EQ(batches.BatchCameraPosition(), Framework::Point(98, 49));
    EXPECT_EQ(batches.lerp, 0.25f);
    EXPECT_EQ(batches.time, 3.0);
    batches.UpdateRenderTargetMatrix();
    batches.Layers().BeginLayer(BatchLayer::UI_0);
    batches.BeginFastSprite();
    // World position (98, 49) less the origin is (0, 0), so the first pixel alone turns red.
    Quad(sheet1, 98, 49, 1, 1, red);
    batches.EndFastSprite();

    EXPECT_EQ(Read(*target), (std::vector<Color>{red, black, black, black, black, black, black, black}));

    batches.BeginPixel();
    camera.DrawDebug(batches);
    // Looked at before EndPixel, while the lines are still queued. Two lines make four vertices,
    // and the first runs from 8 above and left of the centre to 8 below and right. They use the
    // exact position 100.7, not the whole-number display position.
    const auto lines = batches.Pixels().QueuedVertices();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Position.X, 100.7f - 8);
    EXPECT_EQ(lines[0].Position.Y, 50.2f - 8);
    EXPECT_EQ(lines[1].Position.X, 100.7f + 8);
    EXPECT_EQ(lines[1].Position.Y, 50.2f + 8);
    for (const auto& vertex : lines)
        EXPECT_EQ(vertex.Color, red);
    batches.EndPixel();
    batches.Layers().EndLayer();
    device.SetRenderTarget(nullptr);
}

} // namespace
} // namespace Zividuz::Graphics
