// Colour grading through a 32 × 32 × 32 table laid out as a 1024 × 32 strip (blue picks the
// square, red the column in it, green the row), with the 4 × 4 ordered dither deciding
// between the two nearest table levels. The dither is tiled DitherMultiplier times across
// the picture, shifted by CameraOffset (a fraction of the picture) and turned by Normal, so
// it keeps still on the world while the camera moves. A level that falls exactly on a table
// step is never dithered: pure colours stay pure.
#common
uniform vec2 DitherMultiplier;
uniform vec2 Normal;
uniform vec2 CameraOffset;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform sampler2D LUT;
uniform sampler2D Dither;
in vec4 color;
in vec2 uv;
out vec4 outColor;
const float levels = 32.0;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    vec3 straight = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : c.rgb;
    vec2 tile = (uv + CameraOffset) * DitherMultiplier;
    tile = vec2(tile.x * Normal.x - tile.y * Normal.y, tile.x * Normal.y + tile.y * Normal.x);
    float threshold = texture(Dither, tile).r;
    vec3 scaled = straight * (levels - 1.0);
    vec3 base = floor(scaled);
    vec3 index = min(base + step(vec3(threshold), scaled - base), vec3(levels - 1.0));
    vec2 at = vec2((index.b * levels + index.r + 0.5) / (levels * levels), (index.g + 0.5) / levels);
    vec3 graded = texture(LUT, at).rgb;
    outColor = vec4(graded * c.a, c.a);
}
