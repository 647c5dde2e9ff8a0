// The transition: black grows from the cell borders of the pattern (VoronoiTexture's red:
// 0 on a border, 1 deep inside a cell) as Level rises. Without the ring animation, Level 1
// covers the whole picture. Once the cells are drawn into their ring around the middle
// (Animation), the cover keeps to the picture's edges: a frame of cells around a clear middle,
// formed within the first third of the animation, about as fast as the points reach the ring.
// Distances to the edges are in picture widths (Ratio = height / width), so the frame is
// equally thick on every side.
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
    float framed = smoothstep(0.0, 0.3, clamp(Animation, 0.0, 1.0));
    vec2 toEdge = (0.5 - abs(uv - 0.5)) * vec2(1.0, Ratio);
    float frame = 1.0 - smoothstep(0.04, 0.16, min(toEdge.x, toEdge.y));
    float strength = level * mix(1.0, frame, framed);
    float cover = clamp((strength * 1.25 - pattern) * 10.0, 0.0, 1.0);
    outColor = vec4(c.rgb * (1.0 - cover), mix(c.a, 1.0, cover));
}
