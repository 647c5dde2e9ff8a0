// One game step of creatures in the fixture room: the creatures' own work (class look, census,
// node upkeep with the joint check on its duty slot, position and box) on top of the physics
// step of their bodies and joints. Beside it, the same bodies and joints stepped by the physics
// alone: what the creatures add to a step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "../../tests/Vorlune/creature/CreatureWorld.h"

namespace TestSupport {
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

namespace {

using namespace CreatureTesting;

// n creatures of 20 nodes, spread over the room and unfolded for a second.
void Spawn(CreatureWorld& world, int n)
{
    for (int i = 0; i < n; ++i) {
        Creature& c = world.Players().SpawnMonster(20, Vector2(60.0f + 90.0f * float(i % 5), 60.0f + 60.0f * float(i / 5)),
                                                   false);
        c.squeezing->current = c.squeezing->target = 0;
    }
    world.Step(60);
}

void CreaturesStep(benchmark::State& state)
{
    CreatureWorld world;
    world.Load("creature_room");
    Spawn(world, int(state.range(0)));
    for (auto _ : state)
        world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}

// The reference: the same world, its creatures' bodies and joints, physics steps only.
void PhysicsOnlyStep(benchmark::State& state)
{
    CreatureWorld world;
    world.Load("creature_room");
    Spawn(world, int(state.range(0)));
    for (auto _ : state) {
        ++world.host.frame;
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        world.physics.SynchronizeWithMainThread();
        world.physics.Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}

} // namespace

BENCHMARK(CreaturesStep)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsOnlyStep)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
