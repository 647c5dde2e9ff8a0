// First pass of the television filter, at picture size: encodes the picture as luma and two
// chroma channels (into a float target, chroma may be negative), smearing the chroma along
// the line the way a composite signal does. The carrier's phase crawls with Time.
#common
uniform vec2 PixelSize; // sample step: half a pixel across, two pixels down
uniform float Time;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;

const mat3 toYIQ = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);

void FragmentMain()
{
    vec4 centre = texture(Texture, uv) * color;
    vec3 yiq = toYIQ * centre.rgb;
    // Chroma from five taps along the line, weighted toward the middle.
    vec2 chroma = vec2(0.0);
    float total = 0.0;
    for (int i = -2; i <= 2; ++i) {
        float w = 3.0 - abs(float(i));
        vec3 tap = toYIQ * (texture(Texture, uv + vec2(float(i) * PixelSize.x, 0.0)) * color).rgb;
        chroma += tap.yz * w;
        total += w;
    }
    chroma /= total;
    // A small phase error that changes every line and every half step of Time.
    float line = floor(uv.y * 2.0 / PixelSize.y);
    float phase = 0.06 * sin(line * 1.7 + Time * 3.1);
    float c = cos(phase), s = sin(phase);
    chroma = vec2(c * chroma.x - s * chroma.y, s * chroma.x + c * chroma.y);
    outColor = vec4(yiq.x, chroma, centre.a);
}
