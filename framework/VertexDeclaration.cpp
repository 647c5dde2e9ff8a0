/*
 * Checks a vertex layout as it is built, and maps usages to shader input locations and formats to
 * byte sizes. The constructor puts the elements through both static look-ups and throws
 * GraphicsException at the first that leaves the stride or has no location.
 */
#include "VertexDeclaration.h"

#include "GraphicsException.h"

#include <string>

namespace Framework {

VertexDeclaration::VertexDeclaration(int vertexStride, std::vector<VertexElement> vertexElements)
    : stride(vertexStride), elements(std::move(vertexElements))
{
    for (const VertexElement& e : elements) {
        // An element may end exactly at the stride: with 20 bytes, a Vector2 at offset 12 ends at
        // 20 and passes, while one at 16 ends at 24 and throws.
        if (e.Offset < 0 || e.Offset + static_cast<int>(SizeOf(e.Format)) > stride)
            throw GraphicsException("Vertex element at offset " + std::to_string(e.Offset) +
                                    " does not fit a vertex of " + std::to_string(stride) + " bytes.");
        if (InputLocation(e.Usage, e.UsageIndex) < 0)
            throw GraphicsException("Vertex element usage index " + std::to_string(e.UsageIndex) + " is not supported.");
    }
}

int VertexDeclaration::InputLocation(VertexElementUsage usage, int index)
{
    // Each usage owns count locations from base on: TextureCoordinate 2 gives 3 + 2 = 5, while
    // Color 2 lies past its two and gives -1.
    auto within = [index](int base, int count) { return index >= 0 && index < count ? base + index : -1; };
    switch (usage) {
    case VertexElementUsage::Position: return within(0, 1);
    case VertexElementUsage::Color: return within(1, 2);
    case VertexElementUsage::TextureCoordinate: return within(3, 8);
    case VertexElementUsage::Normal: return within(11, 1);
    case VertexElementUsage::Tangent: return within(12, 1);
    case VertexElementUsage::BlendIndices: return within(13, 1);
    case VertexElementUsage::BlendWeight: return within(14, 1);
    }
    return -1;
}

std::size_t VertexDeclaration::SizeOf(VertexElementFormat format)
{
    switch (format) {
    case VertexElementFormat::Single: return 4;
    case VertexElementFormat::Vector2: return 8;
    case VertexElementFormat::Vector3: return 12;
    case VertexElementFormat::Vector4: return 16;
    case VertexElementFormat::Color: return 4;
    case VertexElementFormat::Byte4: return 4;
    case VertexElementFormat::Short2: return 4;
    case VertexElementFormat::Short4: return 8;
    case VertexElementFormat::HalfVector2: return 4;
    case VertexElementFormat::HalfVector4: return 8;
    }
    return 0;
}

} // namespace Framework
