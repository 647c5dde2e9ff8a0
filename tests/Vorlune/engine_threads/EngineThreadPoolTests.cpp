/*
 * Tests the life of EngineThreadPool: its size, handing jobs with a value to workers, waiting for
 * them, stopping, restarting and destruction. Jobs report through variables of the test, which are
 * read after WaitForAll, JoinAll or the pool's destructor has returned. AsyncDo is itself a point
 * of waiting, as it holds the caller back while no worker is free.
 */
#include "engine/threads/ThreadIdentity.h"
#include "engine/threads/AutoResetEvent.h"
#include "engine/errors/EngineException.h"
#include "engine/threads/EngineThreadPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Zividuz::Engine;

namespace {

struct PoolTest : testing::Test {
    // The test's thread is marked as the main one before a pool starts its child threads.
    void SetUp() override { ThreadIdentity::SetMainThreadId(); }
};

} // namespace

TEST(EngineThreadPoolSize, OneWorkerPerProcessorUpToSixtyFour)
{
    // Pairs of processor count and expected workers: 128 is cut to 64, and 0 still gives one
    // worker.
    const std::pair<int, int> cases[] = {{4, 4}, {128, 64}, {64, 64}, {1, 1}, {0, 1}};
    for (auto [processors, workers] : cases)
        EXPECT_EQ(EngineThreadPool(processors).PoolSize(), workers) << processors;
}

TEST_F(PoolTest, RunsEveryJobOnceWithItsValueOnNamedWorkers)
{
    EngineThreadPool pool(4);
    pool.Start();
    pool.WaitForAll(); // nothing scheduled: returns at once

    // Sized before the jobs start and never resized, so jobs can write their own elements without
    // a lock.
    std::vector<int> results(100, 0);
    std::vector<std::string> names(100);
    for (int i = 0; i < 100; ++i)
        pool.AsyncDo([&](const std::any& data) {
            const int n = std::any_cast<int>(data);
            // Added rather than assigned, so a job run twice shows: for n = 3 the result would be
            // 12 instead of 6.
            results[n] += n * 2;
            names[n] = ThreadIdentity::CurrentThreadName();
        }, i);
    bool sawEmpty = false;
    pool.AsyncDo([&](const std::any& data) { sawEmpty = !data.has_value(); }, std::any());
    pool.WaitForAll();

    EXPECT_TRUE(sawEmpty);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(results[i], i * 2);
        EXPECT_EQ(names[i].rfind("thread_pool_", 0), 0u) << names[i];
        EXPECT_LE(names[i].size(), 15u);
    }
    pool.JoinAll();
}

TEST_F(PoolTest, AsyncDoBlocksWhileEveryWorkerIsBusy)
{
    EngineThreadPool pool(4);
    pool.Start();
    std::atomic<int> started{0};
    std::atomic<bool> released{false};
    AutoResetEvent gate;
    for (int i = 0; i < 4; ++i)
        pool.AsyncDo([&](const std::any&) {
            ++started;
            gate.WaitOne();
            // The event lets one waiter through per Set, so the opener's single Set frees all four
            // jobs only because each one sets it again.
            gate.Set(); // pass the gate on to the next job
        }, {});
    // A thread of its own has to open the gate, because the test's thread is stuck in the fifth
    // AsyncDo until a job ends.
    std::thread opener([&] {
        while (started < 4)
            std::this_thread::yield();
        // Set before the gate opens, so no job can finish while this is still false.
        released = true;
        gate.Set();
    });
    bool fifthSawRelease = false;
    pool.AsyncDo([&](const std::any&) {}, {});
    fifthSawRelease = released; // the fifth could only be handed out after a job finished
    opener.join();
    pool.WaitForAll();
    EXPECT_TRUE(fifthSawRelease);

    // The counters are back at zero: a second batch checks out as well.
    int ran = 0;
    pool.AsyncDo([&](const std::any&) { ++ran; }, {});
    pool.WaitForAll();
    EXPECT_EQ(ran, 1);
    pool.JoinAll();
}

TEST_F(PoolTest, JoinAllEndsTheWorkersAndStartRunsThemAgain)
{
    EngineThreadPool pool(3);
    pool.WaitForAll(); // never started: nothing to wait for
    pool.Start();
    pool.JoinAll();
    try {
        pool.AsyncDo([](const std::any&) {}, {});
        FAIL() << "scheduled on a stopped pool";
    } catch (const EngineException& e) {
        EXPECT_STREQ(e.what(), "The thread pool is not running.");
    }
    pool.Start();
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i)
        pool.AsyncDo([&](const std::any&) { ++ran; }, {});
    // No WaitForAll comes first: JoinAll itself must let the ten scheduled jobs finish before the
    // workers end.
    pool.JoinAll();
    EXPECT_EQ(ran, 10);
}

TEST_F(PoolTest, DestroyingARunningPoolStopsItsWorkers)
{
    std::atomic<int> ran{0};
    {
        EngineThreadPool pool(2);
        pool.Start();
        pool.AsyncDo([&](const std::any&) { ++ran; }, {});
    }
    // The pool's destructor has run by now, and the job handed over before it must have been
    // carried out, not dropped.
    EXPECT_EQ(ran, 1);
}
