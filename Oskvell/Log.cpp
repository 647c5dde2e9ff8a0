/*
 * Writes the tool's log through one file descriptor shared by the whole process, and fills
 * numbered placeholders in message texts. Open must succeed before WriteText has any effect:
 * without an open log, lines are dropped and the tool carries on. A failed Open is reported on the
 * error stream and leaves the log closed.
 */
#include "Log.h"

#include "desktop/PlatformDesktop.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

namespace Oskvell {

namespace {

int fileWriter = -1;

void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may take only part of the data, so the loop goes on with the rest.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return; // a full disk loses log lines, never the tool
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void Log::Open()
{
    Open(PlatformAPI::PlatformDesktop::GetLocalDataDirectory());
}

void Log::Open(const std::filesystem::path& folder)
{
    Close();
    const std::filesystem::path path = folder / FileName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Opened without O_TRUNC, because the file may be emptied only after the lock is held.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::cerr << "Oskvell runs without a log: " << path.string() << " cannot be opened (" << std::strerror(errno)
                  << ").\n";
        return;
    }
    // Another running tool keeps its log; truncating first would wipe it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::cerr << "Oskvell runs without a log: " << path.string() << " is in use by another running Oskvell.\n";
        ::close(fd);
        return;
    }
    if (::ftruncate(fd, 0) != 0) {
        std::cerr << "Oskvell runs without a log: " << path.string() << " cannot be emptied (" << std::strerror(errno)
                  << ").\n";
        ::close(fd);
        return;
    }
    // Set only once the file is locked and empty, so WriteText never sees a half-opened log.
    fileWriter = fd;
}

void Log::WriteText(std::string_view line)
{
    if (fileWriter < 0)
        return;
    // Text and line break are joined first, so a line normally goes out in a single write.
    std::string text(line);
    text += '\n';
    WriteAll(fileWriter, text.data(), text.size());
}

void Log::Close()
{
    if (fileWriter < 0)
        return;
    ::close(fileWriter); // releases the lock too
    fileWriter = -1;
}

bool Log::IsOpen()
{
    return fileWriter >= 0;
}

// Replaces {0}, {1} and so on with the values, and doubled braces with single ones. With the one
// value "a", "{0}-{1}" becomes "a-{1}", as index 1 is out of range, and "{{0}}" becomes "{0}".
std::string Log::Compose(std::string_view format, const std::string* values, std::size_t count)
{
    std::string result;
    result.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            result += '{';
            ++i;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            result += '}';
            ++i;
        } else if (c == '{') {
            const std::size_t close = format.find('}', i);
            std::size_t index = 0;
            // Needs at least one character between the braces, so "{}" stays as written.
            bool number = close != std::string_view::npos && close > i + 1;
            for (std::size_t k = i + 1; number && k < close; ++k) {
                if (format[k] < '0' || format[k] > '9')
                    number = false;
                else
                    index = index * 10 + static_cast<std::size_t>(format[k] - '0');
            }
            if (number && index < count) {
                result += values[index];
                // The loop's own increment then steps past the closing brace.
                i = close;
            } else {
                result += c; // not a placeholder of ours: kept as written
            }
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace Oskvell
