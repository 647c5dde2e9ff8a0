/*
 * Moves a rectangle of four floats between memory, the binary sheet format and the reflected
 * fields, without checking for empty or negative sizes. The reading constructor and ToBinary share
 * the order x, y, w, h.
 */
#pragma once
#include "ContentReader.h"
#include "ContentWriter.h"
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Graphics {

// A rectangle in texture pixels: top-left corner, width, height.
struct SpriteRect {
    // Initialisation follows this order of declaration, so moving a field would change which float
    // of the input it receives.
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    SpriteRect() = default;
    SpriteRect(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
    explicit SpriteRect(Framework::ContentReader& input)
        : x(input.ReadSingle()), y(input.ReadSingle()), w(input.ReadSingle()), h(input.ReadSingle())
    {
    }

    void ToBinary(Framework::ContentWriter& output) const
    {
        output.WriteSingle(x);
        output.WriteSingle(y);
        output.WriteSingle(w);
        output.WriteSingle(h);
    }
    static void Describe(Reflection::TypeBuilder<SpriteRect>& type)
    {
        type.Name("Zividuz.Graphics.SpriteRect", vorluneModule);
        type.Field("x", &SpriteRect::x);
        type.Field("y", &SpriteRect::y);
        type.Field("w", &SpriteRect::w);
        type.Field("h", &SpriteRect::h);
    }

};

} // namespace Zividuz::Graphics
