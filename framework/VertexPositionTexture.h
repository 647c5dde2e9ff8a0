/*
 * Pairs a 20-byte vertex with its layout, built once on first use and then shared by reference.
 */
#pragma once
#include "Vector2.h"
#include "Vector3.h"
#include "VertexDeclaration.h"

namespace Framework {

struct VertexPositionTexture {
    Vector3 Position;
    Vector2 TextureCoordinate;

    static const VertexDeclaration& Declaration()
    {
        // The texture coordinate follows the 12 position bytes directly: 12 + 8 = 20.
        static const VertexDeclaration d(20, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
                                              {12, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0}});
        return d;
    }
};
static_assert(sizeof(VertexPositionTexture) == 20);

} // namespace Framework
