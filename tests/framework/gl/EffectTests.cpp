/*
 * Builds effects from GLSL source and checks what they expose, what they draw and which sources
 * they refuse. Most drawing tests follow one path: set parameter values, bind a small render
 * target, apply a pass, draw a quad, read the pixels back and compare. Values are set before Apply
 * and Apply comes before the draw, so a pixel shows whether a value reached the program. The base
 * fixture supplies the device, a textured effect and a white texture, and some tests build further
 * effects of their own.
 */
#include "GLTestGame.h"
#include "GraphicsException.h"
#include "RenderTarget2D.h"
#include "TestSupport.h"

#include <fstream>
#include <limits>

using namespace GLTest;

namespace {

// Two techniques; the colour comes from uniform arrays picked by index.
constexpr const char* ArraySource = R"(
uniform mat4 WorldViewProjection;
uniform vec2 Offsets[3];
uniform mat4 Bones[2];
uniform float Scale;
#vertex
in vec4 inPosition;
void Plain() { gl_Position = WorldViewProjection * inPosition; }
void Boned() { gl_Position = WorldViewProjection * (Bones[1] * inPosition); }
#fragment
out vec4 outColor;
void FromOffsets() { outColor = vec4(Offsets[2], Scale, 1.0); }
#technique Arrays
#pass Only Plain FromOffsets
#technique Skinned
#pass First Boned FromOffsets
)";

} // namespace

// A lookup by name gives a pointer, null when the name is not exposed, so a known parameter is
// asserted before it is used. SetValue checks the type: a single float for a four-component
// vector, or a vector for a texture, throws. A source without a #technique line still gets one
// technique, named "Default".
TEST_F(Fixture, ParametersAreFoundByNameAndAbsentNamesGiveNothing)
{
    const auto& p = effect->Parameters();
    ASSERT_NE(p["WorldViewProjection"], nullptr);
    EXPECT_EQ(p["WorldViewProjection"]->ParameterType(), EffectParameterType::Matrix);
    EXPECT_EQ(p["Tint"]->ParameterType(), EffectParameterType::Vector4);
    EXPECT_EQ(p["Texture"]->ParameterType(), EffectParameterType::Texture2D);
    EXPECT_EQ(p["NoSuchParameter"], nullptr);
    EXPECT_EQ(p["FrameworkTargetFlip"], nullptr);
    EXPECT_THROW(p["Tint"]->SetValue(1.0f), GraphicsException);
    EXPECT_THROW(p["Texture"]->SetValue(Vector4::One()), GraphicsException);
    EXPECT_EQ(effect->CurrentTechnique().Name(), "Default");
}

