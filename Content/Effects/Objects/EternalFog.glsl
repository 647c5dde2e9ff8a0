// Eternal fog: each quad adds its vertex colour weighed by the radial gradient, the weight
// quantised through the 4 x 4 ordered dither tiled over the screen's pixels (additive blending
// multiplies by the output's alpha). The gradient is texture unit 0 and the
// dither unit 1: the samplers are declared in that order.
#common
uniform mat4 MatrixTransform;
// Screen pixels per dither tile, halved (clip space spans 2).
uniform vec2 DitherScaler;
// The camera's pixel offset modulo 4, so the pattern stays fixed to the world.
uniform vec2 DitherOffset;
#vertex
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
out vec2 ditherUv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    color = inColor;
    uv = inTexCoord;
    ditherUv = (gl_Position.xy / gl_Position.w) * DitherScaler + DitherOffset * 0.25;
}
#fragment
uniform sampler2D Gradient;
uniform sampler2D Dither;
in vec4 color;
in vec2 uv;
in vec2 ditherUv;
out vec4 outColor;
void FragmentMain()
{
    float threshold = texture(Dither, ditherUv).r;
    float weight = color.a * texture(Gradient, uv).r;
    outColor = vec4(color.rgb, floor(weight * 16.0 + threshold) / 16.0);
}
