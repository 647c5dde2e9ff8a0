// A pseudo-3-D shift: the picture is pushed outward from its centre and along the camera's
// position by Amount; the sampler repeats it at the edges.
#common
uniform vec2 CameraPosition;
uniform float Amount;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 shift = (uv - 0.5) * Amount * 0.1 + CameraPosition * Amount * 0.001;
    outColor = texture(Texture, uv + shift) * color;
}
