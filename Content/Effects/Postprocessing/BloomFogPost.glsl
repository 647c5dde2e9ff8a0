// The composition: the unblurred picture (ScreenTexture, unit 3, point sampled), plus bloom
// from the blurred picture (the sprite texture) where its brightness passes the threshold (the
// blur has already spread and dimmed the bright parts), then the fog added. The fog buffer is
// cleared to opaque black and filled additively, so its colour is the fog's light and its alpha
// says nothing about coverage: using it as one would blank the whole picture.
// The picture arrives already lit by the light map; only the light above 1, which the 8-bit
// picture could not hold, is added here as glow. Lighting it a second time would square the
// ambient and leave a dark level black.
#common
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
uniform sampler2D FogTexture;
uniform sampler2D LightTexture;
uniform sampler2D ScreenTexture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
const float threshold = 0.3;
void FragmentMain()
{
    vec4 scene = texture(ScreenTexture, uv);
    vec3 light = texture(LightTexture, uv).rgb;
    vec4 fog = texture(FogTexture, uv);
    vec4 blurred = texture(Texture, uv) * color;
    float brightness = dot(blurred.rgb, vec3(0.299, 0.587, 0.114));
    vec3 bloom = blurred.rgb * max(brightness - threshold, 0.0) * 1.5;
    vec3 rgb = scene.rgb * (1.0 + max(light - 1.0, 0.0)) + bloom;
    rgb += fog.rgb;
    outColor = vec4(rgb, scene.a);
}
