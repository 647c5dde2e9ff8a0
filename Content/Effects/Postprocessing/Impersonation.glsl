// Possession: the picture outside a circle of radius Distance around Position (screen
// pixels) darkens and loses colour, with a faint ring at the edge, by Level.
#common
uniform float Level;
uniform vec2 Position;
uniform float Distance;
uniform vec2 ScreenScaler;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    float d = length(uv * ScreenScaler - Position);
    float outside = smoothstep(Distance, Distance + 48.0, d);
    float ring = exp(-abs(d - Distance) * 0.15) * 0.25;
    float level = clamp(Level, 0.0, 1.0);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 rgb = mix(c.rgb, vec3(grey) * 0.45, outside * level);
    rgb += vec3(0.55, 0.2, 0.9) * ring * level * c.a;
    outColor = vec4(rgb, c.a);
}
