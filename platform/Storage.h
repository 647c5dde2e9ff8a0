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
    virtual void SetModMode(const std::string& mod) { (void)mod; }
};

} // namespace PlatformAPI
