/*
 * Turns a category and item ids into file paths for the current player and hands out contexts for
 * them. Both factory methods go through CreateContext, which checks the player and ids and builds
 * the paths, and they return a context that is already started. The category is the index into two
 * parallel arrays, one of folders and one of extensions. Building a path also creates its folder,
 * even for a mere existence query.
 */
#include "desktop/StorageDesktop.h"
#include "Platform.h"
#include "PlatformExceptions.h"

namespace PlatformAPI {

namespace {

// An item id becomes a file name inside the player's folder and nothing else.
void CheckItemId(const std::string& id)
{
    // The explicit length 3 makes the NUL part of the search set. An embedded NUL would cut the
    // name short in system calls, and a separator would lead into another folder.
    if (id.empty() || id == "." || id == ".." || id.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        throw PlatformException("StorageContext: invalid item name '" + id + "'.");
    }
}

} // namespace

StorageDesktop::StorageDesktop(Platform& owner, std::filesystem::path root)
    : platform(owner), localDirectory(std::move(root))
{
}

const std::string& StorageDesktop::CheckedUserName()
{
    const User& user = platform.CurrentUser();
    if (!user.IsValid()) {
        throw PlatformException("StorageContext: invalid user.");
    }
    return user.Name();
}

std::unique_ptr<StorageContext> StorageDesktop::CreateReadContext(
    StorageCategory category, const std::vector<std::string>& storageItemIds)
{
    auto context = CreateContext(category, storageItemIds);
    context->StartRead();
    return context;
}

std::unique_ptr<StorageContext> StorageDesktop::CreateWriteContext(
    StorageCategory category, const std::vector<std::string>& storageItemIds)
{
    auto context = CreateContext(category, storageItemIds);
    context->StartWrite();
    return context;
}

bool StorageDesktop::StorageItemExists(StorageCategory category, const std::string& storageItemId)
{
    const std::string& username = CheckedUserName();
    const std::filesystem::path file = CreateFileName(category, username, storageItemId);
    std::error_code error;
    // A folder with the item's name, or a file whose status cannot be read, counts as not
    // existing. An invalid player or id throws above instead.
    return std::filesystem::is_regular_file(file, error);
}

std::string StorageDesktop::ItemLocation(StorageCategory category, const std::string& storageItemId)
{
    // The fallback also covers a rejected id and a folder that cannot be created, so a caller
    // building a message gets some text.
    try {
        return CreateFileName(category, CheckedUserName(), storageItemId).string();
    } catch (const std::exception&) {
        return storageItemId; // no player yet: the id is all there is to name
    }
}

void StorageDesktop::SetModMode(const std::string& mod)
{
    if (!IsModSaveFolderName(mod)) {
        throw PlatformException("StorageDesktop: a mod's save folder name must be 1 to 255 letters, digits or '_': '" +
                                mod + "'.");
    }
    // Replaces the entry instead of extending it: "modA" followed by "modB" gives "saves/modB".
    // CONFIG items keep their place.
    storageDirectories[static_cast<std::size_t>(StorageCategory::SAVEGAME)] = std::filesystem::path("saves") / mod;
}

std::unique_ptr<StorageContextDesktop> StorageDesktop::CreateContext(
    StorageCategory category, const std::vector<std::string>& storageItemIds)
{
    const std::string& username = CheckedUserName();
    // A separate pass before any path is built, so that one bad id in the list fails the call
    // before a folder is created.
    for (const auto& id : storageItemIds) {
        CheckItemId(id);
    }
    std::vector<std::filesystem::path> fileNames;
    fileNames.reserve(storageItemIds.size());
    for (const auto& id : storageItemIds) {
        fileNames.push_back(CreateFileName(category, username, id));
    }
    return std::make_unique<StorageContextDesktop>(std::move(fileNames), commitHook);
}

std::filesystem::path StorageDesktop::CreateFileName(
    StorageCategory category, const std::string& username, const std::string& storageId)
{
    // Checked here too, because StorageItemExists and ItemLocation come here without going through
    // CreateContext.
    CheckItemId(storageId);
    const auto index = static_cast<std::size_t>(category);
    if (index >= storageDirectories.size()) {
        throw PlatformException("StorageContext: invalid storage category.");
    }
    // With root "/data", player "ann" and SAVEGAME, "slot1" becomes "/data/ann/saves/slot1.vln".
    // An empty player name puts the folders directly under the root.
    std::filesystem::path folder = localDirectory;
    if (!username.empty()) {
        folder /= username;
    }
    // Appending an empty path would add a trailing separator, hence the test.
    if (!storageDirectories[index].empty()) {
        folder /= storageDirectories[index];
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is not an error for create_directories.
    if (error) {
        throw PlatformIOException("Could not create the folder '" + folder.string() + "': " + error.message());
    }
    return folder / (storageId + storageExtensions[index]);
}

} // namespace PlatformAPI
