// Text through the framework sprite batch: glyph coverage (premultiplied white) times the
// text colour. The batch hands its transform times its projection to MatrixTransform.
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    // Text is depth-tested with the sprites: the empty space around a glyph writes no depth.
    if (all(equal(c, vec4(0.0))))
        discard;
    outColor = c;
}
