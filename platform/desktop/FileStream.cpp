/*
 * Implements buffered, locked file access on POSIX calls, with one buffer per stream that serves
 * either reading or writing. Opening takes the lock before existing content is cut, and the
 * descriptor holds it until Release. Written bytes wait in the buffer until it is full and more
 * arrive, or until Flush, Close or Sync. The destructor only releases, so a writer has to call
 * Close or Sync first or lose what is still buffered.
 */
#include "FileStream.h"
#include "PlatformExceptions.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformAPI {

namespace {

constexpr std::size_t bufferSize = 4096;

std::string Describe(const std::filesystem::path& path, int error)
{
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about "'" + std::string&& at -O2.
    std::string text = "'";
    text += path.string();
    text += "': ";
    text += std::strerror(error);
    return text;
}

[[noreturn]] void RaiseOpenError(const std::filesystem::path& path, int error)
{
    if (error == ENOENT) {
        throw FileNotFoundException("Could not find file '" + path.string() + "'.");
    }
    throw PlatformIOException("Could not open " + Describe(path, error));
}

[[noreturn]] void RaiseInUse(const std::filesystem::path& path)
{
    throw FileSharingException("The file '" + path.string() + "' is in use by another context.");
}

int OpenLocked(const std::filesystem::path& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        RaiseOpenError(path, errno);
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. Readers take LOCK_EX as well, so
    // two readers of one file exclude each other.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            RaiseInUse(path);
        }
        throw PlatformIOException("Could not lock " + Describe(path, error));
    }
    return fd;
}

} // namespace

FileStream::FileStream(int descriptor, std::filesystem::path filePath, bool isWriting)
    : fd(descriptor), path(std::move(filePath)), writing(isWriting), buffer(bufferSize)
{
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::filesystem::path& path)
{
    const int fd = OpenLocked(path, O_RDONLY);
    return std::unique_ptr<FileStream>(new FileStream(fd, path, false));
}

std::unique_ptr<FileStream> FileStream::OpenWrite(const std::filesystem::path& path)
{
    // Not O_TRUNC: another context may hold this file, and its content is not ours to cut
    // until the lock is.
    const int fd = OpenLocked(path, O_WRONLY | O_CREAT);
    // The holder we waited on may have moved this file to another name meanwhile: then the
    // descriptor is no longer the file at path, and cutting it would damage that other file.
    struct stat opened {};
    struct stat named {};
    // An inode number is unique only within its device, so both are compared. A path that can no
    // longer be examined counts as in use too.
    if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev) {
        ::close(fd);
        RaiseInUse(path);
    }
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        throw PlatformIOException("Could not empty " + Describe(path, error));
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, path, true));
}

FileStream::~FileStream()
{
    Release();
}

void FileStream::Fail(const char* what)
{
    // Taken first, since building the message could change errno.
    const int error = errno;
    failed = true;
    throw PlatformIOException(std::string("Could not ") + what + " " + Describe(path, error));
}

void FileStream::EnsureOpen() const
{
    if (closed || fd < 0) {
        throw PlatformIOException("Cannot access a closed file: '" + path.string() + "'.");
    }
}

std::size_t FileStream::Read(std::span<std::byte> target)
{
    EnsureOpen();
    std::size_t done = 0;
    // Refills the buffer as often as the target needs. If each read fills it, a request for 5000
    // bytes takes 4096 and then 904, leaving 3192 for the next call.
    while (done < target.size()) {
        if (bufferRead == bufferUsed) {
            ssize_t got = 0;
            do {
                got = ::read(fd, buffer.data(), buffer.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                Fail("read");
            }
            // End of file: the caller gets what was gathered so far, possibly 0.
            if (got == 0) {
                break;
            }
            bufferUsed = static_cast<std::size_t>(got);
            bufferRead = 0;
        }
        const std::size_t take = std::min(target.size() - done, bufferUsed - bufferRead);
        std::memcpy(target.data() + done, buffer.data() + bufferRead, take);
        bufferRead += take;
        done += take;
    }
    return done;
}

void FileStream::Write(std::span<const std::byte> data)
{
    EnsureOpen();
    if (!writing) {
        throw PlatformIOException("Stream does not support writing: '" + path.string() + "'.");
    }
    // The failed flush dropped its bytes, so writing on would leave a gap in the content.
    if (failed) {
        throw PlatformIOException("An earlier write failed: '" + path.string() + "'.");
    }
    while (!data.empty()) {
        // Flushes only when more data is waiting. From an empty buffer, 5000 bytes write out 4096
        // and keep 904.
        if (bufferUsed == buffer.size()) {
            Flush();
        }
        const std::size_t take = std::min(data.size(), buffer.size() - bufferUsed);
        std::memcpy(buffer.data() + bufferUsed, data.data(), take);
        bufferUsed += take;
        data = data.subspan(take);
    }
}

void FileStream::Flush()
{
    // In a reading stream bufferUsed counts bytes that came from the file, which must not be
    // written back.
    if (!writing || fd < 0) {
        return;
    }
    std::size_t done = 0;
    while (done < bufferUsed) {
        const ssize_t put = ::write(fd, buffer.data() + done, bufferUsed - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Emptied before raising, so that a later Flush or Close does not write the same bytes
            // again.
            bufferUsed = 0;
            Fail("write");
        }
        // The kernel may accept fewer bytes than offered; the loop continues behind them.
        done += static_cast<std::size_t>(put);
    }
    bufferUsed = 0;
}

std::int64_t FileStream::Length()
{
    EnsureOpen();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        Fail("measure");
    }
    // Bytes still waiting are not in the file size yet: 4096 on disk and 904 buffered give 5000.
    return static_cast<std::int64_t>(info.st_size) + (writing ? static_cast<std::int64_t>(bufferUsed) : 0);
}

void FileStream::Close()
{
    if (closed) {
        return;
    }
    // Set before flushing, so a Close that raised is not tried again by the next call.
    closed = true;
    Flush();
}

void FileStream::Sync()
{
    // fsync covers only what the kernel already has, so the buffer goes first. Neither step looks
    // at closed, so Sync also works between Close and Release.
    Flush();
    if (::fsync(fd) != 0) {
        Fail("synchronise");
    }
}

void FileStream::Release() noexcept
{
    if (fd >= 0) {
        ::close(fd);
        // Makes a repeated Release harmless; the number may by then belong to another open file.
        fd = -1;
    }
    closed = true;
}

} // namespace PlatformAPI
