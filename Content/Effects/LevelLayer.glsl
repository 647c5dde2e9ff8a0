// One 256 × 256 look texture of a tile layer, placed on the low-resolution screen: the quad's
// texture pixels minus Offset (the camera's position relative to the texture) give the screen.
#common
uniform mat4 WorldViewProjection;
uniform vec2 Offset;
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
    outColor = texture(Texture, uv);
}
