// The font table reader on arbitrary bytes: it must fail cleanly, never read out of bounds.
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "SpriteFont.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Framework::ContentReader input({data, size}, "Fonts/Fuzz");
    try {
        auto font = Framework::SpriteFont::ReadTable(input, nullptr, 256, 256);
        if (font && font->DefaultCharacter())
            font->MeasureString("Hi\n\xC3\xA9?");
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
