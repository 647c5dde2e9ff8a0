#include "engine/threads/AutoResetEvent.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Zividuz::Engine;

TEST(AutoResetEvent, OneSetReleasesOneWaitAndAnEarlySetIsKept)
{
    AutoResetEvent e;
    e.Set(); // nobody waits yet: kept for the next wait
    e.WaitOne();

    AutoResetEvent ping, pong;
    int rounds = 0;
    std::thread partner([&] {
        for (int i = 0; i < 100; ++i) {
            ping.WaitOne();
            ++rounds; // ordered by the events, so no lock
            pong.Set();
        }
    });
    for (int i = 0; i < 100; ++i) {
        ping.Set();
        pong.WaitOne();
        EXPECT_EQ(rounds, i + 1);
    }
    partner.join();
}

TEST(AutoResetEvent, ResetDropsAPendingSignal)
{
    AutoResetEvent e(true);
    e.Reset();
    std::atomic<bool> setGiven{false};
    bool sawSet = false;
    std::thread waiter([&] {
        e.WaitOne();
        sawSet = setGiven.load(); // had Reset kept the signal, the wait could pass before Set
    });
    std::this_thread::yield();
    setGiven = true;
    e.Set();
    waiter.join();
    EXPECT_TRUE(sawSet);
}
