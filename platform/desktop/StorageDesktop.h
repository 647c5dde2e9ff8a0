#pragma once
#include "Storage.h"
#include "desktop/StorageContextDesktop.h"
#include <array>
#include <filesystem>

namespace PlatformAPI {

class Platform;

// Storage items as files in the current player's folder under the data root: CONFIG items
// beside each other (".json"), SAVEGAME items in "saves" (".vln").
class StorageDesktop final : public Storage {
public:
    StorageDesktop(Platform& platform, std::filesystem::path localDirectory);

    std::unique_ptr<StorageContext> CreateReadContext(
        StorageCategory category, const std::vector<std::string>& storageItemIds) override;
    std::unique_ptr<StorageContext> CreateWriteContext(
        StorageCategory category, const std::vector<std::string>& storageItemIds) override;
    bool StorageItemExists(StorageCategory category, const std::string& storageItemId) override;
    std::string ItemLocation(StorageCategory category, const std::string& storageItemId) override;
    // From now on save items live in "saves/<mod>". The name comes from a mod's settings, so
    // only 1 to 255 ASCII letters, digits and "_" are accepted.
    void SetModMode(const std::string& mod) override;

    std::unique_ptr<StorageContextDesktop> CreateContext(
        StorageCategory category, const std::vector<std::string>& storageItemIds);
    // The item's file name for that player; creates the item's folder when missing.
    std::filesystem::path CreateFileName(
        StorageCategory category, const std::string& username, const std::string& storageId);

    const std::filesystem::path& LocalDirectory() const { return localDirectory; }
    void SetCommitHook(CommitHook hook) { commitHook = std::move(hook); }

private:
    const std::string& CheckedUserName();

    Platform& platform;
    const std::filesystem::path localDirectory;
    std::array<std::filesystem::path, 2> storageDirectories{"saves", ""};
    std::array<std::string, 2> storageExtensions{".vln", ".json"};
    CommitHook commitHook;
};

} // namespace PlatformAPI
