#pragma once
#include "Color.h"
#include "Vector2.h"
#include "Vector3.h"
#include "VertexDeclaration.h"
#include <cstdint>

namespace Zividuz::Graphics {

// A textured vertex with two more coordinate sets that carry per-quad data to shaders.
struct VertexPositionColorMultiTexture {
    Framework::Vector3 Position;
    Framework::Color Color;
    Framework::Vector2 TextureCoordinate1;
    Framework::Vector2 TextureCoordinate2;
    Framework::Vector2 TextureCoordinate3;

    static const Framework::VertexDeclaration& VertexDeclaration();
    // The fields' hashes combined in order: h = h × 397 XOR next.
    int32_t GetHashCode() const;
};
static_assert(sizeof(VertexPositionColorMultiTexture) == 40);

} // namespace Zividuz::Graphics
