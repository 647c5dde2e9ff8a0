/*
 * Reads, writes and compares the record of one frame. Reading and writing share one field order.
 */
#include "graphics/sprites/SingleSpriteFile.h"

#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Graphics {

// The declaration order of the members sets the order of reading, whatever this list says.
SingleSpriteFile::SingleSpriteFile(Framework::ContentReader& input)
    : material(input.ReadByte()), rect(input), pivotPixels(input), attachment(input)
{
}

// Writes 1 + 16 + 8 + 16 = 41 bytes, the value of binarySize.
void SingleSpriteFile::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteByte(material);
    rect.ToBinary(output);
    pivotPixels.ToBinary(output);
    attachment.ToBinary(output);
}

// Exact comparison without tolerance. A field added to the record has to be added here too, or
// frames that differ just in it count as equal.
bool SingleSpriteFile::Equals(const SingleSpriteFile& other) const
{
    return material == other.material && rect.x == other.rect.x && rect.y == other.rect.y &&
           rect.w == other.rect.w && rect.h == other.rect.h && pivotPixels.x == other.pivotPixels.x &&
           pivotPixels.y == other.pivotPixels.y && attachment.x == other.attachment.x &&
           attachment.y == other.attachment.y && attachment.nx == other.attachment.nx &&
           attachment.ny == other.attachment.ny;
}

void SingleSpriteFile::Describe(Reflection::TypeBuilder<SingleSpriteFile>& type)
{
    type.Name("Zividuz.Graphics.SingleSpriteFile", vorluneModule);
    type.Field("material", &SingleSpriteFile::material);
    type.Field("rect", &SingleSpriteFile::rect);
    type.Field("pivotPixels", &SingleSpriteFile::pivotPixels);
    type.Field("attachment", &SingleSpriteFile::attachment);
}

} // namespace Zividuz::Graphics
