/*
 * Draws into small render targets and the 8 x 8 back buffer and compares the pixels read back with
 * values worked out by hand. The tests cover texture transfer, blending, floating-point formats,
 * scissoring, orientation, depth, target contents, metrics, buffers, argument checks and PNG
 * loading. A typical test binds a target, clears it, sets device states, calls UsePixels, draws
 * quads and reads the result. Targets are sized so that one unit is one pixel, which lets a test
 * name the exact pixel it expects to change.
 */
#include "GLTestGame.h"
#include "GraphicsException.h"
#include "PackedVector.h"
#include "RenderTarget2D.h"

#include <stb_image_write.h>

#include <climits>
#include <sstream>
#include <string>

using namespace GLTest;

// Binding a target also sets the viewport to the target's size, and binding null returns it to the
// 8 x 8 back buffer. The four different channel values would reveal a swapped channel.
TEST_F(Fixture, ClearedRenderTargetReadsBackEverywhere)
{
    RenderTarget2D target(device, 4, 3);
    device.SetRenderTarget(&target);
    EXPECT_EQ(device.Viewport().Bounds(), Rectangle(0, 0, 4, 3));
    device.Clear(Color(10, 20, 30, 40));
    for (Color c : Read(target))
        EXPECT_EQ(c, Color(10, 20, 30, 40));
    ASSERT_EQ(device.GetRenderTargets().size(), 1u);
    EXPECT_EQ(device.GetRenderTargets()[0].RenderTarget, &target);
    device.SetRenderTarget(nullptr);
    EXPECT_TRUE(device.GetRenderTargets().empty());
    EXPECT_EQ(device.Viewport().Bounds(), Rectangle(0, 0, 8, 8));
}

TEST_F(Fixture, TextureRectanglesGoInAndComeOutWhereTheyBelong)
{
    Texture2D texture(device, 3, 2);
    // The red values number the pixels 1 to 6 row by row, so pixel (x, y) holds y * 3 + x + 1.
    const std::vector<Color> pixels{Color(1, 0, 0, 255), Color(2, 0, 0, 255), Color(3, 0, 0, 255),
                                    Color(4, 0, 0, 255), Color(5, 0, 0, 255), Color(6, 0, 0, 255)};
    texture.SetData(std::span<const Color>(pixels));
    std::vector<Color> part(2);
    // The rectangle starts at (1, 1) and is two wide, which selects indices 4 and 5, the pixels
    // numbered 5 and 6.
    texture.GetData(0, Rectangle(1, 1, 2, 1), std::span<Color>(part));
    EXPECT_EQ(part[0], Color(5, 0, 0, 255));
    EXPECT_EQ(part[1], Color(6, 0, 0, 255));
    const Color seven(7, 7, 7, 7);
    texture.SetData(0, Rectangle(0, 1, 1, 1), std::span<const Color>(&seven, 1));
    // Pixel (0, 1) is index 1 * 3 + 0 = 3.
    EXPECT_EQ(Read(texture)[3], seven);
    // Wrong sizes and places are refused.
    EXPECT_THROW(texture.SetData(std::span<const Color>(pixels.data(), 5)), GraphicsException);
    // Here x 2 plus width 2 ends at 4, one past the width of 3. The two calls after it use
    // INT_MAX, where adding the size in int arithmetic would overflow, and must be refused as
    // well.
    EXPECT_THROW(texture.GetData(0, Rectangle(2, 1, 2, 1), std::span<Color>(part)), GraphicsException);
    EXPECT_THROW(texture.GetData(0, Rectangle(INT_MAX, 1, 2, 1), std::span<Color>(part)), GraphicsException);
    EXPECT_THROW(texture.SetData(0, Rectangle(0, INT_MAX, 1, 1), std::span<const Color>(&seven, 1)), GraphicsException);
    // The element type has to match the Color format of the texture; HalfVector4 does not, and the
    // span is empty too.
    EXPECT_THROW(texture.SetData(std::span<const HalfVector4>()), GraphicsException);
    EXPECT_THROW(Texture2D(device, 0, 4), GraphicsException);
}

