// Rigged models: four-bone skinning, then the model's world-view and the projection; the
// texture tinted by the model's colour.
#common
uniform mat4 WorldView;
uniform mat4 Projection;
uniform mat4 Bones[64];
uniform vec3 Color;
#vertex
in vec4 inPosition;
in vec4 inBlendIndices;
in vec4 inBlendWeight;
in vec2 inTexCoord;
out vec2 uv;
void VertexMain()
{
    // All four terms count, whatever their weights, as the bounding box on the CPU counts them.
    mat4 skin = Bones[int(inBlendIndices.x)] * inBlendWeight.x + Bones[int(inBlendIndices.y)] * inBlendWeight.y +
                Bones[int(inBlendIndices.z)] * inBlendWeight.z + Bones[int(inBlendIndices.w)] * inBlendWeight.w;
    vec4 p = skin * vec4(inPosition.xyz, 1.0);
    if (any(isnan(p))) {
        // A turned-off bone's matrix is all NaN: its vertices leave the clip volume, whatever
        // the driver would do with NaN.
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    } else {
        gl_Position = Projection * (WorldView * p);
    }
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec2 uv;
out vec4 outColor;
void FragmentMain()
{
    vec4 c = texture(Texture, uv);
    outColor = vec4(c.rgb * Color, c.a);
}