// Both techniques share one set of parameters and one fragment function, so the colour is the same
// and the vertex function decides which pixel is lit. The colour is (Offsets[2], Scale, 1) = (0.2,
// 0.6, 1, 1), which is (51, 153, 255, 255) in bytes.
TEST_F(Fixture, ArrayParametersAndTechniquesReachTheShader)
{
    Effect arrays(device, ArraySource, "Arrays");
    ASSERT_EQ(arrays.Techniques().size(), 2u);
    EXPECT_EQ(arrays.Parameters()["Offsets"]->Elements(), 3);
    // Entry 2 is the one the shader reads. Zeros before it and 9s after it mean that an upload
    // shifted by one element would change the colour.
    const Vector2 offsets[] = {{0, 0}, {0, 0}, {0.2f, 0.6f}, {9, 9}}; // the extra entry is ignored
    arrays.Parameters()["Offsets"]->SetValue(std::span<const Vector2>(offsets));
    arrays.Parameters()["Scale"]->SetValue(1.0f);
    // Bone 1 moves the quad right by one pixel, out of pixel 0.
    const Matrix bones[] = {Matrix::Identity(), Matrix::CreateTranslation(1, 0, 0)};
    arrays.Parameters()["Bones"]->SetValue(std::span<const Matrix>(bones));
    // The target is 2 x 1 pixels, so one unit equals one pixel and the quad from 0 to 1 covers
    // pixel 0 exactly.
    arrays.Parameters()["WorldViewProjection"]->SetValue(Matrix::CreateOrthographicOffCenter(0, 2, 1, 0, 0, 1));
    RenderTarget2D target(device, 2, 1);
    device.SetRenderTarget(&target);
    const std::array<VertexPositionColorTexture, 4> v{{{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{1, 1, 0}, {}, {}}, {{0, 1, 0}, {}, {}}}};
    const std::array<uint16_t, 6> i{0, 1, 2, 0, 2, 3};
    for (const char* technique : {"Arrays", "Skinned"}) {
        SCOPED_TRACE(technique);
        // Without a clear in each round, the pixel lit by "Arrays" would still be lit when
        // "Skinned" is checked, and the test for the other pixel being black would fail.
        device.Clear(Color::Black());
        // Technique returns a pointer that is null for an unknown name, while SetCurrentTechnique
        // needs a reference, so the name must exist here.
        arrays.SetCurrentTechnique(*arrays.Technique(technique));
        arrays.CurrentTechnique().Passes()[0].Apply();
        device.DrawUserIndexedPrimitives(PrimitiveType::TriangleList, std::span<const VertexPositionColorTexture>(v), 0, 4,
                                         std::span<const uint16_t>(i), 0, 2);
        const auto out = Read(target);
        // "Arrays" ignores the bones and lights pixel 0. "Skinned" goes through bone 1 and lights
        // pixel 1. The expression 1 - lit picks the other pixel.
        const std::size_t lit = std::string(technique) == "Arrays" ? 0 : 1;
        EXPECT_TRUE(Near(out[lit], Color(51, 153, 255, 255)));
        EXPECT_EQ(out[1 - lit], Color::Black());
    }
    EXPECT_EQ(arrays.Technique("Missing"), nullptr);
    EXPECT_EQ(arrays.Technique("Skinned")->Pass("First")->Name(), "First");
}

// Each case pairs a source with a piece of text the exception must contain. The effect's own name,
// "Broken", must be in the message too, so that a failure can be traced to its effect.
TEST_F(Fixture, BrokenSourcesAreRefusedWithTheirLine)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // The first source has sound directives and fails when its fragment code is compiled. The
    // others fail on directives: a pass before any technique, a #version line, a pass without its
    // two function names, and a technique without a pass.
    const Case cases[] = {
        {"#vertex\nvoid VertexMain() { gl_Position = vec4(0); }\n#fragment\nvoid FragmentMain() { undefinedThing(); }\n",
         "fragment stage"},
        {"#pass P0 A B\n", "line 1: #pass outside a #technique"},
        {"#version 330 core\n", "line 1"},
        {"#technique T\n#pass OnlyName\n", "line 2"},
        {"#technique Empty\n", "no #pass"},
    };
    for (const Case& c : cases) {
        try {
            Effect broken(device, c.source, "Broken");
            // Reached when the constructor did not throw. ADD_FAILURE records this and lets the
            // loop go on to the remaining cases.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const GraphicsException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Broken"), std::string::npos) << e.what();
        }
    }
}

