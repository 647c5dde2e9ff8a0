// Scales the pixel picture by a factor that is not whole while keeping pixels crisp: each
// picture pixel stays flat in its middle and only its outermost screen pixel blends with the
// neighbour, through the linear sampler.
#common
uniform mat4 MatrixTransform;
uniform vec2 PixelSize;    // picture size in pixels
uniform vec2 InvPixelSize; // one over it
uniform vec2 ScreenSize;   // size of the picture on the screen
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
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec2 texel = uv * PixelSize;
    vec2 scale = max(ScreenSize * InvPixelSize, vec2(1.0));
    vec2 fromCentre = fract(texel) - 0.5;
    vec2 plateau = 0.5 - 0.5 / scale;
    vec2 edge = (fromCentre - clamp(fromCentre, -plateau, plateau)) * scale + 0.5;
    outColor = texture(Texture, (floor(texel) + edge) * InvPixelSize) * color;
}
