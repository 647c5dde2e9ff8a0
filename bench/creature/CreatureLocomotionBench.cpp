// One step of a steered 20-node creature crawling back and forth across the fixture room: its
// own update (the walk with its drive and line-of-sight casts, every node's step, the movement
// tentacles with their throws, ropes and release casts, the adhesives), timed alone. Beside it,
// the same ray casts that those steps made (recorded in a first pass), cast bare against the
// same level: the creature's step against the casts it cannot avoid. A third runs both in each
// step, the casts replayed right after the update, for a ratio the machine's load moves less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

#include "../../tests/Vorlune/creature/CreatureWorld.h"

namespace {

using namespace CreatureTesting;

// Steers the creature at its control point of the step, as the controls do.

struct Driver : Objects::ICreatureParts {
    Creature* creature = nullptr;
    Vector2 target;
    void Step(const char* member) override
    {
        if (std::string_view(member) != "Control" || !creature->tmpRoot || creature->IsSqueezing())
            return;
        const float range = std::min(1.0f, 1.0f / (0.07f * static_cast<float>(creature->NodeCount())));
        creature->tmpRoot->ReachPropelling(*creature->tmpRoot, target, 1.0f, range, true, creature->isTouchingWalls, 0, -1);
    }
};

struct SteeredRoom {
    CreatureWorld world;
    Creature* creature = nullptr;
    Driver driver;
    int step = 0;
    int32_t casts = 0;

    // Where set, the casts of the creature's update are appended.
    std::vector<Physics::PhysicsSystem::CastRecord>* castLog = nullptr;

    SteeredRoom()
    {
        world.Load("creature_room");
        creature = &world.Players().SpawnMonster(20, Vector2(100, 200), false);
        driver.creature = creature;
        creature->parts = &driver;
        world.recordSounds = false;
        for (int i = 0; i < 360; ++i) {
            Steer();
            world.Step();
        }
    }
    void Steer()
    {
        driver.target = (step / 90) % 2 == 0 ? Vector2(420, 200) : Vector2(80, 200);
        ++step;
    }
    // One game step; returns the seconds the creature's update took. Where given, bare is run
    // after the update, before the physics step moves anything.
    template <typename Bare = void (*)()>
    double Step(Bare bare = [] {})
    {
        ++world.host.frame;
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        world.structureCheck.Reset();
        world.physics.SynchronizeWithMainThread();
        world.blood.clear();
        Steer();
        world.physics.castLog = castLog;
        const auto start = std::chrono::steady_clock::now();
        creature->Update();
        const auto end = std::chrono::steady_clock::now();
        world.physics.castLog = nullptr;
        // Counted from the synchronisation, which starts the count afresh.
        casts = world.physics.Raycasts();
        bare();
        world.physics.Update();
        return std::chrono::duration<double>(end - start).count();
    }
    int ActiveTentacles() const
    {
        int active = 0;
        for (MonsterNode* n : creature->allNodes)
            for (const MovementTentacle& t : n->movementTentacles)
                active += t.IsActive();
        return active;
    }
};

// The world is deterministic, so both benchmarks run the same 600 steps after the same warm-up.
constexpr int recordedSteps = 600;

void SteeredCreatureStep(benchmark::State& state)
{
    std::unique_ptr<SteeredRoom> room;
    int64_t active = 0, casts = 0, n = 0;
    for (auto _ : state) {
        if (n++ % recordedSteps == 0)
            room = std::make_unique<SteeredRoom>();
        state.SetIterationTime(room->Step());
        active += room->ActiveTentacles();
        casts += room->casts;
    }
    state.counters["casts/step"] = benchmark::Counter(static_cast<double>(casts), benchmark::Counter::kAvgIterations);
    state.counters["tentacles out"] = benchmark::Counter(static_cast<double>(active), benchmark::Counter::kAvgIterations);
}

// The reference: the casts of those steps, recorded once, then cast again one step's worth per
// iteration.
void SteeredCreatureCastsBare(benchmark::State& state)
{
    SteeredRoom room;
    std::vector<Physics::PhysicsSystem::CastRecord> log;
    std::vector<size_t> ends;
    log.reserve(1 << 18);
    for (int i = 0; i < recordedSteps; ++i) {
        room.castLog = &log;
        room.Step();
        room.castLog = nullptr;
        ends.push_back(log.size());
    }
    room.world.Settle();
    std::vector<Physics::RaycastResult> results;
    results.reserve(1024);
    size_t stepIndex = 0;
    int64_t casts = 0;
    for (auto _ : state) {
        const size_t from = stepIndex == 0 ? 0 : ends[stepIndex - 1], to = ends[stepIndex];
        const auto start = std::chrono::steady_clock::now();
        for (size_t k = from; k < to; ++k) {
            const Physics::PhysicsSystem::CastRecord& r = log[k];
            benchmark::DoNotOptimize(room.world.physics.ProcessRaycast(r.ray, r.mask, r.mode, results, r.stopImmediately));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        casts += static_cast<int64_t>(to - from);
        stepIndex = (stepIndex + 1) % ends.size();
    }
    state.counters["casts/step"] = benchmark::Counter(static_cast<double>(casts), benchmark::Counter::kAvgIterations);
}

// Both in one: each step's update, then its own casts replayed bare at once against the same
// world, before the physics step. The ratio is taken step by step, so the load of the shared
// machine falls on both sides alike; the median of the steps' ratios is reported.
void SteeredCreatureStepPaired(benchmark::State& state)
{
    std::unique_ptr<SteeredRoom> room;
    std::vector<Physics::PhysicsSystem::CastRecord> log;
    std::vector<Physics::RaycastResult> results;
    log.reserve(1024);
    results.reserve(1024);
    std::vector<double> ratios;
    ratios.reserve(1 << 16);
    double bareSeconds = 0;
    const auto replay = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (const Physics::PhysicsSystem::CastRecord& r : log)
            benchmark::DoNotOptimize(room->world.physics.ProcessRaycast(r.ray, r.mask, r.mode, results, r.stopImmediately));
        bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int64_t n = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        if (n++ % recordedSteps == 0)
            room = std::make_unique<SteeredRoom>();
        log.clear();
        room->castLog = &log;
        const double step = room->Step(replay);
        room->castLog = nullptr;
        state.SetIterationTime(step);
        bareTotal += bareSeconds;
        if (bareSeconds > 0 && ratios.size() < ratios.capacity())
            ratios.push_back(step / bareSeconds);
    }
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["bare us"] = benchmark::Counter(bareTotal * 1e6 / static_cast<double>(n));
    state.counters["step/bare"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

} // namespace

BENCHMARK(SteeredCreatureStepPaired)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SteeredCreatureStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SteeredCreatureCastsBare)->UseManualTime()->Unit(benchmark::kMicrosecond);
