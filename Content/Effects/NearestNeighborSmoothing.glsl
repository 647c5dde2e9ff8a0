// Scales the pixel picture by a factor that is not whole while keeping pixels crisp: each
// picture pixel stays flat in its middle and only its outermost screen pixel blends with the
// neighbour, through the linear sampler.
#common
uniform vec2 PixelSize;    // picture size in pixels
uniform vec2 InvPixelSize; // one over it
uniform vec2 ScreenSize;   // size of the picture on the screen
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 texel = uv * PixelSize;
    vec2 scale = max(ScreenSize * InvPixelSize, vec2(1.0));
    vec2 fromCentre = fract(texel) - 0.5;
    vec2 plateau = 0.5 - 0.5 / scale;
    vec2 edge = (fromCentre - clamp(fromCentre, -plateau, plateau)) * scale + 0.5;
    outColor = texture(Texture, (floor(texel) + edge) * InvPixelSize) * color;
}
