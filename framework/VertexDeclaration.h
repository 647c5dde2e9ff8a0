#pragma once
#include <cstddef>
#include <vector>

namespace Framework {

enum class VertexElementFormat { Single, Vector2, Vector3, Vector4, Color, Byte4, Short2, Short4, HalfVector2, HalfVector4 };

// What a vertex element feeds. Each (usage, index) pair has a fixed shader input location and
// name; see docs/architecture.md ("Effects").
enum class VertexElementUsage { Position, Color, TextureCoordinate, Normal, Tangent, BlendIndices, BlendWeight };

struct VertexElement {
    int Offset = 0;
    VertexElementFormat Format = VertexElementFormat::Vector3;
    VertexElementUsage Usage = VertexElementUsage::Position;
    int UsageIndex = 0;

    friend constexpr bool operator==(const VertexElement&, const VertexElement&) = default;
};

// The layout of one vertex: its size in bytes and its elements.
class VertexDeclaration {
public:
    VertexDeclaration() = default;
    VertexDeclaration(int vertexStride, std::vector<VertexElement> elements);

    int VertexStride() const { return stride; }
    const std::vector<VertexElement>& Elements() const { return elements; }

    // The shader input location of a usage (Position 0, Color 1 and 2, TextureCoordinate 3
    // to 10, Normal 11, Tangent 12, BlendIndices 13, BlendWeight 14); -1 when out of range.
    static int InputLocation(VertexElementUsage usage, int usageIndex);
    static std::size_t SizeOf(VertexElementFormat format);

    friend bool operator==(const VertexDeclaration&, const VertexDeclaration&) = default;

private:
    int stride = 0;
    std::vector<VertexElement> elements;
};

} // namespace Framework
