// The sheet's JSON form on arbitrary text: it must fail with the JSON library's errors only,
// and whatever it accepts must cut into cells and come back the same through the JSON form.
#include "JsonException.h"
#include "JsonSerializer.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Graphics;
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vorlune_sheet_json_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    static VorluneJson::JsonSerializer serializer;
    std::ofstream(folder / "in.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const auto sheet = SpritesheetFile::LoadFromJson(serializer, folder.string(), "in.json");
        for (const auto& block : sheet->sprites) {
            auto cell = block->GetEnumerator();
            while (cell.MoveNext()) {
            }
        }
        sheet->SaveToJson(serializer, folder.string(), "out.json");
        const auto again = SpritesheetFile::LoadFromJson(serializer, folder.string(), "out.json");
        if (again->SaveToMemory() != sheet->SaveToMemory())
            __builtin_trap();
    } catch (const VorluneJson::JsonException&) {
    }
    return 0;
}
