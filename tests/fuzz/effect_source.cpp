// The effect file's text form on arbitrary bytes: sections, techniques, passes and #include,
// without compiling GLSL. The input is up to four files split at each 0 byte: the effect
// itself and three files it can include ("Effects/Common/SpriteVertex.glsl",
// "Effects/Objects/Part.glsl", "Shared/Part.glsl"); a file the input leaves out is missing.
// Whatever is refused must be a GraphicsException; whatever is accepted must be whole.
#include "EffectSource.h"
#include "GraphicsException.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"Effects/Fuzz.glsl", "Effects/Common/SpriteVertex.glsl",
                                        "Effects/Objects/Part.glsl", "Shared/Part.glsl"};
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() / ("vorlune_effect_source_" + std::to_string(getpid()));
        for (const char* name : names)
            std::filesystem::create_directories((path / name).parent_path());
        return path;
    }();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view parts[std::size(names)];
    std::size_t count = 0;
    while (count < std::size(names)) {
        const std::size_t end = rest.find('\0');
        parts[count++] = rest.substr(0, end);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (i < count)
            std::ofstream(root / names[i], std::ios::binary | std::ios::trunc)
                .write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
        else
            std::filesystem::remove(root / names[i]);
    }
    try {
        const auto parsed = Framework::EffectSource::Parse(parts[0], "Fuzz", root / names[0], root);
        if (parsed.techniques.empty() || parsed.sources.empty())
            __builtin_trap();
        for (const auto& technique : parsed.techniques) {
            if (technique.passes.empty())
                __builtin_trap();
            for (const auto& pass : technique.passes)
                if (pass.source < 0 || static_cast<std::size_t>(pass.source) >= parsed.sources.size() ||
                    pass.vertexEntry.empty() || pass.fragmentEntry.empty())
                    __builtin_trap();
        }
    } catch (const Framework::GraphicsException&) {
    }
    return 0;
}
