// The picture toward black: Level 0 leaves it, 1 or more gives black.
#common
uniform float Level;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    outColor = vec4(c.rgb * (1.0 - clamp(Level, 0.0, 1.0)), c.a);
}
