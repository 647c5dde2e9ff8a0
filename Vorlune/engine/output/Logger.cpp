#include "engine/output/Logger.h"

#include "engine/errors/EngineException.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Zividuz::Engine {

namespace {

constexpr size_t bufferLimit = 4096;
constexpr int64_t ticksAt1970 = 621'355'968'000'000'000;
constexpr int64_t ticksPerDay = 864'000'000'000;

// Loggers still open at process exit are closed then, so text without a line end and the
// last date line reach the file. The list and its mutex are never destroyed: the exit handler
// may run after other static objects are gone.
std::mutex& OpenLoggersMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<Logger*>& OpenLoggers()
{
    static std::vector<Logger*>* loggers = new std::vector<Logger*>;
    return *loggers;
}

void OnApplicationExit()
{
    std::vector<Logger*> loggers;
    {
        std::lock_guard lock(OpenLoggersMutex());
        loggers = OpenLoggers();
    }
    for (Logger* logger : loggers)
        logger->CloseStream();
}

void Register(Logger* logger)
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(OnApplicationExit); });
    std::lock_guard lock(OpenLoggersMutex());
    OpenLoggers().push_back(logger);
}

void Unregister(Logger* logger)
{
    std::lock_guard lock(OpenLoggersMutex());
    auto& loggers = OpenLoggers();
    loggers.erase(std::remove(loggers.begin(), loggers.end(), logger), loggers.end());
}

std::string SystemError(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " \"" + path.string() + "\": " + std::strerror(error);
}

} // namespace

Logger::Logger(const std::filesystem::path& directory, std::string_view fileName, LocalClock clock)
    : path(directory / fileName), clock(clock ? std::move(clock) : LocalClock(LocalNowTicks))
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec)
        throw EngineException("Can't create the folder \"" + directory.string() + "\": " + ec.message());

    // Truncate only once the lock is ours, so a second copy of the game can't wipe the log of
    // the first before failing.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EngineException(SystemError("Can't open the log file", path, errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        throw EngineException(SystemError("Can't open the log file", path, error));
    }
    buffer.reserve(bufferLimit);
    Register(this);
}

Logger::~Logger()
{
    try {
        CloseStream();
    } catch (...) {
        // A failing flush while shutting down has nowhere left to be reported.
    }
}

void Logger::Log(std::string_view text)
{
    std::lock_guard lock(mutex);
    if (isClosed)
        return;
    Write(text);
    isNewLine = false;
}

void Logger::LogLine(std::string_view text)
{
    std::lock_guard lock(mutex);
    if (isClosed)
        return;
    Write(text);
    Write("\r\n");
    isNewLine = true;
    FlushBuffer();
}

void Logger::LogCurrentDate()
{
    std::lock_guard lock(mutex);
    if (isClosed)
        return;
    const int64_t now = clock();
    // Truncating division, so a clock set back by a second or more also writes a date line.
    if ((now - lastTimeTicks) / ticksPerSecond == 0)
        return;
    if (!isNewLine) {
        Write("\r\n");
        isNewLine = true;
    }
    lastTimeTicks = now;
    Write(FormatDateLine(now));
    Write("\r\n");
}

void Logger::CloseStream()
{
    std::lock_guard lock(mutex);
    if (isClosed)
        return;
    isClosed = true;
    Unregister(this);
    struct Closer {
        int& fd;
        ~Closer() { ::close(fd); fd = -1; }
    } closer{fd};
    FlushBuffer();
}

void Logger::Write(std::string_view text)
{
    if (isStopped)
        return;
    buffer.append(text);
    if (buffer.size() >= bufferLimit)
        FlushBuffer();
}

void Logger::FlushBuffer()
{
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Stop(n < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<size_t>(n);
    }
    buffer.clear();
}

void Logger::Stop(int error)
{
    buffer.clear();
    if (isStopped)
        return;
    isStopped = true;
    // The log can't carry its own failure, and the crash handlers write to it too: a failure
    // here must not end the game.
    std::fprintf(stderr, "The log file \"%s\" stopped: %s. Nothing more is written to it.\n", path.c_str(),
                 std::strerror(error));
}

int64_t Logger::LocalNowTicks()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
    const time_t seconds = static_cast<time_t>(sinceEpoch / 1'000'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return ticksAt1970 + (static_cast<int64_t>(seconds) + local.tm_gmtoff) * ticksPerSecond
        + (sinceEpoch % 1'000'000'000) / 100;
}

std::string Logger::FormatDateLine(int64_t ticks)
{
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    const int64_t days = ticks / ticksPerDay - ticksAt1970 / ticksPerDay;
    const int64_t secondOfDay = (ticks % ticksPerDay) / ticksPerSecond;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    const int hour24 = static_cast<int>(secondOfDay / 3600);
    const int hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
    char text[64];
    std::snprintf(text, sizeof text, "[%04d-%02d-%02d %02d:%02d:%02d %s]", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day), hour12,
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60),
                  hour24 < 12 ? "AM" : "PM");
    return text;
}

} // namespace Zividuz::Engine
