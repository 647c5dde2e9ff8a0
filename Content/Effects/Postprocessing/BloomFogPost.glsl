// The composition: the unblurred picture (ScreenTexture, unit 3, point sampled) lit by the
// light map, plus bloom from the blurred picture (the sprite texture) where its brightness
// passes the threshold (the blur has already spread and dimmed the bright parts), then the
// fog laid over (premultiplied).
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
    vec3 rgb = scene.rgb * light + bloom;
    rgb = rgb * (1.0 - fog.a) + fog.rgb;
    outColor = vec4(rgb, max(scene.a, fog.a));
}
