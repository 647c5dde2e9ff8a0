// A mod's settings.json as a downloaded mod holds it, read as the mod chooser reads it: nothing
// may fail but with the chooser's own error, and what is read must name a save folder that stays
// inside the saves.
#include "Storage.h"
#include "engine/errors/EngineException.h"
#include "engine/mods/ModConfig.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path& ModFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vorlune_mod_settings_" + std::to_string(getpid())) / "mod";
        std::filesystem::remove_all(path.parent_path());
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Engine;
    std::ofstream(ModFolder() / "settings.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const ModConfig mod = ModConfig::LoadModData({ModFolder().string(), false});
        if (!mod.savePrefix.empty() && !PlatformAPI::Storage::IsModSaveFolderName(mod.savePrefix))
            std::abort();
    } catch (const EngineException&) {
    }
    return 0;
}
