/*
 * Holds a pair of floats that reads and writes itself in binary as x, then y, and describes the
 * same two fields for reflection.
 */
#pragma once
#include "ContentReader.h"
#include "ContentWriter.h"
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Graphics {

struct SpritePoint {
    // The reading constructor fills the members in this order of declaration, which must match
    // ToBinary.
    float x = 0.0f;
    float y = 0.0f;

    SpritePoint() = default;
    SpritePoint(float x, float y) : x(x), y(y) {}
    explicit SpritePoint(Framework::ContentReader& input) : x(input.ReadSingle()), y(input.ReadSingle()) {}

    void ToBinary(Framework::ContentWriter& output) const
    {
        output.WriteSingle(x);
        output.WriteSingle(y);
    }
    static void Describe(Reflection::TypeBuilder<SpritePoint>& type)
    {
        type.Name("Zividuz.Graphics.SpritePoint", vorluneModule);
        type.Field("x", &SpritePoint::x);
        type.Field("y", &SpritePoint::y);
    }

};

} // namespace Zividuz::Graphics
