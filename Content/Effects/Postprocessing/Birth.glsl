// Birth: a ripple that bends the picture and a glow around Position (screen pixels), by Level.
#common
uniform float Level;
uniform vec2 Position;
uniform vec2 ScreenScaler;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    float level = clamp(Level, 0.0, 1.0);
    vec2 offset = uv * ScreenScaler - Position;
    float d = length(offset);
    vec2 direction = d > 0.0 ? offset / d : vec2(0.0);
    float wave = sin(d * 0.12 - level * 12.0) * level * 3.0;
    vec2 scaler = max(ScreenScaler, vec2(1.0));
    vec4 c = texture(Texture, uv + direction * wave / scaler) * color;
    float glow = exp(-d / 48.0) * level;
    outColor = vec4(c.rgb + vec3(1.0, 0.85, 0.7) * glow * c.a, c.a);
}
