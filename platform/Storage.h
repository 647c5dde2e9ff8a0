#pragma once
#include "PlatformEnums.h"
#include "StorageContext.h"
#include <memory>
#include <string>
#include <vector>

namespace PlatformAPI {

class Storage {
public:
    virtual ~Storage() = default;
    // Both return a context that is already started.
    virtual std::unique_ptr<StorageContext> CreateReadContext(
        StorageCategory category, const std::vector<std::string>& storageItemIds) = 0;
    virtual std::unique_ptr<StorageContext> CreateWriteContext(
        StorageCategory category, const std::vector<std::string>& storageItemIds) = 0;
    virtual bool StorageItemExists(StorageCategory category, const std::string& storageItemId) = 0;
    // Where the item lies, as a player would look for it (a file name); the id where there is no such place.
    virtual std::string ItemLocation(StorageCategory category, const std::string& storageItemId)
    {
        (void)category;
        return storageItemId;
    }
    virtual void SetModMode(const std::string& mod) { (void)mod; }
    // A mod's save folder name (it comes from downloaded settings): 1 to 255 ASCII letters,
    // digits or "_".
    static bool IsModSaveFolderName(const std::string& mod)
    {
        if (mod.empty() || mod.size() > 255)
            return false;
        for (const char c : mod) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok)
                return false;
        }
        return true;
    }
};

} // namespace PlatformAPI
