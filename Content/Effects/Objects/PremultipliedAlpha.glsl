// The standard sprite effect: the texture (premultiplied alpha) times the vertex colour.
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
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    // Sprites are depth-buffered, not sorted: a texel that adds nothing must not hide what lies
    // behind it. Colour with zero alpha still adds light, so only all-zero texels are dropped.
    if (all(equal(c, vec4(0.0))))
        discard;
    outColor = c;
}
