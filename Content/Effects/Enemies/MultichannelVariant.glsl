// Multichannel sprites in a colour variant. The page keeps three sprite pages in its red, green
// and blue channels; the vertex colour's red, green and blue select the channel to read, its
// alpha the variant's column of "Variant". The channel's value picks the row of that column,
// so one page is recoloured by every variant.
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
uniform sampler2D Variant;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    float value = dot(texture(Texture, uv).rgb, color.rgb);
    // Black is the page's background: nothing is drawn there.
    if (value <= 0.0)
        discard;
    // Fetched, not filtered: neighbouring columns are other variants.
    ivec2 size = textureSize(Variant, 0);
    int column = clamp(int(color.a * float(size.x)), 0, size.x - 1);
    int row = clamp(int(value * float(size.y - 1) + 0.5), 0, size.y - 1);
    vec4 c = texelFetch(Variant, ivec2(column, row), 0);
    outColor = vec4(c.rgb * c.a, c.a);
}