// Covers the whole path from texture data through a named parameter to the target. The four texels
// have different colours, so a flipped or transposed image would put a wrong colour in a corner.
TEST_F(Fixture, TexturedQuadThroughNamedParametersLandsPixelForPixel)
{
    Texture2D texture(device, 2, 2);
    const std::vector<Color> pixels{Color(255, 0, 0, 255), Color(0, 255, 0, 255), Color(0, 0, 255, 255),
                                    Color(255, 255, 255, 255)};
    texture.SetData(std::span<const Color>(pixels));
    RenderTarget2D target(device, 4, 4);
    device.SetRenderTarget(&target);
    device.Clear(Color::Transparent());
    UsePixels(4, 4, &texture);
    effect->Parameters()["Tint"]->SetValue(Vector4(1, 0.5f, 1, 1));
    // UsePixels already applied the pass with a white tint, so it is applied again for the new
    // tint to reach the program.
    effect->CurrentTechnique().Passes()[0].Apply();
    DrawQuad(0, 0, 4, 4, Color::White());
    const auto out = Read(target);
    // Each texel covers a 2 x 2 block; green is halved by the tint.
    EXPECT_TRUE(Near(out[0], Color(255, 0, 0, 255)));
    // 255 × 0.5 = 127.5 may round either way, hence Near.
    EXPECT_TRUE(Near(out[3], Color(0, 128, 0, 255)));
    EXPECT_TRUE(Near(out[12], Color(0, 0, 255, 255)));
    EXPECT_TRUE(Near(out[15], Color(255, 128, 255, 255)));
    // Index 5 is pixel (1, 1), still inside the first texel's block. Filtering between texels
    // would mix in other colours here.
    EXPECT_TRUE(Near(out[5], Color(255, 0, 0, 255)));
}

