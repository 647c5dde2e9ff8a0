#pragma once
#include <cstdint>

namespace Framework {

enum class PrimitiveType { TriangleList, TriangleStrip, LineList, LineStrip, PointList };

// Vertices (or indices) that primitiveCount primitives of this type consume.
// 64-bit, so that a huge count is refused by the range checks instead of overflowing.
constexpr std::int64_t VertexCountOf(PrimitiveType type, int primitiveCount)
{
    const std::int64_t n = primitiveCount;
    switch (type) {
    case PrimitiveType::TriangleList: return n * 3;
    case PrimitiveType::TriangleStrip: return n + 2;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::PointList: return n;
    }
    return 0;
}

} // namespace Framework
