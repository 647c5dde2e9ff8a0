// Stamps into a tile layer's look: the sprite times the stamp colour, alpha included, so the
// blend states of the stamp modes see the colour's alpha.
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    outColor = texture(Texture, uv) * color;
}
