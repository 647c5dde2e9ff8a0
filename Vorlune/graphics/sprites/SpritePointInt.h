/*
 * Holds a pair of 32-bit integers that reads and writes itself in binary as x, then y, and
 * describes the same two fields for reflection.
 */
#pragma once
#include "ContentReader.h"
#include "ContentWriter.h"
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>

namespace Zividuz::Graphics {

struct SpritePointInt {
    // The reading constructor fills the members in this order of declaration, which must match
    // ToBinary.
    int32_t x = 0;
    int32_t y = 0;

    SpritePointInt() = default;
    SpritePointInt(int32_t x, int32_t y) : x(x), y(y) {}
    explicit SpritePointInt(Framework::ContentReader& input) : x(input.ReadInt32()), y(input.ReadInt32()) {}

    void ToBinary(Framework::ContentWriter& output) const
    {
        output.WriteInt32(x);
        output.WriteInt32(y);
    }
    static void Describe(Reflection::TypeBuilder<SpritePointInt>& type)
    {
        type.Name("Zividuz.Graphics.SpritePointInt", vorluneModule);
        type.Field("x", &SpritePointInt::x);
        type.Field("y", &SpritePointInt::y);
    }

};

} // namespace Zividuz::Graphics
