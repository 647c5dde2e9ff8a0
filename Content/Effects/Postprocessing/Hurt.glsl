// Damage: a tint of Color creeping in from the edges by Level. Death: the picture darkens
// and loses its colour by Dead. Both 0 leave the picture.
#common
uniform float Level;
uniform vec3 Color;
uniform float Dead;
#include "Effects/Common/SpriteVertex.glsl"
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv) * color;
    vec2 fromCentre = (uv - 0.5) * 2.0;
    float edge = clamp(Level, 0.0, 1.0) * smoothstep(0.2, 1.4, length(fromCentre));
    vec3 rgb = mix(c.rgb, Color * c.a, edge * 0.7);
    float dead = clamp(Dead, 0.0, 1.0);
    float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
    rgb = mix(rgb, vec3(grey), dead) * (1.0 - 0.6 * dead);
    outColor = vec4(rgb, c.a);
}
