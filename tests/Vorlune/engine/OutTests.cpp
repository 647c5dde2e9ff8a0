/*
 * Checks the static text output: how values and prefixes become a line, how start-up steps are
 * timed, and how a line reaches the log file and the terminal. Calls on Out go to whichever
 * display is attached, here mostly a recorder, and elapsed time comes from a nanosecond count the
 * cases advance by hand. Display and time source are shared static state, so they are detached or
 * reset before the objects behind them go away. The last case attaches the real console output,
 * which turns colour characters into terminal codes and leaves them out of the log.
 */
#include "engine/output/ConsoleOutput.h"
#include "engine/output/Logger.h"
#include "engine/output/Out.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace Zividuz::Engine;

namespace {

// Each switch is one private-use character, three bytes in UTF-8, placed in front of the text it
// colours.
const std::string yellowSwitch = "\xEE\x83\xA0"; // U+E0E0
const std::string redSwitch = "\xEE\x83\x80";    // U+E0C0
const std::string cyanSwitch = "\xEE\x82\xB0";   // U+E0B0
const std::string greenSwitch = "\xEE\x82\xA0";  // U+E0A0
const std::string graySwitch = "\xEE\x82\x80";   // U+E080

struct RecordingDisplay : IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool isNewLine) override
    {
        // The view is copied, since its text need not outlive the call. A missing line end leaves
        // a mark that makes the comparison fail.
        lines.push_back(std::string(text) + (isNewLine ? "" : "<no line end>"));
    }
};

struct OutTest : testing::Test {
    RecordingDisplay display;
    int64_t nanoseconds = 0;
    void SetUp() override
    {
        Out::AttachConsoleDisplay(&display);
        Out::UseTimeSource([this] { return nanoseconds; });
    }
    void TearDown() override
    {
        // The display and the time source both refer to this fixture, so neither may stay
        // registered once it is destroyed.
        Out::DetachConsoleDisplay(&display);
        Out::UseTimeSource({});
    }
    void AdvanceMs(double ms) { nanoseconds += static_cast<int64_t>(ms * 1e6); }
};

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the \r\n line ends as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(OutTest, ComposesPlainDebugAndErrorLines)
{
    // An empty optional and a null text add nothing but keep their separators, which is why three
    // spaces stand between True and z.
    Out::Log("a", 1, 2.5, true, std::optional<int>{}, static_cast<const char*>(nullptr), 'z');
    Out::Debug("a", 1);
    Out::Error("bad", -3);
    Out::Log();
    Out::Debug();
    const std::vector<std::string> expected = {
        "a 1 2.5 True   z", yellowSwitch + "DEBUG: a 1", redSwitch + "ERROR: bad -3", "", yellowSwitch + "DEBUG: ",
    };
    EXPECT_EQ(display.lines, expected);
}

TEST_F(OutTest, AbsentValuesWriteNothing)
{
    // A null value suppresses the whole line, prefix included, unlike Log() without arguments,
    // which writes an empty line.
    Out::WriteToConsole(0, "", nullptr);
    Out::WriteToConsole(Out::errorColor, Out::errorPrefix, nullptr);
    Out::InitStartValues(nullptr);
    EXPECT_TRUE(display.lines.empty());
}

TEST_F(OutTest, OutputWithoutDisplayIsDropped)
{
    Out::DetachConsoleDisplay(&display);
    // The line is not held back for a display attached later.
    Out::Log("lost");
    Out::AttachConsoleDisplay(&display);
    Out::Log("kept");
    EXPECT_EQ(display.lines, std::vector<std::string>{"kept"});
}

TEST(OutFailingDisplay, ALineTheDisplayCannotTakeIsDroppedNotThrown)
{
    struct FailingDisplay : IConsoleDisplay {
        void Parse(std::string_view, bool) override { throw std::runtime_error("no room"); }
    } display;
    Out::AttachConsoleDisplay(&display);
    testing::internal::CaptureStderr();
    // The failure must not reach the code that logs; it is reported on the error stream instead.
    EXPECT_NO_THROW(Out::Error("lost"));
    const std::string errors = testing::internal::GetCapturedStderr();
    Out::DetachConsoleDisplay(&display);
    EXPECT_EQ(errors, "A console line was dropped: no room\n");
}

