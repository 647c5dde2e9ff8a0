#include "../physics/PhysicsTestSupport.h"
#include "engine/threads/ThreadIdentity.h"
#include "TestSupport.h"
#include "engine/output/ConsoleOutput.h"
#include "engine/output/Logger.h"
#include "engine/output/Out.h"
#include "engine/threads/EngineThreadPool.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Zividuz::Engine;

namespace {

constexpr int linesPerWriter = 300;

// The collision pass writes straight to the log, as the failure handlers do on any thread.
class LoggingWorld : public PhysicsTesting::PhysicsSystem {
public:
    LoggingWorld(PhysicsTesting::TestHost& host, Logger& log) : PhysicsSystem(host), log(log) {}
    ~LoggingWorld() override { Dispose(); }

protected:
    void CollisionPass() override
    {
        for (int i = 0; i < linesPerWriter / 30; ++i)
            log.LogLine("physics " + std::to_string(pass * (linesPerWriter / 30) + i));
        ++pass;
    }

private:
    Logger& log;
    int pass = 0;
};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(LoggerThreads, TheMainThreadAWorkerAndThePhysicsThreadLogAtOnce)
{
    Zividuz::Engine::ThreadIdentity::SetMainThreadId();
    TestSupport::TempDir dir;
    {
        Logger log(dir.Path(), "gamelog.txt");
        ConsoleOutput console(&log, nullptr, false);
        Out::AttachConsoleDisplay(&console);

        EngineThreadPool pool(2);
        pool.Start();
        pool.AsyncDo(
            [&log](const std::any&) {
                for (int i = 0; i < linesPerWriter; ++i)
                    log.LogLine("worker " + std::to_string(i));
            },
            {});

        PhysicsTesting::TestHost host;
        PhysicsTesting::TestGrid grid(2, 2);
        LoggingWorld world(host, log);
        world.SetLevel(&grid);
        world.LaunchCollisionThread();
        int mainLines = 0;
        for (int step = 0; step < 30; ++step) {
            world.SynchronizeWithMainThread();
            world.Update();
            // While the pass runs, the main thread writes through the console and directly.
            for (int i = 0; i < linesPerWriter / 30; ++i, ++mainLines) {
                Out::Log("console " + std::to_string(mainLines));
                log.LogLine("main " + std::to_string(mainLines));
            }
        }
        world.SynchronizeWithMainThread();
        pool.WaitForAll();
        Out::DetachConsoleDisplay(&console);
    }

    std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // Each direct line is whole. The console writes a line's text and its end in two calls, so
    // a direct line may land between them, but its text is there once.
    for (const char* writer : {"main ", "worker ", "physics ", "console "})
        for (int i = 0; i < linesPerWriter; ++i) {
            const std::string line = std::string(writer) + std::to_string(i);
            if (writer[0] == 'c')
                ASSERT_EQ(Count(text, line + "\r\n") + Count(text, line + "main") + Count(text, line + "worker") +
                              Count(text, line + "physics"),
                          1u)
                    << line;
            else
                ASSERT_EQ(Count(text, line + "\r\n"), 1u) << line;
        }
    // One line end per line, per date line of the console and per line of the world's own.
    EXPECT_EQ(Count(text, "\r\n"), 4u * linesPerWriter + Count(text, "[") + Count(text, "Physics "));
}
