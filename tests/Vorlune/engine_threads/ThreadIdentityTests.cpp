#include "engine/threads/ThreadIdentity.h"
#include "engine/errors/EngineException.h"

#include <gtest/gtest.h>
#include <thread>

using Zividuz::Engine::ThreadIdentity;

namespace {

// Runs InitChildThread on a new thread and gives back the name it got (or the error).
std::string NameOfChild(const std::string& prefix)
{
    std::string name;
    std::thread t([&] {
        ThreadIdentity::InitChildThread(prefix);
        name = ThreadIdentity::CurrentThreadName();
    });
    t.join();
    return name;
}

} // namespace

TEST(ThreadIdentityInitChildThread, FailsOnTheMainThread)
{
    ThreadIdentity::SetMainThreadId();
    try {
        ThreadIdentity::InitChildThread("thread_pool");
        FAIL() << "no failure";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "This function needs to be called in a child thread.");
    }
}

TEST(ThreadIdentityInitChildThread, NamesChildThreadsWithSmallReusedNumbers)
{
    ThreadIdentity::SetMainThreadId();
    // No other child thread lives now, so an ended thread's number is the next one given.
    const std::string first = NameOfChild("thread_pool");
    EXPECT_EQ(first, "thread_pool_1");
    EXPECT_EQ(NameOfChild("physics"), "physics_1");

    std::string a, b;
    std::atomic<int> named{0};
    auto body = [&](std::string& out) {
        ThreadIdentity::InitChildThread("thread_pool");
        out = ThreadIdentity::CurrentThreadName();
        ++named;
        while (named.load() < 2) // both alive at once
            std::this_thread::yield();
    };
    std::thread ta(body, std::ref(a)), tb(body, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == "thread_pool_1" && b == "thread_pool_2") || (a == "thread_pool_2" && b == "thread_pool_1"));

    // Longer names are cut to the system's 15 characters.
    EXPECT_EQ(NameOfChild("a_much_longer_prefix"), "a_much_longer_p");
}
