/*
 * Pairs a 24-byte vertex with its layout, built once on first use and then shared by reference.
 */
#pragma once
#include "Color.h"
#include "Vector2.h"
#include "Vector3.h"
#include "VertexDeclaration.h"

namespace Framework {

struct VertexPositionColorTexture {
    Vector3 Position;
    Framework::Color Color;
    Vector2 TextureCoordinate;

    static const VertexDeclaration& Declaration()
    {
        // Position takes bytes 0 to 11, the colour 12 to 15 and the texture coordinate 16 to 23,
        // which fills the stride.
        static const VertexDeclaration d(24, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
                                              {12, VertexElementFormat::Color, VertexElementUsage::Color, 0},
                                              {16, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0}});
        return d;
    }
};
static_assert(sizeof(VertexPositionColorTexture) == 24);

} // namespace Framework
