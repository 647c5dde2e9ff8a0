#pragma once
#include "Color.h"
#include "Vector2.h"
#include "VertexBuffer.h"
#include "VertexPositionColorTexture.h"
#include "engine/objects/DisposableResource.h"
#include "engine/math/FloatRect.h"
#include "graphics/VertexPositionColorMultiTexture.h"
#include <memory>
#include <vector>

namespace Framework {
class GraphicsDevice;
}

namespace Zividuz::Graphics {

// Geometry that does not change while a level runs, built once into vertex buffers. Owners add
// whole-texture quads while loading, turn them into a buffer with BatchDone (as often as they
// like) and draw the buffers themselves.
class VBBatch : public Engine::DisposableResource {
public:
    using Vector2 = Framework::Vector2;

    const std::vector<std::unique_ptr<Framework::VertexBuffer>>& Buffers() const { return vertexBuffers; }

    // The corners of a quad turned by direction (cos, sin) about its pivot, a fraction of its size.
    static void PrepareVertices(const Engine::FloatRect& rect, Vector2 pivot, Vector2 direction, Vector2& p0,
                                Vector2& p1, Vector2& p2, Vector2& p3);

protected:
    void DisposeManaged() override;

    template <class Vertex>
    bool Upload(Framework::GraphicsDevice& device, std::vector<Vertex>& vertices,
                const Framework::VertexDeclaration& declaration);

    std::vector<std::unique_ptr<Framework::VertexBuffer>> vertexBuffers;
};

class VBBatchVertexPositionColorTexture : public VBBatch {
public:
    void AddStaticSprite(const Engine::FloatRect& rect, Vector2 pivot, Vector2 direction, Framework::Color color);
    // Turns the collected vertices into one more buffer; false when there are none.
    bool BatchDone(Framework::GraphicsDevice& device);
    const std::vector<Framework::VertexPositionColorTexture>& Vertices() const { return vertices; }

private:
    std::vector<Framework::VertexPositionColorTexture> vertices;
};

class VBBatchVertexPositionColorMultiTexture : public VBBatch {
public:
    // Every vertex of the quad carries the second and third coordinates.
    void AddStaticSprite(const Engine::FloatRect& rect, Vector2 pivot, Vector2 direction, Framework::Color color,
                         Vector2 coordinate2, Vector2 coordinate3);
    bool BatchDone(Framework::GraphicsDevice& device);
    const std::vector<VertexPositionColorMultiTexture>& Vertices() const { return vertices; }

private:
    std::vector<VertexPositionColorMultiTexture> vertices;
};

} // namespace Zividuz::Graphics
