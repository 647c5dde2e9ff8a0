// The vertex stage of a sprite drawn through a batch: the position through MatrixTransform,
// the vertex colour and texture coordinate handed on as `color` and `uv`. For #include only.
#vertex
uniform mat4 MatrixTransform;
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
