// One blur pass: the centre and the four diagonal neighbours one destination texel away
// (InvTexel), through the linear sampler, so each tap already averages four source texels.
#common
uniform vec2 InvTexel;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 t = InvTexel * 0.5;
    vec4 sum = texture(Texture, uv) * 4.0;
    sum += texture(Texture, uv + vec2(-t.x, -t.y));
    sum += texture(Texture, uv + vec2(t.x, -t.y));
    sum += texture(Texture, uv + vec2(-t.x, t.y));
    sum += texture(Texture, uv + vec2(t.x, t.y));
    outColor = sum * 0.125 * color;
}
