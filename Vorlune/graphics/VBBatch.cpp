/*
 * Collects quads as plain triangle lists in memory and turns them into write-only vertex buffers.
 * AddStaticSprite computes the four corners, expands them to six vertices and fills in colour and
 * texture coordinates. BatchDone then uploads what has gathered and empties the list, so quads
 * added later go into a further buffer. The two batch classes differ in vertex type but share the
 * corner, quad and upload code.
 */
#include "graphics/VBBatch.h"
#include "GraphicsDevice.h"

namespace Zividuz::Graphics {

using Framework::Vector2;

void VBBatch::PrepareVertices(const Engine::FloatRect& rect, Vector2 pivot, Vector2 direction, Vector2& p0,
                              Vector2& p1, Vector2& p2, Vector2& p3)
{
    const float x = rect.position.X;
    const float y = rect.position.Y;
    const float w = rect.size.X;
    const float h = rect.size.Y;
    // An unturned quad needs no pivot, and skipping the rotation keeps its corners free of
    // rounding from it.
    if (direction.X == 1.0f && direction.Y == 0.0f) {
        p0 = {x, y};
        p1 = {x + w, y};
        p2 = {x + w, y + h};
        p3 = {x, y + h};
        return;
    }
    const float c = direction.X;
    const float n = direction.Y;
    // Corners are taken relative to the pivot, turned, then moved back. Rect (10, 20) sized 4 by 2
    // with pivot (0.5, 0.5) has its centre at (12, 21) and its first corner at (-2, -1); direction
    // (0, 1) turns that corner to (13, 19).
    const Vector2 centre(x + pivot.X * w, y + pivot.Y * h);
    const float left = -pivot.X * w;
    const float right = (1.0f - pivot.X) * w;
    const float top = -pivot.Y * h;
    const float bottom = (1.0f - pivot.Y) * h;
    // The direction is used as given, so one that is not of length 1 also scales the quad.
    auto turn = [&](float lx, float ly) {
        return Vector2(centre.X + (lx * c - ly * n), centre.Y + (lx * n + ly * c));
    };
    p0 = turn(left, top);
    p1 = turn(right, top);
    p2 = turn(right, bottom);
    p3 = turn(left, bottom);
}

void VBBatch::DisposeManaged()
{
    for (auto& buffer : vertexBuffers)
        buffer->Dispose();
}

// Defined here and not in the header, so it can be instantiated in this source file alone, by the
// two BatchDone methods.
template <class Vertex>
bool VBBatch::Upload(Framework::GraphicsDevice& device, std::vector<Vertex>& vertices,
                     const Framework::VertexDeclaration& declaration)
{
    if (vertices.empty())
        return false;
    auto buffer = std::make_unique<Framework::VertexBuffer>(device, declaration, static_cast<int>(vertices.size()),
                                                            Framework::BufferUsage::WriteOnly);
    buffer->SetData(std::span<const Vertex>(vertices));
    // Cleared after the upload, so that the next BatchDone does not send the same quads again.
    vertices.clear();
    vertexBuffers.push_back(std::move(buffer));
    return true;
}

namespace {

// Two triangles, 0-1-3 and 1-2-3, each corner with its place in the texture.
template <class Vertex, class Fill>
void AppendQuad(std::vector<Vertex>& vertices, const Vector2 (&p)[4], Fill fill)
{
    // Corners 1 and 3 form the shared diagonal and are written twice, giving six vertices a quad
    // and no need for an index buffer.
    static constexpr int order[6] = {0, 1, 3, 1, 2, 3};
    // Both tables are indexed by corner: corner 2, the far one, gets (1, 1).
    static constexpr float u[4] = {0, 1, 1, 0};
    static constexpr float v[4] = {0, 0, 1, 1};
    for (int corner : order) {
        Vertex& vertex = vertices.emplace_back();
        vertex.Position = {p[corner].X, p[corner].Y, 0.0f};
        fill(vertex, Vector2(u[corner], v[corner]));
    }
}

} // namespace

void VBBatchVertexPositionColorTexture::AddStaticSprite(const Engine::FloatRect& rect, Vector2 pivot,
                                                        Vector2 direction, Framework::Color color)
{
    Vector2 p[4];
    PrepareVertices(rect, pivot, direction, p[0], p[1], p[2], p[3]);
    AppendQuad(vertices, p, [&](Framework::VertexPositionColorTexture& vertex, Vector2 uv) {
        vertex.Color = color;
        vertex.TextureCoordinate = uv;
    });
}

bool VBBatchVertexPositionColorTexture::BatchDone(Framework::GraphicsDevice& device)
{
    return Upload(device, vertices, Framework::VertexPositionColorTexture::Declaration());
}

void VBBatchVertexPositionColorMultiTexture::AddStaticSprite(const Engine::FloatRect& rect, Vector2 pivot,
                                                             Vector2 direction, Framework::Color color,
                                                             Vector2 coordinate2, Vector2 coordinate3)
{
    Vector2 p[4];
    PrepareVertices(rect, pivot, direction, p[0], p[1], p[2], p[3]);
    AppendQuad(vertices, p, [&](VertexPositionColorMultiTexture& vertex, Vector2 uv) {
        vertex.Color = color;
        vertex.TextureCoordinate1 = uv;
        vertex.TextureCoordinate2 = coordinate2;
        vertex.TextureCoordinate3 = coordinate3;
    });
}

bool VBBatchVertexPositionColorMultiTexture::BatchDone(Framework::GraphicsDevice& device)
{
    return Upload(device, vertices, VertexPositionColorMultiTexture::VertexDeclaration());
}

} // namespace Zividuz::Graphics
