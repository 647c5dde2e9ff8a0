// Text through the framework sprite batch: glyph coverage (premultiplied white) times the
// text colour. The batch hands its transform times its projection to MatrixTransform.
#common
uniform mat4 MatrixTransform;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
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
    // Text is depth-tested with the sprites: the empty space around a glyph writes no depth.
    if (all(equal(c, vec4(0.0))))
        discard;
    outColor = c;
}
