/*
 * Tests the counting of EngineSemaphoreSlim: a caller beyond the limit waits, one release lets one
 * caller in, and Validate reports waits and releases that don't balance. Threads that must block
 * are started once the test thread has taken all slots, and the order of its releases decides when
 * they enter.
 */
#include "engine/errors/EngineException.h"
#include "engine/threads/EngineSemaphoreSlim.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Zividuz::Engine;

namespace {

// Gives an empty string when Validate accepts the count, so a balanced semaphore compares equal to
// "".
std::string ValidateMessage(EngineSemaphoreSlim& s)
{
    try {
        s.Validate();
        return "";
    } catch (const EngineException& e) {
        return e.what();
    }
}

} // namespace

TEST(EngineSemaphoreSlim, SecondHolderWaitsForARelease)
{
    EngineSemaphoreSlim s(1);
    s.Wait();
    std::atomic<bool> released{false};
    bool sawRelease = false;
    std::thread second([&] {
        s.Wait();
        sawRelease = released;
        s.Release();
    });
    std::this_thread::yield();
    // Set before the release. The second thread can get in only through that release, so it must
    // read true.
    released = true;
    s.Release();
    second.join();
    EXPECT_TRUE(sawRelease);
    EXPECT_EQ(ValidateMessage(s), "");
    EXPECT_EQ(s.MaxUsedConcurrency(), 1);

    s.Release();
    EXPECT_EQ(ValidateMessage(s), "Too many threads were released.");
    // The first wait makes up for the extra release above; the second leaves one holder that
    // hasn't released.
    s.Wait();
    s.Wait();
    EXPECT_EQ(ValidateMessage(s), "Not all threads were released.");
}

TEST(EngineSemaphoreSlim, EachReleaseLetsOneWaiterIn)
{
    // Two releases in a row with two callers waiting must let both in.
    EngineSemaphoreSlim s(2);
    s.Wait();
    s.Wait();
    std::atomic<int> entered{0};
    auto waiter = [&] {
        s.Wait();
        ++entered;
    };
    std::thread a(waiter), b(waiter);
    s.Release();
    s.Release();
    a.join();
    b.join();
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(s.MaxUsedConcurrency(), 2);
    s.Release();
    s.Release();
    EXPECT_EQ(ValidateMessage(s), "");
    s.SetMaxUsedConcurrency(0);
    EXPECT_EQ(s.MaxUsedConcurrency(), 0);
}
