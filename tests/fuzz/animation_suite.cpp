// A compiled animation suite's payload on arbitrary bytes (suites come from mods): it must
// fail cleanly, never read out of bounds, and what it accepts must hold its pixels, cut its
// sheet into cells and write the sheet back.
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "animation/AnimationSuiteContentReader.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Graphics;
    Framework::ContentReader input({data, size}, "Animations/Fuzz");
    try {
        const auto suite = AnimationSuiteContentReader::ReadPayload(input);
        if (suite.pixels.size() != std::size_t(suite.width) * std::size_t(suite.height) * 4 || !suite.spritesheet)
            __builtin_trap();
        for (const auto& block : suite.spritesheet->sprites) {
            auto cell = block->GetEnumerator();
            while (cell.MoveNext()) {
            }
        }
        const auto again = SpritesheetFile::LoadFromMemory(suite.spritesheet->SaveToMemory());
        if (again->sprites.size() != suite.spritesheet->sprites.size())
            __builtin_trap();
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
