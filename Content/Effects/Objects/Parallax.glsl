// A chamber's parallax picture: the batch sprite, its texture coordinate kept inside Clamps
// (u min, u max, v min, v max) before the wrapping sampler reads it. A repeating axis has
// infinite bounds and wraps; the others stay 0.6 texel inside the picture.
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform vec4 Clamps;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 kept = vec2(clamp(uv.x, Clamps.x, Clamps.y), clamp(uv.y, Clamps.z, Clamps.w));
    outColor = texture(Texture, kept) * color;
}
