// The settings item's bytes as a player's file holds them, read through the real storage and
// the JSON library into each field's FromString: nothing may fail but through the game's own
// error path, and the values read must write back and read again unchanged.
#include "DataReader.h"
#include "Storage.h"
#include "desktop/PlatformDesktop.h"
#include "desktop/StorageDesktop.h"
#include "engine/configuration/ConfigurationFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

struct Setup {
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    std::filesystem::path item;
};

Setup MakeSetup()
{
    PlatformAPI::DesktopOptions options;
    options.dataRoot = std::filesystem::temp_directory_path() / ("vorlune_settings_file_" + std::to_string(getpid()));
    options.storefronts.emplace();
    Setup setup{std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options)), {}};
    auto& storage = dynamic_cast<PlatformAPI::StorageDesktop&>(setup.platform->Storage());
    setup.item = storage.CreateFileName(PlatformAPI::StorageCategory::CONFIG, setup.platform->CurrentUser().Name(),
                                        std::string(Zividuz::Engine::ConfigurationFile::settingsItemName));
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Zividuz::Engine::ConfigurationFile;
    static const Setup setup = MakeSetup();
    std::ofstream(setup.item, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    ConfigurationFile settings(setup.platform->Storage(), {});
    settings.Load();
    settings.Apply();
    ConfigurationFile again(setup.platform->Storage(), {});
    again.Load();
    for (const auto& [key, field] : settings.Fields())
        if (again.GetSetting(key) != field->ToString())
            __builtin_trap();
    return 0;
}
