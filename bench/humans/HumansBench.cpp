// The human manager's hand-out: 256 humans taken from a pool of returned ones (a reset each)
// beside 256 made new (construction and set-up each), in one run; and the manager's two passes
// over 256 active humans standing in the fixture room.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "../../tests/Vorlune/humans/HumanWorld.h"

namespace TestSupport {
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

namespace {

using namespace HumanTesting;

constexpr int humans = 256;

Vector2 Place(int i)
{
    return Vector2(24.0f + 7.0f * static_cast<float>(i % 64), 120.0f + 20.0f * static_cast<float>(i / 64));
}

void ReturnAll(HumanManager& manager)
{
    while (manager.Count() > 0)
        manager.KillHuman(*manager[manager.Count() - 1]);
}

// The reference for the reuse: every human constructed and initialised.
void HandOutNew(benchmark::State& state)
{
    HumanWorld world;
    world.Load("creature_room");
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = Engine::MakeOwned<HumanManager>();
        manager->Initialize(static_cast<IHumanWorld&>(world));
        state.ResumeTiming();
        for (int i = 0; i < humans; ++i)
            benchmark::DoNotOptimize(manager->GetNewHuman(Place(i), HumanConfig{}));
        state.PauseTiming();
        manager->Dispose();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * humans);
}

void HandOutReused(benchmark::State& state)
{
    HumanWorld world;
    world.Load("creature_room");
    HumanManager& manager = world.Humans();
    for (int i = 0; i < humans; ++i)
        manager.GetNewHuman(Place(i), HumanConfig{});
    ReturnAll(manager);
    for (auto _ : state) {
        for (int i = 0; i < humans; ++i)
            benchmark::DoNotOptimize(manager.GetNewHuman(Place(i), HumanConfig{}));
        state.PauseTiming();
        ReturnAll(manager);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * humans);
}

// Both passes of one step over 256 standing humans whose minds are idle.
void ManagerPasses(benchmark::State& state)
{
    HumanWorld world;
    world.Load("creature_room");
    HumanManager& manager = world.Humans();
    for (int i = 0; i < humans; ++i)
        manager.GetNewHuman(Place(i), HumanConfig{});
    world.Step(90);
    world.Settle();
    for (auto _ : state) {
        manager.PostPhysicsUpdate();
        manager.Update();
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
    }
    state.SetItemsProcessed(state.iterations() * humans);
}

} // namespace

BENCHMARK(HandOutNew)->Unit(benchmark::kMillisecond);
BENCHMARK(HandOutReused)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerPasses)->Unit(benchmark::kMicrosecond);
