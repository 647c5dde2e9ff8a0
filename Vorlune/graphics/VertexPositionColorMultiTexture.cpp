/*
 * Describes the vertex's memory layout to the graphics device and hashes its fields. The
 * declaration is built on the first call and shared from then on.
 */
#include "graphics/VertexPositionColorMultiTexture.h"
#include <bit>

namespace Zividuz::Graphics {

using Framework::VertexElementFormat;
using Framework::VertexElementUsage;

const Framework::VertexDeclaration& VertexPositionColorMultiTexture::VertexDeclaration()
{
    static const Framework::VertexDeclaration declaration = [] {
        // The offsets must follow the struct's field order: 12 bytes of position, 4 of colour,
        // then three pairs of 8, which makes the 40 bytes asserted in the header.
        std::vector<Framework::VertexElement> elements{
            {0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
            {12, VertexElementFormat::Color, VertexElementUsage::Color, 0},
            {16, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0},
            {24, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 1},
            {32, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 2},
        };
        // The stride has to be summed before the elements are moved into the declaration.
        int stride = 0;
        for (const auto& e : elements)
            stride += static_cast<int>(Framework::VertexDeclaration::SizeOf(e.Format));
        return Framework::VertexDeclaration(stride, std::move(elements));
    }();
    return declaration;
}

namespace {

// Hashes as unsigned arithmetic, so the combination wraps instead of overflowing.
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f); // 0 and -0 hash alike, as they compare equal
}

uint32_t HashOf(Framework::Vector2 v)
{
    return Bits(v.X) ^ (Bits(v.Y) * 397u);
}

uint32_t HashOf(Framework::Vector3 v)
{
    return (Bits(v.X) * 397u ^ Bits(v.Y)) * 397u ^ Bits(v.Z);
}

} // namespace

int32_t VertexPositionColorMultiTexture::GetHashCode() const
{
    uint32_t h = HashOf(Position);
    // Multiplication binds tighter than XOR, so the running hash is scaled before the next field
    // is mixed in; swapping two fields therefore generally changes the result.
    h = h * 397u ^ Color.PackedValue();
    h = h * 397u ^ HashOf(TextureCoordinate1);
    h = h * 397u ^ HashOf(TextureCoordinate2);
    h = h * 397u ^ HashOf(TextureCoordinate3);
    return static_cast<int32_t>(h);
}

} // namespace Zividuz::Graphics