// Each case clears a single pixel to the destination colour and draws the source colour over it
// with one blend state. The results come from division by 255, so they are compared with a
// tolerance of one step.
TEST_F(Fixture, BlendStatesGiveTheirPixels)
{
    RenderTarget2D target(device, 1, 1);
    struct Case {
        const char* name;
        BlendState state;
        Color destination, source, expected;
    };
    const Case cases[] = {
        // Premultiplied: s + d × (1 − sa): blue 255 × 127/255.
        {"AlphaBlend", BlendState::AlphaBlend(), Color(0, 0, 255, 255), Color(128, 0, 0, 128), Color(128, 0, 127, 255)},
        // Straight alpha: s × sa + d × (1 − sa).
        // Alpha too: 128 × 128/255 + 255 × 127/255 = 191.
        {"NonPremultiplied", BlendState::NonPremultiplied(), Color(0, 0, 255, 255), Color(255, 0, 0, 128),
         Color(128, 0, 127, 191)},
        // Additive: s × sa + d; 100 × 128/255 = 50.2 on top of 50.
        {"Additive", BlendState::Additive(), Color(50, 50, 50, 255), Color(100, 0, 0, 128), Color(100, 50, 50, 255)},
        {"Opaque", BlendState::Opaque(), Color(50, 50, 50, 255), Color(100, 0, 0, 128), Color(100, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetRenderTarget(&target);
        device.Clear(c.destination);
        // The state is set in each round because the one from the previous case would otherwise
        // stay in force.
        device.SetBlendState(c.state);
        UsePixels(1, 1);
        DrawQuad(0, 0, 1, 1, c.source);
        EXPECT_TRUE(Near(Read(target)[0], c.expected));
    }
    // A custom state: keep the larger alpha.
    BlendState maxAlpha = BlendState::Opaque();
    maxAlpha.AlphaBlendFunction = BlendFunction::Max;
    // With the write mask on alpha alone, red, green and blue keep the cleared 9 whatever the
    // quads carry.
    maxAlpha.ColorWriteChannels = ColorWriteChannels::Alpha;
    device.SetRenderTarget(&target);
    device.Clear(Color(9, 9, 9, 200));
    device.SetBlendState(maxAlpha);
    UsePixels(1, 1);
    // Alpha 100 is below the stored 200 and changes nothing; the second quad's 250 is larger and
    // replaces it.
    DrawQuad(0, 0, 1, 1, Color(100, 100, 100, 100));
    DrawQuad(0, 0, 1, 1, Color(100, 100, 100, 250));
    EXPECT_EQ(Read(target)[0], Color(9, 9, 9, 250));
}

// An 8-bit target would clamp to 0..1. This one must keep 2.5, -1 and 100 from a clear, and sums
// above 1 from blending.
TEST_F(Fixture, HalfVector4TargetKeepsValuesBeyondOne)
{
    RenderTarget2D target(device, 2, 1, false, SurfaceFormat::HalfVector4, DepthFormat::None, 0,
                          RenderTargetUsage::PreserveContents);
    device.SetRenderTarget(&target);
    device.Clear(ClearOptions::Target, Vector4(2.5f, -1.0f, 100.0f, 0.5f), 1.0f, 0);
    std::vector<HalfVector4> cleared(2);
    target.GetData(std::span<HalfVector4>(cleared));
    // These values can all be held exactly in half precision, so the comparison needs no
    // tolerance.
    EXPECT_EQ(cleared[0].ToVector4(), Vector4(2.5f, -1.0f, 100.0f, 0.5f));
    // Adding light twice: 1.5 + 1.5 in red (colour 0.75 doubled by the tint 2).
    device.Clear(ClearOptions::Target, Vector4::Zero(), 1.0f, 0);
    BlendState add = BlendState::AlphaBlend();
    // AlphaBlend adds the source unscaled; a destination factor of One turns it into a plain sum.
    add.ColorDestinationBlend = Blend::One;
    add.AlphaDestinationBlend = Blend::One;
    device.SetBlendState(add);
    UsePixels(2, 1);
    effect->Parameters()["Tint"]->SetValue(Vector4(2, 2, 2, 2));
    effect->CurrentTechnique().Passes()[0].Apply();
    DrawQuad(0, 0, 2, 1, Color(191, 0, 0, 0));
    DrawQuad(0, 0, 2, 1, Color(191, 0, 0, 0));
    std::vector<HalfVector4> lit(2);
    target.GetData(std::span<HalfVector4>(lit));
    // Each draw adds 2 × 191/255 = 1.498, so two give 2.996. The lower bound on the next line
    // rules out a sum of clamped draws, which could reach 2 at most.
    EXPECT_NEAR(lit[1].ToVector4().X, 2 * 2 * 191 / 255.0f, 0.01f);
    EXPECT_GT(lit[1].ToVector4().X, 2.9f);
}

// The same four-component clear goes to formats with one, two and four channels. Channels a format
// lacks come back from ToVector4 as 0 for green and blue and 1 for alpha.
TEST_F(Fixture, FloatTargetsKeepTheirChannelsBeyondOne)
{
    const Vector4 value(2.5f, -0.5f, 100.0f, 0.25f);
    // Each format keeps the channels it has, at full value.
    const std::pair<SurfaceFormat, Vector4> cases[] = {
        {SurfaceFormat::HalfSingle, {2.5f, 0.0f, 0.0f, 1.0f}},
        {SurfaceFormat::HalfVector2, {2.5f, -0.5f, 0.0f, 1.0f}},
        {SurfaceFormat::Vector4, value},
    };
    for (const auto& [format, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        RenderTarget2D target(device, 1, 1, false, format, DepthFormat::None, 0, RenderTargetUsage::PreserveContents);
        device.SetRenderTarget(&target);
        device.Clear(ClearOptions::Target, value, 1.0f, 0);
        device.SetRenderTarget(nullptr);
        Vector4 out;
        // GetData needs an element type that matches the format, so each format is read through
        // its own type and then widened to Vector4.
        if (format == SurfaceFormat::HalfSingle) {
            HalfSingle h;
            target.GetData(std::span<HalfSingle>(&h, 1));
            out = h.ToVector4();
        } else if (format == SurfaceFormat::HalfVector2) {
            HalfVector2 h;
            target.GetData(std::span<HalfVector2>(&h, 1));
            out = h.ToVector4();
        } else {
            target.GetData(std::span<Vector4>(&out, 1));
        }
        EXPECT_EQ(out, expected);
    }
}

// OpenGL counts window rows from the bottom, while the rectangle is given from the top. Running
// the same check on a target and on the back buffer shows that both use the top-left convention;
// an unflipped rectangle would light row 5 instead of row 2.
TEST_F(Fixture, ScissorRectangleClipsOnTargetsAndBackBuffer)
{
    RasterizerState scissored = RasterizerState::CullNone();
    scissored.ScissorTestEnable = true;
    RenderTarget2D target(device, 8, 8);
    for (bool backBuffer : {false, true}) {
        SCOPED_TRACE(backBuffer ? "back buffer" : "render target");
        device.SetRenderTarget(backBuffer ? nullptr : &target);
        device.Clear(Color::Black());
        device.SetRasterizerState(scissored);
        // Starting at x 1 and y 2 with size 3 x 1, it leaves pixels 1 to 3 of row 2 open.
        device.SetScissorRectangle(Rectangle(1, 2, 3, 1));
        UsePixels(8, 8);
        DrawQuad(0, 0, 8, 8, Color::White());
        std::vector<Color> out(64);
        if (backBuffer)
            device.GetBackBufferData(std::nullopt, std::span<Color>(out));
        else
            target.GetData(std::span<Color>(out));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 1 && x < 4 && y == 2;
                EXPECT_EQ(out[static_cast<std::size_t>(y * 8 + x)], inside ? Color::White() : Color::Black()) << x << "," << y;
            }
    }
}

// The same drawing must give the same picture and cull the same faces on a render target and on
// the back buffer. The blocks are placed asymmetrically, so an upside-down image or a reversed
// winding rule changes at least one checked pixel.
TEST_F(Fixture, RenderTargetAndBackBufferShareOrientationAndWinding)
{
    RenderTarget2D target(device, 8, 8);
    device.SetRasterizerState(RasterizerState::CullCounterClockwise());
    for (bool backBuffer : {false, true}) {
        SCOPED_TRACE(backBuffer ? "back buffer" : "render target");
        device.SetRenderTarget(backBuffer ? nullptr : &target);
        device.Clear(Color::Black());
        UsePixels(8, 8);
        // A red block at the top-left, clockwise on screen: kept.
        DrawQuad(0, 0, 4, 2, Color::Red());
        // The same block at the bottom-right, wound the other way: culled.
        DrawQuad(8, 6, 4, 8, Color::Blue());
        // A viewport in the lower half draws its own top-left there.
        device.SetViewport(Viewport(0, 4, 8, 4));
        // The projection is set for 8 x 4 so that one unit remains one pixel inside the lower
        // viewport. The lime quad at its (0, 0) then lands on pixel (0, 4) of the surface.
        UsePixels(8, 4);
        DrawQuad(0, 0, 1, 1, Color::Lime());
        // The full viewport is put back before the next use, since the drawing that follows
        // assumes 8 x 8.
        device.SetViewport(Viewport(0, 0, 8, 8));
        std::vector<Color> out(64);
        if (backBuffer)
            device.GetBackBufferData(std::nullopt, std::span<Color>(out));
        else
            target.GetData(std::span<Color>(out));
        EXPECT_EQ(out[0], Color::Red());
        // Index 1 * 8 + 3 is the last pixel of the 4 x 2 red block, and the next check looks just
        // below the block. Index 63 lies in the culled blue block.
        EXPECT_EQ(out[1 * 8 + 3], Color::Red());
        EXPECT_EQ(out[2 * 8 + 0], Color::Black());
        EXPECT_EQ(out[7 * 8 + 7], Color::Black());
        EXPECT_EQ(out[4 * 8 + 0], Color::Lime());
        // Row 3 is the last one above the lower viewport, so lime here would mean that the
        // viewport was misplaced.
        EXPECT_EQ(out[3 * 8 + 0], Color::Black());
    }
    // The target drawn onto the back buffer keeps its top at the top.
    device.SetRenderTarget(nullptr);
    device.Clear(Color::Black());
    device.SetRasterizerState(RasterizerState::CullNone());
    // The target is sampled as a texture while the back buffer is bound. Sampling a texture that
    // is also being drawn to is undefined in OpenGL.
    UsePixels(8, 8, &target);
    DrawQuad(0, 0, 8, 8, Color::White());
    std::vector<Color> shown(64);
    device.GetBackBufferData(std::nullopt, std::span<Color>(shown));
    EXPECT_EQ(shown[0], Color::Red());
    EXPECT_EQ(shown[4 * 8], Color::Lime());
    EXPECT_EQ(shown[7 * 8 + 7], Color::Black());
}

// The projection has near 0 and far 1 and looks down negative z, so a quad at z = -0.25 gets depth
// 0.25. The order of the draws matters: red covers both pixels first, then each pixel gets one
// challenger.
TEST_F(Fixture, DepthRunsFromZeroNearToOneFar)
{
    RenderTarget2D target(device, 2, 1, false, SurfaceFormat::Color, DepthFormat::Depth16);
    device.SetRenderTarget(&target);
    device.Clear(Color::Black());
    device.SetDepthStencilState(DepthStencilState::Default());
    UsePixels(2, 1);
    // View depth −0.25 maps to 0.25, −0.75 to 0.75; the nearer stays.
    DrawQuad(0, 0, 2, 1, Color::Red(), -0.25f);
    // Depth 0.75 lies behind the red at 0.25, so pixel 0 stays red. Lime at 0.1 is nearer and
    // takes pixel 1.
    DrawQuad(0, 0, 1, 1, Color::Blue(), -0.75f);
    DrawQuad(1, 0, 2, 1, Color::Lime(), -0.1f);
    // Outside 0..1 is clipped away.
    device.SetDepthStencilState(DepthStencilState::None());
    // Depth testing is off here, so clipping is what has to remove the quad at depth 1.5;
    // otherwise both pixels would turn white.
    DrawQuad(0, 0, 2, 1, Color::White(), -1.5f);
    const auto out = Read(target);
    EXPECT_EQ(out[0], Color::Red());
    EXPECT_EQ(out[1], Color::Lime());
}

// A target made with the default usage loses its contents when it is bound again, while
// PreserveContents keeps them. Both are filled with red and then bound a second time without any
// drawing, so a change in the pixel comes from the binding itself.
TEST_F(Fixture, DiscardedTargetsComeBackClearedPreservedOnesDoNot)
{
    RenderTarget2D discard(device, 1, 1);
    RenderTarget2D preserve(device, 1, 1, false, SurfaceFormat::Color, DepthFormat::None, 0,
                            RenderTargetUsage::PreserveContents);
    for (RenderTarget2D* t : {&discard, &preserve}) {
        device.SetRenderTarget(t);
        device.Clear(Color::Red());
    }
    device.SetRenderTarget(&discard);
    device.SetRenderTarget(&preserve);
    device.SetRenderTarget(nullptr);
    EXPECT_EQ(Read(discard)[0], Color::Transparent());
    EXPECT_EQ(Read(preserve)[0], Color::Red());
}

// Counts are taken from ResetMetrics onwards, after UsePixels has applied the program. Three quads
// of two triangles each give 3 draws and 6 primitives, and applying the program already in use
// counts as no switch.
TEST_F(Fixture, MetricsCountOneDrawCallPerUserIndexedDraw)
{
    RenderTarget2D target(device, 4, 4);
    device.SetRenderTarget(&target);
    UsePixels(4, 4);
    device.ResetMetrics();
    DrawQuad(0, 0, 1, 1, Color::White());
    DrawQuad(1, 1, 2, 2, Color::White());
    effect->CurrentTechnique().Passes()[0].Apply(); // the same program: no switch
    DrawQuad(2, 2, 3, 3, Color::White());
    EXPECT_EQ(device.Metrics().DrawCount, 3);
    EXPECT_EQ(device.Metrics().PrimitiveCount, 6);
    EXPECT_EQ(device.Metrics().VertexShaderCount, 0);
    // The source is the same but the effect has its own program, so applying it and then going
    // back to the first makes two switches.
    Effect other(device, TexturedSource, "Other");
    other.Parameters()["Texture"]->SetValue(white.get());
    other.CurrentTechnique().Passes()[0].Apply();
    effect->CurrentTechnique().Passes()[0].Apply();
    EXPECT_EQ(device.Metrics().VertexShaderCount, 2);
    EXPECT_EQ(device.Metrics().PixelShaderCount, 2);
    device.Present();
    // Present starts a new frame and sets the counters back to zero.
    EXPECT_EQ(device.Metrics().DrawCount, 0);
}

// Checks drawing from user memory and from buffers in one picture. Row 1 comes from a line and row
// 3 from a quad in buffers, while row 2 must stay black between them. UsePixels applies the pass
// once and both draws use it.
TEST_F(Fixture, LineListAndVertexBuffersDraw)
{
    RenderTarget2D target(device, 4, 4);
    device.SetRenderTarget(&target);
    device.Clear(Color::Black());
    UsePixels(4, 4);
    // A line through the middle of row 1.
    const std::array<VertexPositionColorTexture, 2> line{{{{0, 1.5f, 0}, Color::White(), {}}, {{4, 1.5f, 0}, Color::White(), {}}}};
    device.DrawUserPrimitives(PrimitiveType::LineList, std::span<const VertexPositionColorTexture>(line), 0, 1);
    // Row 3 from buffers, drawn with a base vertex.
    VertexBuffer vertices(device, VertexPositionColorTexture::Declaration(), 5);
    // Vertex 0 is a decoy at (9, 9), outside the target. With base vertex 1 the indices 0 to 3
    // refer to vertices 1 to 4; ignoring the base would spoil the red row.
    const std::array<VertexPositionColorTexture, 5> quad{{{{9, 9, 0}, Color::Black(), {}},
                                                          {{0, 3, 0}, Color::Red(), {}},
                                                          {{4, 3, 0}, Color::Red(), {}},
                                                          {{4, 4, 0}, Color::Red(), {}},
                                                          {{0, 4, 0}, Color::Red(), {}}}};
    vertices.SetData(std::span<const VertexPositionColorTexture>(quad));
    IndexBuffer indices(device, IndexElementSize::SixteenBits, 6);
    const std::array<uint16_t, 6> i{0, 1, 2, 0, 2, 3};
    indices.SetData(std::span<const uint16_t>(i));
    std::array<uint16_t, 6> back{};
    indices.GetData(std::span<uint16_t>(back));
    EXPECT_EQ(back, i);
    std::array<VertexPositionColorTexture, 1> second{};
    // The offset is in bytes. One vertex takes 24: 12 for the position, 4 for the colour and 8 for
    // the texture coordinate, so this reads vertex 1.
    vertices.GetData(std::span<VertexPositionColorTexture>(second), 24);
    EXPECT_EQ(second[0].Position, Vector3(0, 3, 0));
    device.SetVertexBuffer(&vertices);
    device.SetIndexBuffer(&indices);
    device.DrawIndexedPrimitives(PrimitiveType::TriangleList, 1, 0, 2);
    const auto out = Read(target);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[static_cast<std::size_t>(4 + x)], Color::White()) << x;
        EXPECT_EQ(out[static_cast<std::size_t>(8 + x)], Color::Black()) << x;
        EXPECT_EQ(out[static_cast<std::size_t>(12 + x)], Color::Red()) << x;
    }
    EXPECT_THROW(indices.SetData(std::span<const uint32_t>()), GraphicsException);
    // Five vertices fill the 120 bytes of the buffer exactly. Starting at byte 24 they would end
    // at 144, so the write is refused.
    EXPECT_THROW(vertices.SetData(std::span<const VertexPositionColorTexture>(quad), 24), GraphicsException);
}

