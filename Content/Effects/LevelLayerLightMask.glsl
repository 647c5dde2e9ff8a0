// A tile layer's share of the light map: where the layer's look is solid, half of the light
// that reached it is replaced by the ambient colour, so walls glow less than open air.
#common
uniform mat4 WorldViewProjection;
uniform vec2 Offset;
uniform vec3 AmbientColor;
#vertex
in vec4 inPosition;
in vec2 inTexCoord;
out vec2 uv;
void VertexMain()
{
    gl_Position = WorldViewProjection * vec4(inPosition.xy - Offset, 0.0, 1.0);
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    float a = texture(Texture, uv).a * 0.5;
    outColor = vec4(AmbientColor * a, a);
}
