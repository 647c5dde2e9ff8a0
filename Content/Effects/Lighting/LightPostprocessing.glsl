// The lit picture: each channel of the scene times the light that reached its pixel.
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform sampler2D LightMap;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 scene = texture(Texture, uv) * color;
    outColor = vec4(scene.rgb * texture(LightMap, uv).rgb, scene.a);
}
