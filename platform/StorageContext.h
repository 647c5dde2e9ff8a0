#pragma once
#include <cstdint>

namespace PlatformAPI {

class DataReader;
class DataWriter;

// Access to a fixed list of storage items, started either for reading or for writing.
//
// A write context changes nothing on disk until Commit() is called after everything was
// written: Commit makes each item's new content current (keeping the previous content as its
// backup) and raises when that fails. Disposing a write context that was not committed, or
// whose writing failed, throws its new content away and leaves the items and their backups
// as they were. So a writer that fails half-way never replaces a good item.
class StorageContext {
public:
    virtual ~StorageContext() = default;

    virtual void StartWrite() = 0;
    virtual void StartRead() = 0;
    virtual std::int32_t ItemsCount() const = 0;
    // A reader at the start of item saveItem; totalSize becomes its length in bytes.
    virtual DataReader& GetStorageReader(std::int32_t saveItem, std::int32_t& totalSize) = 0;
    virtual DataWriter& GetStorageWriter(std::int32_t saveItem) = 0;
    virtual void Commit() = 0;
    // Closes the context; runs once, later calls do nothing. The destructor disposes too.
    virtual void Dispose() = 0;
};

} // namespace PlatformAPI
