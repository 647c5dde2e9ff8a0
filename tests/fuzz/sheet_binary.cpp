// The sheet reader on arbitrary bytes: it must fail cleanly, never read out of bounds, and
// whatever it accepts must cut into cells and write back.
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Graphics;
    Framework::ContentReader input({data, size}, "Textures/Fuzz");
    try {
        SpritesheetFile sheet(input, input.AssetName());
        SpritesheetFile::Prepare(sheet);
        for (const auto& block : sheet.sprites) {
            auto cell = block->GetEnumerator();
            while (cell.MoveNext()) {
            }
        }
        const auto again = SpritesheetFile::LoadFromMemory(sheet.SaveToMemory());
        if (again->sprites.size() != sheet.sprites.size() || again->irregularSprites.size() != sheet.irregularSprites.size())
            __builtin_trap();
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
