// The generator texture file on arbitrary bytes: it must fail cleanly, never read out of bounds
// or allocate past the payload, and whatever it accepts must hold samplable sprites and write
// back the same bytes.
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "scene/look/GeneratorTextureFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Scene;
    Framework::ContentReader input({data, size}, "Textures/Fuzz");
    try {
        const auto file = GeneratorTextureFile::FromBinary(input);
        for (const std::string& key : file->Keys()) {
            const LookGeneratorCacheEntry* entry = file->Find(key);
            for (const auto& direction : entry->pipeBlockSprites)
                if (direction.size() < 9)
                    __builtin_trap();
            for (const GenSprite& sprite : entry->textureSprites.sprites)
                if (sprite.width <= 0 || sprite.height <= 0 || !sprite.IsValid() ||
                    sprite.data.size() != static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height))
                    __builtin_trap();
        }
        const auto bytes = file->ToBinary();
        if (input.Remaining() == 0 && (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)))
            __builtin_trap();
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
