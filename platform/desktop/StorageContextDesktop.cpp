/*
 * Replaces a group of files one by one, each through a rename, or opens them for reading.
 * StartWrite opens one temporary file per item, callers fill these through the writers, and Commit
 * then swaps them in by index order. The guarantee holds per item and not for the group: when a
 * later item fails, earlier ones keep their new content. File names, temporary names, streams,
 * writers and pending flags are parallel vectors that share one index. A context can be started
 * once, for reading or for writing, and Dispose, which the destructor also runs, removes
 * temporaries that were not committed.
 */
#include "desktop/StorageContextDesktop.h"
#include "PlatformExceptions.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace PlatformAPI {

namespace {

// The error number is a parameter because a close or unlink on the way here may overwrite errno;
// callers that clean up first save it beforehand.
[[noreturn]] void RaiseSystem(const std::string& what, const std::filesystem::path& path, int error)
{
    throw PlatformIOException("Could not " + what + " '" + path.string() + "': " + std::strerror(error));
}

void RemoveIfPresent(const std::filesystem::path& path) noexcept
{
    ::unlink(path.c_str());
}

void RemoveStale(const std::filesystem::path& path)
{
    // A missing file is the wanted result, so ENOENT is no error. Any other failure must stop the
    // commit, as link() refuses a name that already exists.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        RaiseSystem("remove", path, errno);
    }
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// A second name for the item's current content. Where the file system has no hard links the
// content is copied (and made durable) instead.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) {
        return;
    }
    const int error = errno;
    // These four errors mean that no further link can be made here (not supported or permitted,
    // too many links, another file system), so a copy can still work. Anything else is a real
    // failure and is thrown.
    if (error != EPERM && error != EMLINK && error != EXDEV && error != EOPNOTSUPP) {
        RaiseSystem("link", to, error);
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        RaiseSystem("open", from, errno);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        RaiseSystem("create", to, e);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Zero bytes mean end of file, a negative count a read error; both end here. e stays 0
            // at end of file, and then fsync decides whether the copy counts. A partial or
            // unsynced copy is removed, so it cannot pass for a backup.
            const int e = got < 0 ? errno : 0;
            ::close(in);
            if (e != 0 || ::fsync(out) != 0) {
                const int f = e != 0 ? e : errno;
                ::close(out);
                RemoveIfPresent(to);
                RaiseSystem("copy to", to, f);
            }
            ::close(out);
            return;
        }
        // write() may take fewer bytes than offered: with got = 4096 and a first put of 1000, the
        // next round writes the remaining 3096 from buffer + 1000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                const int e = errno;
                ::close(in);
                ::close(out);
                RemoveIfPresent(to);
                RaiseSystem("copy to", to, e);
            }
            done += put;
        }
    }
}

// A rename changes the folder and not the file, so the folder itself has to be synchronised before
// the new names are durable.
void SyncFolder(const std::filesystem::path& folder)
{
    // A bare file name such as "a.vln" has an empty parent path, which open() would reject; "."
    // names the same folder.
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        RaiseSystem("open folder", path, errno);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseSystem("synchronise folder", path, error);
    }
    ::close(fd);
}

std::filesystem::path NewBackupName(const std::filesystem::path& item)
{
    // For "a.vln" this gives "a.vln.backup_tmp", which differs from both the temporary "a.vln_tmp"
    // and the finished backup "a.vln.backup".
    return StorageContextDesktop::BackupName(item).string() + "_tmp";
}

} // namespace

StorageContextDesktop::StorageContextDesktop(std::vector<std::filesystem::path> names, CommitHook hook)
    : fileNames(std::move(names)), commitHook(std::move(hook))
{
}

StorageContextDesktop::~StorageContextDesktop()
{
    Dispose();
}

std::filesystem::path StorageContextDesktop::TemporaryName(const std::filesystem::path& item)
{
    return item.string() + "_tmp";
}

std::filesystem::path StorageContextDesktop::BackupName(const std::filesystem::path& item)
{
    return item.string() + ".backup";
}

std::int32_t StorageContextDesktop::ItemsCount() const
{
    return static_cast<std::int32_t>(fileNames.size());
}

void StorageContextDesktop::AssertItemValid(std::int32_t saveItem) const
{
    // The test is against streams and not fileNames, so before a start every index is invalid. The
    // negative case comes first because the cast would turn it into a huge number.
    if (saveItem < 0 || static_cast<std::size_t>(saveItem) >= streams.size()) {
        throw StorageContextInvalidSaveItemException();
    }
}

void StorageContextDesktop::AssertNotInUse() const
{
    // started is not reset by Commit or Dispose, so a used context cannot be started again.
    if (started) {
        throw StorageContextAlreadyInUseException();
    }
}

void StorageContextDesktop::StartWrite()
{
    AssertNotInUse();
    std::vector<std::filesystem::path> tmpNames;
    std::vector<std::unique_ptr<FileStream>> opened;
    try {
        for (const auto& item : fileNames) {
            tmpNames.push_back(TemporaryName(item));
            // The name is stored before the open. If the third of three opens throws, there are
            // three names but two streams, and the clean-up removes just the first two files.
            opened.push_back(FileStream::OpenWrite(tmpNames.back()));
        }
    } catch (...) {
        // Only files this context opened (and so holds locked) are removed.
        for (std::size_t i = 0; i < opened.size(); ++i) {
            RemoveIfPresent(tmpNames[i]);
        }
        throw;
    }
    // Members change only after all files are open, so a failed start leaves the context
    // unstarted.
    started = true;
    tmpFileNames = std::move(tmpNames);
    streams = std::move(opened);
    pending.assign(streams.size(), true);
    for (auto& stream : streams) {
        // The writer refers to the stream object on the heap; moving the vector of pointers above
        // does not move that object.
        writers.push_back(std::make_unique<DataWriter>(*stream));
    }
}

