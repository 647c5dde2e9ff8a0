/*
 * Checks the log file writer: its date lines, buffering, exclusive hold on the file and its
 * behaviour when writing fails. The fixture gives each test its own temporary folder and a clock
 * the test sets by hand, so date lines can be predicted exactly. Most tests read the file back as
 * raw bytes and compare the whole content. One drives the logger through the console and the
 * static output functions, and another runs in a child process to observe what happens at exit.
 */
#include "engine/errors/EngineException.h"
#include "engine/output/ConsoleOutput.h"
#include "engine/output/Logger.h"
#include "engine/output/Out.h"

#include "TestSupport.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

using namespace Zividuz::Engine;

namespace {

// DateTime ticks of 2000-01-01 00:00:00.
constexpr int64_t y2000 = 630'822'816'000'000'000;
// Offsets in the tests are built from these units, as the clock counts in ticks.
constexpr int64_t second = Logger::ticksPerSecond;
constexpr int64_t hour = 3600 * second;
constexpr int64_t day = 24 * hour;

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the \r\n line ends that the comparisons expect.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LoggerTest : testing::Test {
    TestSupport::TempDir dir;
    int64_t now = y2000;
    // Reads the fixture's time at each call, so assigning to now moves the logger's clock.
    Logger::LocalClock clock = [this] { return now; };
    std::filesystem::path LogPath() const { return dir.Path() / "gamelog.txt"; }
};

} // namespace

TEST(LoggerDate, FormatsTwelveHourDateLines)
{
    // Midnight and noon are both written as 12, and only AM or PM tells them apart.
    EXPECT_EQ(Logger::FormatDateLine(y2000), "[2000-01-01 12:00:00 AM]");
    EXPECT_EQ(Logger::FormatDateLine(y2000 + 12 * hour), "[2000-01-01 12:00:00 PM]");
    EXPECT_EQ(Logger::FormatDateLine(y2000 - second), "[1999-12-31 11:59:59 PM]");
    // 24 years with 6 leap days, then January and 28 days of February.
    EXPECT_EQ(Logger::FormatDateLine(y2000 + (8766 + 59) * day + 13 * hour + 5 * 60 * second + 9 * second),
              "[2024-02-29 01:05:09 PM]");
    EXPECT_EQ(Logger::FormatDateLine(y2000 + 11 * hour + 59 * 60 * second), "[2000-01-01 11:59:00 AM]");
}

TEST_F(LoggerTest, DateLineAtMostOncePerSecondAndEndsAnOpenLineFirst)
{
    {
        Logger log(dir.Path(), "gamelog.txt", clock);
        log.LogCurrentDate();
        log.Log("a");
        // Half a second after the first date line no second one is due, so b continues the line of
        // a. At 1.2 seconds one is written, and the open line is ended first.
        now += second / 2;
        log.LogCurrentDate();
        log.Log("b");
        now = y2000 + 12 * second / 10;
        log.LogCurrentDate();
        log.LogLine("c");
        // Goes to 0.8 seconds before midnight. The earlier time still gets its date line, so a
        // clock set back does not silence them until it catches up.
        now -= 2 * second; // clock set back
        log.LogCurrentDate();
        log.LogLine("d");
    }
    EXPECT_EQ(ReadFile(LogPath()),
              "[2000-01-01 12:00:00 AM]\r\nab\r\n[2000-01-01 12:00:01 AM]\r\nc\r\n"
              "[1999-12-31 11:59:59 PM]\r\nd\r\n");
}

TEST_F(LoggerTest, ReplacesAnEarlierLogAndWritesUtf8WithoutMark)
{
    std::ofstream(LogPath()) << "an earlier run\n";
    {
        Logger log(dir.Path(), "gamelog.txt", clock);
        log.LogLine("caf\xC3\xA9");
    }
    EXPECT_EQ(ReadFile(LogPath()), "caf\xC3\xA9\r\n");
}

TEST_F(LoggerTest, CreatesMissingFoldersAndRefusesASecondHolder)
{
    const auto nested = dir.Path() / "a" / "b";
    Logger first(nested, "gamelog.txt", clock);
    first.LogLine("kept");
    // Refused while the first logger is alive. Its text must stay intact, and it can already be
    // read, though the log is still open.
    EXPECT_THROW(Logger(nested, "gamelog.txt", clock), EngineException);
    EXPECT_EQ(ReadFile(nested / "gamelog.txt"), "kept\r\n");
}

TEST_F(LoggerTest, CloseStreamFlushesOnceAndLaterWritesAreIgnored)
{
    Logger log(dir.Path(), "gamelog.txt", clock);
    log.Log("open line");
    // An unfinished line is still buffered and not yet in the file.
    EXPECT_EQ(ReadFile(LogPath()), "");
    log.CloseStream();
    log.CloseStream();
    log.LogLine("after");
    EXPECT_TRUE(log.IsClosed());
    EXPECT_EQ(ReadFile(LogPath()), "open line");
}

TEST_F(LoggerTest, AFailingWriteStopsTheLogOnceAndNeitherItNorOutThrows)
{
    Logger log(dir.Path(), "gamelog.txt", clock);
    ConsoleOutput console(&log, nullptr, false);
    Out::AttachConsoleDisplay(&console);
    Out::Log("before");

    // The file-size limit makes the write itself fail, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Once it is ignored, the write fails with EFBIG, the
    // error the expected message is built from.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit only, so the saved value can be put back afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    // With 34 bytes already written, 6000 more cross the limit of 4096 part-way through the text.
    EXPECT_NO_THROW(Out::Log(std::string(6000, 'x')));
    EXPECT_NO_THROW(Out::Error("after the failure"));
    EXPECT_NO_THROW(log.LogLine("straight to the log"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // Room again, but the log stays stopped rather than going on with a gap.
    now += 2 * second;
    Out::Log("room again");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Detached before the console goes out of scope, since the static output functions would
    // otherwise keep pointing at it.
    Out::DetachConsoleDisplay(&console);
    EXPECT_NO_THROW(log.CloseStream());

    EXPECT_TRUE(log.IsStopped());
    // Compares all captured error output, so the failure must be reported once and not again for
    // the later writes.
    EXPECT_EQ(errors, "The log file \"" + LogPath().string() + "\" stopped: " + std::strerror(EFBIG) +
                          ". Nothing more is written to it.\n");
    const std::string written = ReadFile(LogPath());
    // The date line takes 26 bytes with its line end and "before" takes 8, so 4062 characters fit
    // before the limit. Nothing from the later calls may follow.
    EXPECT_EQ(written, "[2000-01-01 12:00:00 AM]\r\nbefore\r\n" + std::string(4096 - 34, 'x'));
}

TEST_F(LoggerTest, FailsWhenTheFolderCannotBeMade)
{
    // A regular file stands where a folder is needed, so creating anything below it must fail.
    std::ofstream(dir.Path() / "file") << "x";
    EXPECT_THROW(Logger(dir.Path() / "file" / "sub", "gamelog.txt", clock), EngineException);
}

TEST(LoggerDeathTest, ALogStillOpenAtExitIsClosedThen)
{
    TestSupport::TempDir dir;
    // std::exit does not destroy local objects, so the logger's destructor never runs in the
    // child. The text can reach the file only through a step tied to process exit, and the parent
    // then reads it from the shared folder.
    EXPECT_EXIT(
        {
            Logger log(dir.Path(), "gamelog.txt");
            log.Log("open line");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(dir.Path() / "gamelog.txt"), "open line");
}
