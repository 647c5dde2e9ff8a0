// The darkness outside the current chamber: vertex colours only.
#common
uniform mat4 WorldViewProjection;
#vertex
in vec4 inPosition;
in vec4 inColor;
out vec4 color;
void VertexMain()
{
    gl_Position = WorldViewProjection * inPosition;
    color = inColor;
}
#fragment
in vec4 color;
out vec4 outColor;
void FragmentMain()
{
    outColor = color;
}
