/*
 * Provides the shared base for tests that draw: a windowed game, a fixture with an effect and a
 * white texture, and a tolerant colour comparison. A fixture test usually binds a target, calls
 * UsePixels to set the effect's values and apply its pass, draws with DrawQuad and fetches the
 * result with Read. UsePixels has to come before DrawQuad unless the test applies a pass itself,
 * since DrawQuad just submits vertices to whatever pass is applied.
 */
#pragma once
// A game with a small window and its device, for tests that draw.
#include "Effect.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "IndexBuffer.h"
#include "Matrix.h"
#include "VertexBuffer.h"
#include "VertexPositionColorTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace GLTest {

using namespace Framework;

// ApplyChanges runs in the constructor, so GraphicsDevice() can be used at once, without calling
// Run. Derived games inherit a finished device; settings that must be chosen before the first
// ApplyChanges cannot be made through this class.
class TestGame : public Game {
public:
    explicit TestGame(int width = 8, int height = 8) : graphics(*this)
    {
        graphics.SetPreferredBackBufferWidth(width);
        graphics.SetPreferredBackBufferHeight(height);
        graphics.SetSynchronizeWithVerticalRetrace(false);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

// Vertex colour times the texture (white when the test binds a white texture).
inline constexpr const char* TexturedSource = R"(
#common
uniform mat4 WorldViewProjection;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = WorldViewProjection * inPosition;
    color = inColor;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
uniform vec4 Tint;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    outColor = texture(Texture, uv) * color * Tint;
}
)";

// The order of the members matters. The game comes first because the device reference, the effect
// and the texture are built from it, and members are destroyed in reverse, so the effect and
// texture go before the device. GoogleTest builds a new fixture for each test, so state does not
// carry over.
struct Fixture : ::testing::Test {
    TestGame game;
    GraphicsDevice& device = game.GraphicsDevice();
    std::unique_ptr<Effect> effect = std::make_unique<Effect>(device, TexturedSource, "Textured");
    std::unique_ptr<Texture2D> white = std::make_unique<Texture2D>(device, 1, 1);

    Fixture()
    {
        // One white texel multiplies by 1, which leaves vertex colour times tint as the result.
        const Color pixel = Color::White();
        white->SetData(std::span<const Color>(&pixel, 1));
        // These defaults keep a plain quad from being culled or depth-tested and let texels be
        // read without filtering. Tests on winding, scissoring or depth replace them.
        device.SetRasterizerState(RasterizerState::CullNone());
        device.SetDepthStencilState(DepthStencilState::None());
        device.SamplerStates()[0] = SamplerState::PointClamp();
    }

    // Pixel coordinates of a target of this size, top-left origin.
    void UsePixels(int width, int height, const Texture2D* texture = nullptr)
    {
        (*effect->Parameters()["WorldViewProjection"]).SetValue(Matrix::CreateOrthographicOffCenter(0, float(width), float(height), 0, 0, 1));
        // This resets the tint on each call. A test that wants another tint sets it after
        // UsePixels and applies the pass again.
        effect->Parameters()["Tint"]->SetValue(Vector4::One());
        effect->Parameters()["Texture"]->SetValue(texture ? texture : white.get());
        effect->CurrentTechnique().Passes()[0].Apply();
    }

    // An axis-aligned quad as two clockwise triangles (on screen, y down).
    void DrawQuad(float x0, float y0, float x1, float y1, Color color, float z = 0, Vector2 uv0 = {0, 0},
                  Vector2 uv1 = {1, 1})
    {
        // The corners run top-left, top-right, bottom-right, bottom-left. Passing x0 greater than
        // x1 mirrors the quad and so reverses its winding, which the culling test uses.
        const std::array<VertexPositionColorTexture, 4> v{{{{x0, y0, z}, color, uv0},
                                                          {{x1, y0, z}, color, {uv1.X, uv0.Y}},
                                                          {{x1, y1, z}, color, uv1},
                                                          {{x0, y1, z}, color, {uv0.X, uv1.Y}}}};
        const std::array<uint16_t, 6> i{0, 1, 2, 0, 2, 3};
        device.DrawUserIndexedPrimitives(PrimitiveType::TriangleList, std::span<const VertexPositionColorTexture>(v), 0,
                                         4, std::span<const uint16_t>(i), 0, 2);
    }

    // Returns the pixels row by row from the top, so pixel (x, y) is at index y * width + x.
    static std::vector<Color> Read(const Texture2D& texture)
    {
        std::vector<Color> pixels(static_cast<std::size_t>(texture.Width() * texture.Height()));
        texture.GetData(std::span<Color>(pixels));
        return pixels;
    }
};

// Channels may differ by one step from the exact value (blending rounds).
inline ::testing::AssertionResult Near(Color actual, Color expected, int tolerance = 1)
{
    // The channels are compared as ints, so the difference can go below zero without wrapping.
    // With tolerance 1, 127 passes for 128 and 126 does not.
    auto off = [&](int a, int e) { return a - e > tolerance || e - a > tolerance; };
    if (off(actual.R, expected.R) || off(actual.G, expected.G) || off(actual.B, expected.B) || off(actual.A, expected.A))
        return ::testing::AssertionFailure() << "got (" << int(actual.R) << "," << int(actual.G) << "," << int(actual.B)
                                             << "," << int(actual.A) << ") expected (" << int(expected.R) << ","
                                             << int(expected.G) << "," << int(expected.B) << "," << int(expected.A) << ")";
    return ::testing::AssertionSuccess();
}

} // namespace GLTest
