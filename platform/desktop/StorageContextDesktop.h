#pragma once
#include "DataReader.h"
#include "DataWriter.h"
#include "StorageContext.h"
#include "desktop/FileStream.h"
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace PlatformAPI {

// The steps of committing one item, in order. Before each, the commit hook (if any) is told
// the step and the item; tests use it to look at the files between steps or to fail a step.
enum class CommitStep {
    SyncTemporary,  // write out the new content and make it durable
    LinkBackup,     // the current item gets a second name (the new backup), when it exists
    ReplaceItem,    // the new content takes the item's name in one rename
    RenameBackup,   // the second name replaces the old backup
    SyncFolder,     // the renames are made durable
};
using CommitHook = std::function<void(CommitStep, const std::filesystem::path& item)>;

// Storage items as plain files. New content goes to the item's name + "_tmp"; Commit() then
// swaps it in so that an intact item exists at every instant, with the previous content kept
// under the item's name + ".backup".
class StorageContextDesktop final : public StorageContext {
public:
    explicit StorageContextDesktop(std::vector<std::filesystem::path> fileNames, CommitHook commitHook = {});
    ~StorageContextDesktop() override;

    void StartWrite() override;
    void StartRead() override;
    std::int32_t ItemsCount() const override;
    DataReader& GetStorageReader(std::int32_t saveItem, std::int32_t& totalSize) override;
    DataWriter& GetStorageWriter(std::int32_t saveItem) override;
    void Commit() override;
    void Dispose() override;

    void AssertItemValid(std::int32_t saveItem) const;
    void AssertNotInUse() const;

    static std::filesystem::path TemporaryName(const std::filesystem::path& item);
    static std::filesystem::path BackupName(const std::filesystem::path& item);

private:
    void CommitItem(std::size_t index);
    void Discard(std::size_t from) noexcept;
    void Hook(CommitStep step, const std::filesystem::path& item) const;

    std::vector<std::filesystem::path> fileNames;
    std::vector<std::filesystem::path> tmpFileNames;
    std::vector<std::unique_ptr<FileStream>> streams;  // empty until started
    std::vector<std::unique_ptr<DataReader>> readers;
    std::vector<std::unique_ptr<DataWriter>> writers;
    std::vector<bool> pending;  // the temporary file is still this context's to remove
    CommitHook commitHook;
    bool started = false;
    bool finished = false;  // committed, or its commit failed
    bool disposed = false;
};

} // namespace PlatformAPI
