// A pool's surface strip: the texture scrolls slowly through the water, darkening with depth
// below the waves, and a bright rim follows the moving surface line. The normal carries the
// texture's u along the pool in x and, in y, the height below the surface over the texture's
// height (the wave height at the top vertices), so the rim is measured from the wave itself.
#common
uniform mat4 WorldViewProjection;
uniform float Time;
#vertex
in vec4 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec2 uv;
out float depth;
void VertexMain()
{
    gl_Position = WorldViewProjection * inPosition;
    uv = vec2(inNormal.x + Time, inTexCoord.y + Time * 0.5);
    depth = inNormal.y;
}
#fragment
uniform sampler2D Texture;
uniform vec4 Color;
uniform vec4 ColorHighlight;
in vec2 uv;
in float depth;
out vec4 outColor;
void FragmentMain()
{
    float pattern = texture(Texture, uv).r;
    float rim = clamp(1.0 - abs(depth) * 24.0, 0.0, 1.0);
    vec4 body = Color * (0.8 + 0.4 * pattern);
    vec4 lit = mix(body, ColorHighlight, rim * ColorHighlight.a);
    outColor = vec4(lit.rgb * lit.a, lit.a);
}
