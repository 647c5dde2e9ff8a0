/*
 * Tests drawing seeds from EngineRandom on several threads: first that threads can generate them
 * at the same time, then that one global seed makes the same sequence of draws repeat. The repeat
 * test needs a second thread that stays alive across reseeds, so Worker parks one thread on a
 * condition variable and hands it one job at a time. One mutex guards the job slot and the quit
 * flag, and an emptied job slot is what tells the caller that its result is ready.
 */
#include "engine/math/EngineRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zividuz::Engine;

TEST(EngineRandom, SeedsCanBeGeneratedOnWorkerThreads)
{
    std::vector<std::thread> workers;
    std::array<std::vector<int32_t>, 4> seeds;
    // Each thread appends to its own list, so the lists need no lock; they are read after the
    // joins.
    for (auto& list : seeds)
        workers.emplace_back([&list] {
            for (int i = 0; i < 200; ++i)
                list.push_back(EngineRandom::GenerateSeed());
            EngineRandom unseeded;
            list.push_back(unseeded.Next());
        });
    for (auto& w : workers)
        w.join();
    for (const auto& list : seeds) {
        // 200 seeds from the loop plus one draw of a generator made without a seed.
        ASSERT_EQ(list.size(), 201u);
        for (const int32_t s : list)
            EXPECT_GE(s, 0); // a thread's seeds are draws of its own generator
    }
}

namespace {

// One long-lived thread, so its source outlives a reseed.
class Worker {
public:
    Worker()
        : thread([this] {
              std::unique_lock lock(mutex);
              while (true) {
                  changed.wait(lock, [this] { return job || quit; });
                  if (quit)
                      return;
                  job();
                  // Emptying the slot is the completion signal Seed() waits for. The lock is held
                  // from before the job runs, so the caller can't see an empty slot before its
                  // seed is written.
                  job = nullptr;
                  changed.notify_all();
              }
          })
    {
    }
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }
    int32_t Seed()
    {
        int32_t seed = 0;
        std::unique_lock lock(mutex);
        // The job writes to a local of this call. That is sound because the call doesn't return
        // before the slot is empty again.
        job = [&seed] { seed = EngineRandom::GenerateSeed(); };
        changed.notify_all();
        changed.wait(lock, [this] { return !job; });
        return seed;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    bool quit = false;
    // Declared last: members are built in this order, and the thread uses the mutex, the condition
    // and both flags as soon as it starts.
    std::thread thread;
};

} // namespace

TEST(EngineRandom, AGlobalSeedRepeatsTheSeedsOfEveryThread)
{
    Worker worker;
    // Both threads have drawn before, from sources the reseed must replace.
    worker.Seed();
    EngineRandom::GenerateSeed();
    const auto round = [&worker] {
        EngineRandom::SetGlobalSeed(77);
        std::vector<int32_t> seeds{worker.Seed(), worker.Seed()};
        for (int i = 0; i < 3; ++i)
            seeds.push_back(EngineRandom().Next());
        return seeds;
    };
    const std::vector<int32_t> first = round();
    // Extra draws on both threads move their sources on, so an equal second round can come only
    // from the reseed.
    worker.Seed();
    EngineRandom::GenerateSeed();
    EXPECT_EQ(round(), first);

    // The calling thread's source is made at the reseed, so a worker drawing first changes it not.
    EngineRandom::SetGlobalSeed(77);
    const int32_t mainFirst = EngineRandom().Next();
    EngineRandom::SetGlobalSeed(77);
    worker.Seed();
    EXPECT_EQ(EngineRandom().Next(), mainFirst);
    EngineRandom::SetGlobalSeed(78);
    EXPECT_NE(EngineRandom().Next(), mainFirst);
}