TEST_F(OutTest, TimingBlockReportsTimeSinceTheLastReportingStep)
{
    Out::InitStart("Loading", 2);
    AdvanceMs(10);
    Out::InitLine("fonts", Out::LogLineMode::REPORT_LAST_MS);
    AdvanceMs(5);
    // This step prints no time and does not restart the interval, so its 5 ms join the next 10.25
    // ms and "sounds" reports 15.25.
    Out::InitLine("input", "pads", 3);
    AdvanceMs(10.25);
    Out::InitLine("sounds", Out::LogLineMode::REPORT_LAST_MS, "x");
    AdvanceMs(4.75);
    // The total runs from InitStart: 10 + 5 + 10.25 + 4.75 = 30 ms.
    Out::InitDone();
    AdvanceMs(100); // the stopwatch has stopped
    const std::vector<std::string> expected = {
        cyanSwitch + "Loading 2",
        " |  " + graySwitch + "10.0000 ms",
        " |- fonts",
        " |- input: " + greenSwitch + "pads 3",
        " |  " + graySwitch + "15.2500 ms", // covers the quiet step
        " |- sounds: " + greenSwitch + "x",
        " '- " + cyanSwitch + "Done. Total elapsed time: 30.0000 ms",
        "",
    };
    EXPECT_EQ(display.lines, expected);
    // Stopping again returns the stored 30 ms, not 130.
    EXPECT_DOUBLE_EQ(Out::DebugPerfStop(), 30.0);
}

TEST_F(OutTest, DebugPerfCallsShareTheStopwatch)
{
    // The cumulative time is static and may already hold something from earlier cases, so only the
    // growth is compared: 2 + 1.5 = 3.5.
    const double before = Out::CumulativeMS();
    Out::DebugPerfCumulativeStart();
    AdvanceMs(2);
    Out::DebugPerfCumulativeStop();
    Out::DebugPerfCumulativeStart();
    AdvanceMs(1.5);
    Out::DebugPerfCumulativeStop();
    EXPECT_DOUBLE_EQ(Out::CumulativeMS() - before, 3.5);
    Out::DebugPerfStart();
    AdvanceMs(0.125);
    Out::DebugPerfStopLog();
    EXPECT_EQ(display.lines, std::vector<std::string>{"Elapsed: 0.1250 ms"});
}

TEST(OutToLog, LogAndTerminalReceiveTheLineWithoutColourCharacters)
{
    TestSupport::TempDir dir;
    const int64_t y2000 = 630'822'816'000'000'000;
    std::ostringstream terminal;
    {
        // Logger and console live in an inner block so that they are gone before the file is read
        // back.
        Logger log(dir.Path(), "gamelog.txt", [&] { return y2000; });
        ConsoleOutput console(&log, &terminal, true);
        Out::AttachConsoleDisplay(&console);
        Out::Debug("a", 1);
        // The escape byte becomes a question mark in both outputs, so logged text cannot send the
        // terminal a command such as clearing the screen.
        Out::Error("x\x1b[2Jy");
        // One call gives two lines: the log ends both with \r\n, and the terminal colours and
        // resets p and q separately.
        Out::Log("p\r\nq");
        Out::DetachConsoleDisplay(&console);
        Out::Log("not attached");
    }
    EXPECT_EQ(ReadFile(dir.Path() / "gamelog.txt"),
              "[2000-01-01 12:00:00 AM]\r\nDEBUG: a 1\r\nERROR: x?[2Jy\r\np\r\nq\r\n");
    // Yellow (14) and red (12) on black in terminal colour numbers, reset after each line.
    EXPECT_EQ(terminal.str(), "\x1b[93;40mDEBUG: a 1\x1b[0m\n\x1b[0m"
                              "\x1b[91;40mERROR: x?[2Jy\x1b[0m\n\x1b[0m"
                              "\x1b[37;40mp\x1b[0m\n\x1b[37;40mq\x1b[0m\n\x1b[0m");
}