void StorageContextDesktop::StartRead()
{
    AssertNotInUse();
    std::vector<std::unique_ptr<FileStream>> opened;
    for (const auto& item : fileNames) {
        opened.push_back(FileStream::OpenRead(item));
    }
    started = true;
    streams = std::move(opened);
    for (auto& stream : streams) {
        readers.push_back(std::make_unique<DataReader>(*stream));
    }
}

DataReader& StorageContextDesktop::GetStorageReader(std::int32_t saveItem, std::int32_t& totalSize)
{
    // An empty vector stands for "not in read mode", which also covers a context that was not
    // started or has no items.
    if (readers.empty()) {
        throw StorageContextInWriteModeException();
    }
    AssertItemValid(saveItem);
    const auto index = static_cast<std::size_t>(saveItem);
    const std::int64_t length = streams[index]->Length();
    // totalSize has 32 bits; a length above 2147483647 is refused instead of wrapping to a
    // negative size.
    if (length > std::numeric_limits<std::int32_t>::max()) {
        throw PlatformIOException("The file '" + fileNames[index].string() + "' is too large.");
    }
    totalSize = static_cast<std::int32_t>(length);
    return *readers[index];
}

DataWriter& StorageContextDesktop::GetStorageWriter(std::int32_t saveItem)
{
    if (writers.empty()) {
        throw StorageContextInReadModeException();
    }
    AssertItemValid(saveItem);
    return *writers[static_cast<std::size_t>(saveItem)];
}

void StorageContextDesktop::Hook(CommitStep step, const std::filesystem::path& item) const
{
    if (commitHook) {
        commitHook(step, item);
    }
}

void StorageContextDesktop::Commit()
{
    if (writers.empty()) {
        throw StorageContextInReadModeException();
    }
    if (finished || disposed) {
        throw PlatformException("StorageContext: the write was already committed or disposed.");
    }
    // Set before any work, so a commit that fails cannot be tried again on the same context.
    finished = true;
    // All streams are checked before the first item is touched, so one failed write leaves the
    // whole group as it was.
    for (const auto& stream : streams) {
        if (stream->Failed()) {
            Discard(0);
            throw PlatformIOException("StorageContext: writing '" + stream->Path().string() +
                                      "' failed; nothing was committed.");
        }
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
        try {
            CommitItem(i);
        } catch (...) {
            // If item 1 of 0, 1 and 2 fails, item 0 stays committed and the temporary of 2 is
            // removed. That of 1 is removed only if its rename had not happened yet, which
            // pending[1] tells.
            Discard(i);
            throw;
        }
    }
}

void StorageContextDesktop::CommitItem(std::size_t index)
{
    const std::filesystem::path& item = fileNames[index];
    const std::filesystem::path& tmp = tmpFileNames[index];
    const std::filesystem::path newBackup = NewBackupName(item);
    FileStream& stream = *streams[index];

    Hook(CommitStep::SyncTemporary, item);
    // The content must be durable before the rename; otherwise a crash could leave the item's name
    // on data that had not reached the disk.
    stream.Sync();

    std::error_code error;
    if (std::filesystem::is_directory(item, error)) {
        throw PlatformIOException("Could not write '" + item.string() +
                                  "': a folder has that name; it was left as it is.");
    }
    const bool hadItem = Exists(item);
    if (hadItem) {
        RemoveStale(newBackup);  // left by a crash
        Hook(CommitStep::LinkBackup, item);
        // The old content gets an extra name instead of being renamed away, so the item's own name
        // stays in place until the rename below replaces it.
        LinkOrCopy(item, newBackup);
    }
    try {
        Hook(CommitStep::ReplaceItem, item);
        if (::rename(tmp.c_str(), item.c_str()) != 0) {
            RaiseSystem("replace", item, errno);
        }
    } catch (...) {
        // The item still has its old content under its own name, so the extra name is of no use.
        if (hadItem) {
            RemoveIfPresent(newBackup);
        }
        throw;
    }
    // The item is committed from here on; what follows only keeps the old content and makes
    // the change durable, and a failure there is still reported.
    pending[index] = false;
    stream.Release();
    try {
        if (hadItem) {
            Hook(CommitStep::RenameBackup, item);
            if (::rename(newBackup.c_str(), BackupName(item).c_str()) != 0) {
                RaiseSystem("keep the backup", BackupName(item), errno);
            }
        }
        Hook(CommitStep::SyncFolder, item);
        // One call covers both renames, because the item, its temporary and its backups share a
        // folder.
        SyncFolder(item.parent_path());
    } catch (...) {
        // If the backup rename already succeeded, this name is gone and the removal does nothing.
        if (hadItem) {
            RemoveIfPresent(newBackup);
        }
        throw;
    }
}

void StorageContextDesktop::Discard(std::size_t from) noexcept
{
    for (std::size_t i = from; i < streams.size(); ++i) {
        if (pending[i]) {
            // Still ours (locked and never renamed), so the name is ours to remove.
            RemoveIfPresent(tmpFileNames[i]);
            pending[i] = false;
        }
        // Released even when nothing is pending, which closes an item whose commit failed after
        // its rename.
        streams[i]->Release();
    }
}

void StorageContextDesktop::Dispose()
{
    if (disposed) {
        return;
    }
    disposed = true;
    // Reading has no temporaries and fills neither tmpFileNames nor pending, so Discard must not
    // run then. After a full Commit it finds nothing pending.
    if (!writers.empty()) {
        Discard(0);
    }
    for (auto& stream : streams) {
        stream->Release();
    }
}

} // namespace PlatformAPI
