#include "engine/math/EngineRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

using namespace Zividuz::Engine;

TEST(EngineRandom, SeedsCanBeGeneratedOnWorkerThreads)
{
    std::vector<std::thread> workers;
    std::array<std::vector<int32_t>, 4> seeds;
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
        ASSERT_EQ(list.size(), 201u);
        for (const int32_t s : list)
            EXPECT_GE(s, 0); // a thread's seeds are draws of its own generator
    }
}
