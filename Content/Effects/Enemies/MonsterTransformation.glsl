// The victim's picture dissolving into the creature's flesh: the morph noise, drifting with
// Time, eats the picture where it lies below Progress, and a dark red rim runs ahead of the
// edge. Progress 0 shows the whole picture; from 1.2 on nothing is left.
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform sampler2D MorphTexture;
uniform float Progress;
uniform float Time;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 picture = texture(Texture, uv) * color;
    float noise = texture(MorphTexture, uv * 2.0 + vec2(Time, Time * 0.5)).r;
    float edge = noise - Progress;
    if (edge < 0.0 || picture.a <= 0.0)
        discard;
    float rim = 1.0 - smoothstep(0.0, 0.15, edge);
    vec3 flesh = vec3(0.55, 0.05, 0.08) * picture.a;
    outColor = vec4(mix(picture.rgb, flesh, rim), picture.a);
}
