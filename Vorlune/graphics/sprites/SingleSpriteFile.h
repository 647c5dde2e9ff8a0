#pragma once
#include "graphics/sprites/SpriteAttachmentFile.h"
#include "graphics/sprites/SpritePoint.h"
#include "graphics/sprites/SpriteRect.h"

#include <cstddef>
#include <cstdint>

namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Graphics {

// One frame of a sprite list. Entries of a list that repeat a frame share one record.
class SingleSpriteFile {
public:
    // Bytes of one frame record in the binary form.
    static constexpr std::size_t binarySize = 41;

    uint8_t material = 0;
    SpriteRect rect;
    SpritePoint pivotPixels;
    SpriteAttachmentFile attachment;

    SingleSpriteFile() = default;
    explicit SingleSpriteFile(Framework::ContentReader& input);

    void ToBinary(Framework::ContentWriter& output) const;
    // Field by field as floats, so a NaN anywhere makes two records unequal.
    bool Equals(const SingleSpriteFile& other) const;
    static void Describe(Reflection::TypeBuilder<SingleSpriteFile>& type);
};

} // namespace Zividuz::Graphics
