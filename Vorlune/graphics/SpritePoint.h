/*
 * A 2D point stored in binary as two consecutive floats.
 */
#pragma once
#include "ContentReader.h"
#include "ContentWriter.h"

namespace Zividuz::Graphics {

struct SpritePoint {
    float x = 0.0f;
    float y = 0.0f;

    SpritePoint() = default;
    SpritePoint(float x, float y) : x(x), y(y) {}
    // Members initialise in declaration order, so x must stay declared before y to match ToBinary.
    explicit SpritePoint(Framework::ContentReader& input) : x(input.ReadSingle()), y(input.ReadSingle()) {}

    void ToBinary(Framework::ContentWriter& output) const
    {
        output.WriteSingle(x);
        output.WriteSingle(y);
    }
};

} // namespace Zividuz::Graphics
