/*
 * Pairs a 16-byte vertex with its layout, which is built on the first call to Declaration and
 * shared by reference afterwards.
 */
#pragma once
#include "Color.h"
#include "Vector3.h"
#include "VertexDeclaration.h"

namespace Framework {

struct VertexPositionColor {
    Vector3 Position;
    Framework::Color Color;

    static const VertexDeclaration& Declaration()
    {
        static const VertexDeclaration d(16, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
                                              {12, VertexElementFormat::Color, VertexElementUsage::Color, 0}});
        return d;
    }
};
// The stride and offsets above are literals, so padding must stop the build.
static_assert(sizeof(VertexPositionColor) == 16);

} // namespace Framework
