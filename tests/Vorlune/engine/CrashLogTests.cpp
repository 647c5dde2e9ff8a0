/*
 * Checks what reaches the log file when the program fails. The writer is first called directly
 * with ready-made exceptions, then a real failure in a pool job is left to end a child process,
 * and the file is read back each time.
 */
#include "engine/threads/ThreadIdentity.h"
#include "engine/output/CrashLog.h"
#include "engine/threads/EngineThreadPool.h"
#include "engine/output/Logger.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Zividuz::Engine;

namespace {

// Binary mode keeps the "\r\n" endings as they are on disk.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void FailInAJob(const std::any&)
{
    throw std::runtime_error("level layer broke");
}

} // namespace

TEST(CrashLog, WritesTheCrashLineMessageAndStack)
{
    struct Case {
        std::exception_ptr failure;
        bool terminating;
        std::string expected;
    };
    const Case cases[] = {
        {std::make_exception_ptr(std::runtime_error("boom")), true, "*** CRASH ***\r\nboom\r\n   at f\r\n"},
        {std::make_exception_ptr(std::runtime_error("boom")), false, "boom\r\n   at f\r\n"},
        // Not an error: its text, and no stack.
        {std::make_exception_ptr(std::string("plain text")), true, "*** CRASH ***\r\nplain text\r\n"},
        {std::make_exception_ptr(42), true, "*** CRASH ***\r\nint\r\n"},
    };
    // A thrown int carries no text, so the name of its type is written in its place.
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        {
            // The inner block destroys the logger before the file is read.
            Logger log(dir.Path(), "gamelog.txt");
            CrashLog::Write(log, c.failure, "   at f", c.terminating);
        }
        EXPECT_EQ(ReadFile(dir.Path() / "gamelog.txt"), c.expected);
    }
}

TEST(CrashLog, StackTraceNamesTheCallers)
{
    const std::string trace = CrashLog::CaptureStackTrace();
    // rfind with position 0 can match nowhere but at the start, so this is a "starts with" test.
    EXPECT_EQ(trace.rfind("   at ", 0), 0u);
    EXPECT_NE(trace.find("\r\n   at "), std::string::npos);
}

TEST(CrashLogDeathTest, FailingPoolJobEndsTheProgramThroughTheCrashLog)
{
    TestSupport::TempDir dir;
    Zividuz::Engine::ThreadIdentity::SetMainThreadId();
    // The block runs in a child process, so the crash leaves this one running. The empty pattern
    // accepts any error output, and the real check is on the file left in the shared folder.
    EXPECT_DEATH(
        {
            Logger log(dir.Path(), "gamelog.txt");
            CrashLog::InstallTerminateHandler(&log);
            EngineThreadPool pool(2);
            pool.Start();
            pool.AsyncDo(FailInAJob, {});
            pool.WaitForAll();
        },
        "");
    const std::string text = ReadFile(dir.Path() / "gamelog.txt");
    EXPECT_EQ(text.rfind("*** CRASH ***\r\nlevel layer broke\r\n   at ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}
