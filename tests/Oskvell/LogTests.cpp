/*
 * Tests how the log file is opened, written and locked, and how the tool's window sizes are worked
 * out. Log is used through static calls, so its open file would carry over between tests; the
 * fixture closes it after each one. The window tests only compare sizes.
 */
#include "Log.h"
#include "Main.h"
#include "Program.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

using Oskvell::Log;

namespace {

// A file that cannot be opened reads as empty text.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LogFixture : ::testing::Test {
    TestSupport::TempDir temp;
    // Two levels that the fixture leaves uncreated, so that a test can check that Open makes both.
    std::filesystem::path folder = temp.Path() / "Drelka" / "Vorlune";
    std::filesystem::path file = folder / "oskvell.txt";
    // Runs before the members are destroyed, so the log is closed before temp goes.
    ~LogFixture() override { Log::Close(); }
};

} // namespace

TEST_F(LogFixture, CreatesItsFolderTruncatesAndWritesPlainLines)
{
    std::filesystem::create_directories(folder);
    std::ofstream(file) << "a line of the previous run\n";
    Log::Open(folder);
    ASSERT_TRUE(Log::IsOpen());
    Log::WriteLine("Initializing {0} API...", "Steam");
    Log::WriteLine("Initializing {0} API...", "");
    // Doubled braces become single ones, and {2} stays as written because there is no third
    // argument.
    Log::WriteLine("{0} of {1}, {{literal}} {2}", 3, 4.5);
    // Platform messages may contain braces of their own and must be logged unchanged, not read as
    // a format.
    Oskvell::Program::Platform_OnLogMessage("platform says {0} and {x}");
    Log::WriteText("Grüße");
    Log::Close();
    EXPECT_EQ(ReadText(file), "Initializing Steam API...\nInitializing  API...\n3 of 4.5, {literal} {2}\n"
                              "platform says {0} and {x}\nGrüße\n");

    std::filesystem::remove_all(temp.Path() / "Drelka");
    Log::Open(folder);
    EXPECT_TRUE(Log::IsOpen());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(LogFixture, AnotherRunningToolKeepsItsLog)
{
    std::filesystem::create_directories(folder);
    std::ofstream(file) << "the other tool's line\n";
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the opened file, not the process, so this second descriptor blocks
    // the log just as another program would. LOCK_NB makes a failed setup show at once instead of
    // hanging.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    ::testing::internal::CaptureStderr();
    Log::Open(folder);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Log::IsOpen());
    EXPECT_NE(error.find("without a log"), std::string::npos) << error;
    EXPECT_NE(error.find("oskvell.txt"), std::string::npos) << error;
    Log::WriteLine("Authenticated!"); // dropped, nothing thrown
    // The old line survives, so Open did not truncate the file it could not lock.
    EXPECT_EQ(ReadText(file), "the other tool's line\n");
    ::close(other);
}

TEST(OskvellWindow, SmallClientAreasGrowTheBackBuffer)
{
    using Framework::Point;
    // Each side is raised separately to at least 400 x 300; nullopt means the size can stay, as it
    // does at exactly the minimum.
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({300, 200}), (Point{400, 300}));
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({1000, 250}), (Point{1000, 300}));
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({399, 900}), (Point{400, 900}));
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({0, 0}), (Point{400, 300}));
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({500, 400}), std::nullopt);
    EXPECT_EQ(Oskvell::Main::ResizedBackBuffer({400, 300}), std::nullopt);
}

TEST(OskvellWindow, TheWindowFitsTheDisplayItOpensOn)
{
    using Framework::Point;
    const struct {
        Point usable;
        Point window;
    } cases[] = {
        {{1280, 800 - 27 - 37}, {800, 736}}, // a 1280 x 800 screen with a panel and a title bar
        {{1920, 1080 - 40}, {800, 900}},     // room enough: as preferred
        {{640, 480}, {640, 480}},
        {{320, 200}, {400, 300}}, // never below the tool's smallest window
    };
    // The preferred size is cut to the usable area, then raised to the minimum: for 1280 x 736,
    // the width stays 800 and the height drops from 900 to 736.
    for (const auto& c : cases)
        EXPECT_EQ(Oskvell::Main::FittedWindowSize({800, 900}, c.usable), c.window) << c.usable.X << " x " << c.usable.Y;
}
