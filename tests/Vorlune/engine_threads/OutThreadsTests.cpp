/*
 * Tests that Out passes lines to an attached display one at a time when several threads log at
 * once. The display notes any overlap of its own calls and keeps the lines, which are then parsed
 * to check that none is lost, torn or out of its thread's order.
 */
#include "engine/output/Out.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Zividuz::Engine;

namespace {

// Fails the test if two lines are ever handed over at the same time.
struct ExclusiveDisplay : IConsoleDisplay {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> lines; // guarded by Out's mutex
    void Parse(std::string_view text, bool) override
    {
        // fetch_add gives the count from before, so anything but 0 means another call is still
        // inside.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        lines.emplace_back(text);
        // Gives up the processor while inside, which makes an overlap likelier to show if calls
        // weren't kept apart.
        std::this_thread::yield();
        inside.fetch_sub(1);
    }
};

} // namespace

TEST(OutThreads, LinesFromSeveralThreadsNeverInterleave)
{
    ExclusiveDisplay display;
    Out::AttachConsoleDisplay(&display);
    constexpr int threads = 6, perThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                Out::Log("thread", t, "line", i);
        });
    for (auto& w : writers)
        w.join();
    // Detached before the display, a local of this test, goes away.
    Out::DetachConsoleDisplay(&display);

    EXPECT_FALSE(display.overlapped);
    ASSERT_EQ(display.lines.size(), size_t(threads * perThread));
    // The line number expected next from each thread; lines of different threads may come in any
    // order.
    std::vector<int> next(threads, 0);
    for (const std::string& line : display.lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(i, next[t]++); // each thread's lines whole and in order
    }
}
