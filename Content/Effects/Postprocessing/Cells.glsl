// One Voronoi layer: 1 inside a cell, falling to 0 on the borders between the two nearest of
// the eight points (Cells, in picture fractions; Ratio = width / height keeps the cells round).
// The result is the darker of this layer and the previous layers (the sprite texture's red),
// which InitColor 1 replaces with white for the first layer.
#common
uniform float InitColor;
uniform float Ratio;
uniform vec2 Cells[8];
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 p = vec2(uv.x * Ratio, uv.y);
    float nearest = 1e9;
    float second = 1e9;
    for (int i = 0; i < 8; ++i) {
        float d = distance(p, vec2(Cells[i].x * Ratio, Cells[i].y));
        if (d < nearest) {
            second = nearest;
            nearest = d;
        } else if (d < second) {
            second = d;
        }
    }
    float layer = clamp((second - nearest) * 12.0, 0.0, 1.0);
    float previous = max(texture(Texture, uv).r * color.r, InitColor);
    float value = min(previous, layer);
    outColor = vec4(value, value, value, 1.0);
}
