#pragma once
#include "Stream.h"
#include <filesystem>
#include <memory>
#include <vector>

namespace PlatformAPI {

// A storage file: opened close-on-exec (a started process inherits nothing) and locked for
// this stream alone, so a second open of the same file fails instead of interleaving.
class FileStream final : public Stream {
public:
    // The existing file, for reading; FileNotFoundException when missing.
    static std::unique_ptr<FileStream> OpenRead(const std::filesystem::path& path);
    // The file emptied (or created) for writing; the lock is taken before anything is cut.
    static std::unique_ptr<FileStream> OpenWrite(const std::filesystem::path& path);

    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;
    void Write(std::span<const std::byte> data) override;
    void Flush() override;
    std::int64_t Length() override;
    // Writes out what is buffered; the descriptor (and its lock) stays until Release().
    void Close() override;

    // Writes out the buffer and makes the content durable.
    void Sync();
    // Closes the descriptor and so drops the lock; never raises.
    void Release() noexcept;
    // An I/O error happened since the file was opened.
    bool Failed() const { return failed; }
    const std::filesystem::path& Path() const { return path; }

private:
    FileStream(int descriptor, std::filesystem::path path, bool writing);
    [[noreturn]] void Fail(const char* what);
    void EnsureOpen() const;

    int fd;
    std::filesystem::path path;
    bool writing;
    bool closed = false;
    bool failed = false;
    std::vector<std::byte> buffer;
    std::size_t bufferUsed = 0;  // writing: bytes waiting; reading: bytes held
    std::size_t bufferRead = 0;  // reading: bytes of the buffer already handed out
};

} // namespace PlatformAPI