// Reload must keep the EffectParameter objects and their values, because callers hold raw pointers
// to them. The matrix, tint and texture are set once, before the first reload, and the later draws
// depend on them.
TEST_F(Fixture, ReloadReplacesProgramsButKeepsParameters)
{
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "Textured.glsl";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before FromFile opens it.
    std::ofstream(file) << TexturedSource;
    auto loaded = Effect::FromFile(device, file);
    EXPECT_EQ(loaded->Name(), "Textured");
    EffectParameter* tint = loaded->Parameters()["Tint"];
    tint->SetValue(Vector4(0, 1, 0, 1));
    loaded->Parameters()["WorldViewProjection"]->SetValue(Matrix::CreateOrthographicOffCenter(0, 1, 1, 0, 0, 1));
    loaded->Parameters()["Texture"]->SetValue(white.get());

    // The new version ignores the vertex colour.
    std::string changed = TexturedSource;
    // The 14 characters replaced are exactly "* color * Tint". If that text in TexturedSource
    // changes, find returns npos and replace throws std::out_of_range.
    changed.replace(changed.find("* color * Tint"), 14, "* Tint");
    std::ofstream(file) << changed;
    loaded->Reload();
    EXPECT_EQ(loaded->Parameters()["Tint"], tint);
    EXPECT_EQ(tint->GetValueVector4(), Vector4(0, 1, 0, 1));

    RenderTarget2D target(device, 1, 1);
    device.SetRenderTarget(&target);
    loaded->CurrentTechnique().Passes()[0].Apply();
    // The red vertex colour tells the programs apart: the old one would give red times green,
    // which is black, while the new one gives the green tint alone.
    DrawQuad(0, 0, 1, 1, Color::Red());
    EXPECT_EQ(Read(target)[0], Color(0, 255, 0, 255));

    // A broken version leaves the working one in place.
    EXPECT_THROW(loaded->Reload("#fragment\nthis is not glsl\n"), GraphicsException);
    // The failed reload threw, yet the same pass can still be applied and gives the same green
    // pixel with the earlier values.
    loaded->CurrentTechnique().Passes()[0].Apply();
    DrawQuad(0, 0, 1, 1, Color::Red());
    EXPECT_EQ(Read(target)[0], Color(0, 255, 0, 255));
    EXPECT_THROW(Effect::FromFile(device, dir.Path() / "Missing.glsl"), GraphicsException);
}

// The parameter and the device's texture slot hold plain pointers to a texture owned by the test.
// Destroying the texture must reset both to null, and destroying the effect must take its applied
// pass off the device.
TEST_F(Fixture, ReleasedTexturesAndEffectsLeaveNothingDangling)
{
    auto texture = std::make_unique<Texture2D>(device, 1, 1);
    effect->Parameters()["Texture"]->SetValue(texture.get());
    device.Textures()[3] = texture.get();
    texture.reset();
    EXPECT_EQ(effect->Parameters()["Texture"]->GetValueTexture2D(), nullptr);
    EXPECT_EQ(device.Textures()[3], nullptr);
    // Applying a pass whose texture parameter has become null must not throw. It also makes this
    // effect the current one just before it is destroyed.
    effect->CurrentTechnique().Passes()[0].Apply();
    effect.reset();
    // No pass applied any more: drawing is refused instead of using a deleted program.
    EXPECT_THROW(DrawQuad(0, 0, 1, 1, Color::White()), GraphicsException);
}

// An int parameter accepts a float, unlike the vector parameter that refuses one. Values out of
// range are clamped to the nearest int and NaN becomes 0; each of the three results lights its own
// colour channel.
TEST_F(Fixture, IntegerParametersTakeFloatsSaturated)
{
    // Red for the largest int, green for zero, blue for the smallest.
    Effect picker(device, R"(
uniform mat4 WorldViewProjection;
uniform int Pick;
#vertex
in vec4 inPosition;
void VertexMain() { gl_Position = WorldViewProjection * inPosition; }
#fragment
out vec4 outColor;
void FragmentMain()
{
    outColor = vec4(Pick == 2147483647 ? 1.0 : 0.0, Pick == 0 ? 1.0 : 0.0, Pick == -2147483647 - 1 ? 1.0 : 0.0, 1.0);
}
)",
                  "Picker");
    ASSERT_EQ(picker.Parameters()["Pick"]->ParameterType(), EffectParameterType::Int32);
    picker.Parameters()["WorldViewProjection"]->SetValue(Matrix::CreateOrthographicOffCenter(0, 1, 1, 0, 0, 1));
    RenderTarget2D target(device, 1, 1);
    device.SetRenderTarget(&target);
    const std::pair<float, Color> cases[] = {
        {1e10f, Color(255, 0, 0, 255)},
        {std::numeric_limits<float>::quiet_NaN(), Color(0, 255, 0, 255)},
        {-1e10f, Color(0, 0, 255, 255)},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        picker.Parameters()["Pick"]->SetValue(value);
        // The pass is applied again after each new value. The quad covers the single pixel, so no
        // clear is needed between cases.
        picker.CurrentTechnique().Passes()[0].Apply();
        DrawQuad(0, 0, 1, 1, Color::White());
        EXPECT_EQ(Read(target)[0], expected);
    }
}
