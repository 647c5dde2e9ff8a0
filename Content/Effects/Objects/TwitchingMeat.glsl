// The menu backgrounds' distortion: each texel of the sprite is read a little off its place, by
// the red and green channels of the twitch map around 0.5, the map read along a coordinate that
// drifts with Time (0 to 2). The shift swells and fades with a pulse of Time, so a twitch pass
// wobbles the meat and settles again.
#common
uniform mat4 WorldViewProjection;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = WorldViewProjection * inPosition;
    color = inColor;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
uniform sampler2D TwitchMap;
uniform float Time;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 drift = uv * 1.7 + vec2(Time * 0.5, Time * 0.25);
    vec2 shift = texture(TwitchMap, drift).rg - vec2(0.5);
    float pulse = abs(sin(Time * 3.14159265));
    vec4 c = texture(Texture, uv + shift * (0.012 * pulse)) * color;
    // As the sprite effect: an all-zero texel must not write depth over what lies behind it.
    if (all(equal(c, vec4(0.0))))
        discard;
    outColor = c;
}
