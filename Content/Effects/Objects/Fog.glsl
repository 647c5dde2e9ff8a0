// A fog quad: its texture scrolls by the quad's velocity (second coordinate) over time from
// its offset (third coordinate), tinted by the vertex colour; drawn additively.
#common
uniform mat4 MatrixTransform;
uniform float Time;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
in vec2 inTexCoord1;
in vec2 inTexCoord2;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    color = inColor;
    uv = inTexCoord + inTexCoord2 + inTexCoord1 * Time;
}
#fragment
uniform sampler2D SpriteTexture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    outColor = texture(SpriteTexture, uv) * color;
}