// The draw methods check ranges themselves and throw, since reading past a vertex or index array
// in OpenGL may crash or draw garbage. UsePixels runs first so that a missing pass cannot be the
// reason for the exceptions.
TEST_F(Fixture, BadDrawCallsAreRefusedBeforeReachingTheDriver)
{
    const std::array<VertexPositionColorTexture, 3> v{};
    // Index 3 is one past the last of the three vertices.
    const std::array<uint16_t, 3> beyond{0, 1, 3};
    UsePixels(8, 8);
    EXPECT_THROW(device.DrawUserIndexedPrimitives(PrimitiveType::TriangleList, std::span<const VertexPositionColorTexture>(v), 0,
                                                  3, std::span<const uint16_t>(beyond), 0, 1),
                 GraphicsException);
    // Starting at vertex 1, one triangle needs vertices 1 to 3, and vertex 3 does not exist.
    EXPECT_THROW(device.DrawUserPrimitives(PrimitiveType::TriangleList, std::span<const VertexPositionColorTexture>(v), 1, 1),
                 GraphicsException);
    // Counts whose vertex total does not fit an int are refused like any other.
    EXPECT_THROW(device.DrawUserPrimitives(PrimitiveType::TriangleList, std::span<const VertexPositionColorTexture>(v), 0,
                                           INT_MAX),
                 GraphicsException);
    // A line list takes two indices per line, so INT_MAX lines overflow an int just as three
    // vertices per triangle do.
    EXPECT_THROW(device.DrawUserIndexedPrimitives(PrimitiveType::LineList, std::span<const VertexPositionColorTexture>(v), 0,
                                                  3, std::span<const uint16_t>(beyond), 0, INT_MAX),
                 GraphicsException);
    // No vertex or index buffer has been set at this point.
    EXPECT_THROW(device.DrawIndexedPrimitives(PrimitiveType::TriangleList, 0, 0, 1), GraphicsException);
    VertexBuffer buffer(device, VertexPositionColorTexture::Declaration(), 3);
    device.SetVertexBuffer(&buffer);
    EXPECT_THROW(device.DrawPrimitives(PrimitiveType::TriangleList, 0, INT_MAX), GraphicsException);
    // The local buffer is destroyed at the end of the test, before the fixture's device, so it is
    // unbound first.
    device.SetVertexBuffer(nullptr);
}

