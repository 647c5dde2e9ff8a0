// The transition: black grows from the cell borders of the pattern (VoronoiTexture's red:
// 0 on a border, 1 deep inside a cell) as Level rises, faster toward the picture's edges while
// the cells are drawn into their ring (Animation; Ratio = height / width keeps that round).
// Level 0 leaves the picture; Level 1 covers it.
#common
uniform float Ratio;
uniform float Level;
uniform float Animation;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform sampler2D VoronoiTexture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    float pattern = texture(VoronoiTexture, uv).r;
    float level = clamp(Level, 0.0, 1.0);
    float edge = length((uv - 0.5) * vec2(1.0, Ratio)) * clamp(Animation, 0.0, 1.0) * 0.3;
    float cover = clamp((level * 1.25 + edge * level - pattern) * 10.0, 0.0, 1.0);
    outColor = vec4(c.rgb * (1.0 - cover), mix(c.a, 1.0, cover));
}
