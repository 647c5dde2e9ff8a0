#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

// The log file "gamelog.txt": replaced at every start, held exclusively while open, UTF-8
// without a byte-order mark, CR LF line ends, and a date line at most once per second.
// Safe from any thread: each call holds the logger's own lock. Console output arrives under
// Out's mutex, which is always taken first; the logger calls nothing that takes it.
class Logger {
public:
    // Local date and time as 100-nanosecond ticks since 0001-01-01 00:00.
    using LocalClock = std::function<int64_t()>;

    static constexpr int64_t ticksPerSecond = 10'000'000;

    // Opens directory/fileName, creating the directory and its parents when missing. Fails
    // with EngineException when the folder or the file cannot be had, also when another
    // logger (of this or another process) holds the file.
    Logger(const std::filesystem::path& directory, std::string_view fileName,
           LocalClock clock = {});
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Log(std::string_view text);
    void LogLine(std::string_view text);
    void LogCurrentDate();
    void LogDate() { LogCurrentDate(); }
    void CloseStream();

    bool IsClosed() const
    {
        std::lock_guard lock(mutex);
        return isClosed;
    }
    const std::filesystem::path& FilePath() const { return path; }
    // A write that fails (a full disk) stops the log for the rest of the run: its pending
    // text is dropped and one line on standard error says why; nothing is thrown to the
    // writer, and later text is dropped too.
    bool IsStopped() const
    {
        std::lock_guard lock(mutex);
        return isStopped;
    }

    static int64_t LocalNowTicks();
    // "[yyyy-MM-dd hh:mm:ss tt]" with the 12-hour clock and AM or PM.
    static std::string FormatDateLine(int64_t ticks);

private:
    void Stop(int error);
    void Write(std::string_view text);
    void FlushBuffer();

    mutable std::mutex mutex;
    std::filesystem::path path;
    LocalClock clock;
    int fd = -1;
    std::string buffer;
    int64_t lastTimeTicks = 0;
    bool isNewLine = true;
    bool isClosed = false;
    bool isStopped = false;
};

} // namespace Zividuz::Engine
