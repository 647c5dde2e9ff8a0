// A save file (header, checksum, wrap, payload) read from the storage and decoded into the
// test root: any input either loads or fails with an exception, never a crash.
#include "saves/DataModelCache.h"
#include "saves/SavedGame.h"
#include "saves/SavedTypes.h"
#include "scene/look/LookGenerator.h"

#include "../support/play/TestSaveRoot.h"

#include "DataWriter.h"
#include "StorageContext.h"
#include "desktop/PlatformDesktop.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <unistd.h>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace {

struct Setup {
    Setup()
    {
        SaveTesting::TestSaveRoot::Register();
        PlatformAPI::DesktopOptions options;
        options.dataRoot = folder;
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
        // The record cache, as the save manager's set-up builds it.
        Scene::RegisterSavedTypes();
        DataModelCache::Game().Initialize(SavedTypes::Types());
        serializer = std::make_unique<SaveSerializer>();
    }
    ~Setup()
    {
        platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorlune_fuzz_saves_" + std::to_string(getpid()));
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    std::unique_ptr<SaveSerializer> serializer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    {
        auto context = setup.platform->Storage().CreateWriteContext(PlatformAPI::StorageCategory::SAVEGAME, {"save_0"});
        context->GetStorageWriter(0).WriteBytes(std::as_bytes(std::span(data, size)));
        context->Commit();
        context->Dispose();
    }
    try {
        const auto game = SavedGame::Read(setup.platform->Storage(), "save_0");
        SaveEncoding encoding;
        encoding.serializer = &setup.serializer->Json();
        game->Decode(encoding);
    } catch (const std::exception&) {
    }
    return 0;
}
