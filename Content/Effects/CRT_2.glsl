// Second pass of the television filter, at up to twice the picture size: decodes luma and
// chroma back to colour with a soft horizontal beam, and darkens the gap between scan lines.
#common
uniform vec2 PixelSize; // sample step: two fifths of a pixel across, two pixels down
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;

const mat3 toRGB = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);

void FragmentMain()
{
    vec4 signal = texture(Texture, uv) * 0.5;
    signal += texture(Texture, uv - vec2(PixelSize.x, 0.0)) * 0.25;
    signal += texture(Texture, uv + vec2(PixelSize.x, 0.0)) * 0.25;
    vec3 rgb = clamp(toRGB * signal.xyz, 0.0, 1.0);
    // Position inside the picture's row: bright in the middle, dimmer toward its edges.
    float row = fract(uv.y * 2.0 / PixelSize.y);
    float beam = mix(0.7, 1.0, smoothstep(0.0, 0.35, 0.5 - abs(row - 0.5)));
    outColor = vec4(rgb * beam, 1.0) * color;
}
