// The hive place's glow: the glow sprite (premultiplied alpha) times the vertex colour, pulsing
// with "Sine" (about 0 to 4: the creature's closeness and the slow wave of the nest).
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
uniform float Sine;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color * clamp(0.35 + 0.2 * Sine, 0.0, 1.0);
    // As the sprite effect: an all-zero texel must not write depth over what lies behind it.
    if (all(equal(c, vec4(0.0))))
        discard;
    outColor = c;
}
