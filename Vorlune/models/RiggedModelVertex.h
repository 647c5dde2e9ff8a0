/*
 * Defines one rigged-mesh vertex twice, as a struct and as the declaration that describes its
 * bytes to the graphics device, with compile-time checks on the struct's side. A field that is
 * added, moved or resized needs the same change in the stride, the element offsets and the checks.
 */
#pragma once
#include "Vector2.h"
#include "Vector3.h"
#include "VertexDeclaration.h"

#include <array>
#include <cstdint>

namespace Zividuz::Graphics3D {

// The one vertex layout every rigged mesh uses: four bones per vertex, each with its weight.
struct RiggedModelVertex {
    Framework::Vector3 Position;
    std::array<uint8_t, 4> BlendIndices{};
    std::array<float, 4> BlendWeight{};
    Framework::Vector3 Normal;
    Framework::Vector2 TextureCoordinate;

    static const Framework::VertexDeclaration& Declaration()
    {
        using Framework::VertexElementFormat;
        using Framework::VertexElementUsage;
        // The sizes add up as 12 + 4 + 16 + 12 + 8 = 52 bytes, so each offset is the sum of the
        // sizes before it.
        static const Framework::VertexDeclaration d(
            52, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
                 {12, VertexElementFormat::Byte4, VertexElementUsage::BlendIndices, 0},
                 {16, VertexElementFormat::Vector4, VertexElementUsage::BlendWeight, 0},
                 {32, VertexElementFormat::Vector3, VertexElementUsage::Normal, 0},
                 {44, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0}});
        return d;
    }
};
static_assert(sizeof(RiggedModelVertex) == 52);
static_assert(offsetof(RiggedModelVertex, BlendWeight) == 16);
static_assert(offsetof(RiggedModelVertex, Normal) == 32);
static_assert(offsetof(RiggedModelVertex, TextureCoordinate) == 44);

} // namespace Zividuz::Graphics3D
