// Light meshes into the light map, drawn additively: the falloff texture times the light's
// colour, which arrives in the normal slot (already scaled by intensity and the vertex alpha).
#common
uniform mat4 WorldViewProjection;
#vertex
in vec4 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec3 light;
out vec2 uv;
void VertexMain()
{
    gl_Position = WorldViewProjection * inPosition;
    light = inNormal;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec3 light;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    outColor = vec4(light * texture(Texture, uv).r, 1.0);
}
