#pragma once

namespace Framework {

enum class PrimitiveType { TriangleList, TriangleStrip, LineList, LineStrip, PointList };

// Vertices (or indices) that primitiveCount primitives of this type consume.
constexpr int VertexCountOf(PrimitiveType type, int primitiveCount)
{
    switch (type) {
    case PrimitiveType::TriangleList: return primitiveCount * 3;
    case PrimitiveType::TriangleStrip: return primitiveCount + 2;
    case PrimitiveType::LineList: return primitiveCount * 2;
    case PrimitiveType::LineStrip: return primitiveCount + 1;
    case PrimitiveType::PointList: return primitiveCount;
    }
    return 0;
}

} // namespace Framework
