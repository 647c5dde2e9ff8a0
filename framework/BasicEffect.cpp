/*
 * Draws geometry with one combined matrix and an optional texture and vertex colour. Each setter
 * stores its value and passes it straight to the matching shader parameter, so no separate apply
 * step is needed here. The colour starts as the vertex colour or white and is multiplied by the
 * texture when that is enabled.
 */
#include "BasicEffect.h"

#include "GraphicsDevice.h"
#include "Texture2D.h"

namespace Framework {

namespace {

// Text-built effects cannot include, so the vertex stage is written out here.
constexpr std::string_view BasicEffectSource = R"(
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
uniform bool TextureEnabled;
uniform bool VertexColorEnabled;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 result = VertexColorEnabled ? color : vec4(1.0);
    if (TextureEnabled)
        result *= texture(Texture, uv);
    outColor = result;
}
)";

} // namespace

// Sends the starting values to the shader. With both switches off, it draws plain white.
BasicEffect::BasicEffect(GraphicsDevice& device) : Effect(device, BasicEffectSource, "BasicEffect")
{
    UpdateMatrix();
    SetTextureEnabled(false);
    SetVertexColorEnabled(false);
}

void BasicEffect::SetWorld(const Matrix& value)
{
    world = value;
    UpdateMatrix();
}

void BasicEffect::SetView(const Matrix& value)
{
    view = value;
    UpdateMatrix();
}

void BasicEffect::SetProjection(const Matrix& value)
{
    projection = value;
    UpdateMatrix();
}

void BasicEffect::SetTexture(const Texture2D* value)
{
    // Only the pointer is kept, and setting it does not switch sampling on; SetTextureEnabled does
    // that.
    texture = value;
    if (EffectParameter* p = Parameters()["Texture"])
        p->SetValue(value);
}

void BasicEffect::SetTextureEnabled(bool value)
{
    textureEnabled = value;
    if (EffectParameter* p = Parameters()["TextureEnabled"])
        p->SetValue(value);
}

void BasicEffect::SetVertexColorEnabled(bool value)
{
    vertexColorEnabled = value;
    if (EffectParameter* p = Parameters()["VertexColorEnabled"])
        p->SetValue(value);
}

void BasicEffect::UpdateMatrix()
{
    // Matrix products depend on their order, so world, view and projection must stay as they are.
    if (EffectParameter* p = Parameters()["WorldViewProjection"])
        p->SetValue(world * view * projection);
}

} // namespace Framework