// The PNG is made in memory, so the test needs no image file. The later cases alter copies of
// those bytes to see that a bad file ends in a GraphicsException with a definite message.
TEST_F(Fixture, PngStreamsBecomeTexturesAsStored)
{
    // A 2 x 1 image: opaque red, then half-transparent white (kept straight, not premultiplied).
    const unsigned char rgba[] = {255, 0, 0, 255, 255, 255, 255, 128};
    std::string png;
    // The encoder hands its output to the callback, which appends it to the string passed as
    // context. The final argument, 8, is the row stride: 2 pixels of 4 bytes.
    stbi_write_png_to_func([](void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size)); },
                           &png, 2, 1, 4, rgba, 8);
    std::istringstream stream(png);
    const auto texture = Texture2D::FromStream(device, stream);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 1);
    const auto pixels = Read(*texture);
    EXPECT_EQ(pixels[0], Color(255, 0, 0, 255));
    EXPECT_EQ(pixels[1], Color(255, 255, 255, 128));
    std::istringstream garbage("not an image");
    EXPECT_THROW(Texture2D::FromStream(device, garbage), GraphicsException);
    std::istringstream empty;
    EXPECT_THROW(Texture2D::FromStream(device, empty), GraphicsException);

    // A chunk claiming more bytes than the file holds is refused before the decoder reserves
    // them.
    const auto refusal = [&](std::string bytes) {
        std::istringstream in(bytes);
        try {
            Texture2D::FromStream(device, in);
        } catch (const GraphicsException& e) {
            return std::string(e.what());
        }
        return std::string("loaded");
    };
    std::string oversizedChunk = png;
    // A PNG chunk begins with a four-byte big-endian length followed by its type, so the length
    // sits in the 4 bytes before "IDAT". The new value, 0x7FFFFFF0, is far more than the string
    // holds.
    oversizedChunk.replace(oversizedChunk.find("IDAT") - 4, 4, "\x7F\xFF\xFF\xF0");
    EXPECT_EQ(refusal(oversizedChunk), "The image cannot be decoded: a PNG chunk runs past the end of the data.");

    // The header is read before anything is decoded: a picture too large for a texture, or a small
    // file of another format claiming a huge one, costs nothing.
    std::string huge = png;
    // Width and height start at byte 16, after the 8-byte signature and the length and type of the
    // header chunk. The explicit length 8 is needed because the literal contains zero bytes, where
    // a plain C string would end.
    huge.replace(16, 8, std::string("\x00\x00\x40\x00\x00\x00\x40\x00", 8)); // 16384 x 16384
    // rfind with position 0 can match just at the start, so this tests the beginning of the
    // message and leaves its ending open.
    EXPECT_EQ(refusal(huge).rfind("The image of 16384 x 16384 pixels is larger than a texture may be", 0), 0u) << refusal(huge);
    EXPECT_EQ(refusal(std::string("GIF89a\xCF\xC0\xF0\x1F\x80\x00\x00;", 14)), "The image is no PNG file.");
    // The signature alone gets past the format check, but no header chunk follows it, so the
    // message is about decoding and not about the file type.
    EXPECT_EQ(refusal(std::string("\x89PNG\r\n\x1a\n", 8)).rfind("The image cannot be decoded: ", 0), 0u);
}
