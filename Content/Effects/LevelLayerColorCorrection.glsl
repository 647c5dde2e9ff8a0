// Copies a generated look block into its chamber texture with the look's colour correction:
// Hue turns the hue (in turns), Saturation and Value are added to those of each texel. Alpha
// carries the wall depth and passes unchanged.
#common
uniform mat4 MatrixTransform;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    color = inColor;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
uniform float Hue;
uniform float Saturation;
uniform float Value;
in vec4 color;
in vec2 uv;
out vec4 outColor;
vec3 ToHsv(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 ToRgb(vec3 c)
{
    vec4 k = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + k.xyz) * 6.0 - k.www);
    return c.z * mix(k.xxx, clamp(p - k.xxx, 0.0, 1.0), c.y);
}
void FragmentMain()
{
    vec4 texel = texture(Texture, uv) * color;
    vec3 hsv = ToHsv(texel.rgb);
    hsv.x = fract(hsv.x + Hue);
    hsv.y = clamp(hsv.y + Saturation, 0.0, 1.0);
    hsv.z = clamp(hsv.z + Value, 0.0, 1.0);
    outColor = vec4(ToRgb(hsv), texel.a);
}
