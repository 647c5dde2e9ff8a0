/*
 * Moves an attachment point and its direction between memory, the binary sheet format and the
 * reflected fields, as four floats that are neither checked nor normalised on the way. The reading
 * constructor and ToBinary must agree on the order x, y, nx, ny.
 */
#pragma once
#include "ContentReader.h"
#include "ContentWriter.h"
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Graphics {

// Attachment point in pixels and its direction as authored: not necessarily of unit length,
// and (0, 0) for "no direction".
struct SpriteAttachmentFile {
    // Members are initialised in the order of declaration, so this order, not the initialiser
    // list, decides which float of the input goes where.
    float x = 0.0f;
    float y = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;

    SpriteAttachmentFile() = default;
    SpriteAttachmentFile(float x, float y, float nx, float ny) : x(x), y(y), nx(nx), ny(ny) {}
    explicit SpriteAttachmentFile(Framework::ContentReader& input)
        : x(input.ReadSingle()), y(input.ReadSingle()), nx(input.ReadSingle()), ny(input.ReadSingle())
    {
    }

    void ToBinary(Framework::ContentWriter& output) const
    {
        output.WriteSingle(x);
        output.WriteSingle(y);
        output.WriteSingle(nx);
        output.WriteSingle(ny);
    }
    static void Describe(Reflection::TypeBuilder<SpriteAttachmentFile>& type)
    {
        type.Name("Zividuz.Graphics.SpriteAttachmentFile", vorluneModule);
        type.Field("x", &SpriteAttachmentFile::x);
        type.Field("y", &SpriteAttachmentFile::y);
        type.Field("nx", &SpriteAttachmentFile::nx);
        type.Field("ny", &SpriteAttachmentFile::ny);
    }

};

} // namespace Zividuz::Graphics
