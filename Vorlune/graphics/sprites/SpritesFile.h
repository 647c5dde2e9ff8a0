#pragma once
#include "graphics/sprites/SingleSpriteFile.h"

#include <memory>
#include <string>
#include <vector>

namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Graphics {

class SpritesheetFile;

// An animation given frame by frame. A frame shown k times in a row is k entries; the binary
// form stores such repeats as one record with a run length (at most 255 per record), and
// reading gives the repeats back as one shared record.
class SpritesFile {
public:
    SpritesheetFile* parent = nullptr;
    std::string name;
    float duration = 1.0f;
    std::vector<std::shared_ptr<SingleSpriteFile>> sprites;

    SpritesFile() = default;
    explicit SpritesFile(Framework::ContentReader& input);

    void ToBinary(Framework::ContentWriter& output) const;
    static void Describe(Reflection::TypeBuilder<SpritesFile>& type);
};

} // namespace Zividuz::Graphics
