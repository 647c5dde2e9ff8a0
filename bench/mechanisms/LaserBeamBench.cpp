// A chamber's 32 lasers stepped as the level steps them, beside the same 64 ray casts issued
// straight through the physics world into one reused list and sorted: 16 beams open across the
// fixture room and 16 crossed by a visible camouflaged body. Allocations per step are counted
// after warm-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../../tests/Vorlune/creature/CreatureWorld.h"
#include "engine/objects/Interface.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/LaserBeam.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"

// The counting allocator is installed by GateBodiesBench.cpp; this is its counter.
namespace BenchSupport {
// An inline variable has a single definition in the whole program, so this one must stay identical
// to the one the allocator increments. Being thread_local, it shows only what the reading thread
// allocated.
inline thread_local long allocations = 0;
} // namespace BenchSupport

using BenchSupport::allocations;
using Framework::Vector2;
using Zividuz::Gameplay::Objects::LaserBeam;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Engine = Zividuz::Engine;
namespace Physics = Zividuz::Physics;

namespace {

// Only what a laser asks of its world.
struct LaserWorld final : Objects::IMechanismWorld {
    // The list starts with room for 1,024 results, so its early growth does not show up as
    // allocations.
    explicit LaserWorld(CreatureTesting::CreatureWorld& w) : world(&w) { raycasts.reserve(1024); }
    const Engine::IEngineTime& Clock() override { return world->clock; }
    Engine::EngineRandom& Random() override { return world->random; }
    Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string&) override { return nullptr; }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return nullptr; }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return nullptr; }
    // Bursts are only counted, which keeps particle work out of the step.
    void Burst(Particles, Vector2, int32_t, float, Framework::Color) override { ++bursts; }
    void Shake(float, float) override {}
    Zividuz::Gameplay::Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    uint64_t CurrentPhysicsFrame() override { return 0; }
    Zividuz::Scene::Lighting* Lighting() override { return nullptr; }
    Zividuz::Gameplay::Logic::Nodes::Filter& NewFilter(float input, float output) override
    {
        return *circuit.Filter(input, output);
    }
    void SpawnDischarge(Vector2, Vector2, Vector2, Vector2, int32_t, float, float, int32_t) override {}
    Objects::IObstacleWorld& ObstacleWorld() override { throw std::logic_error("lasers make no obstacles"); }
    // Bounds this wide contain every beam of the chamber, so none counts as off camera.
    Engine::AABB CameraBounds() override { return Engine::AABB(-1e6f, -1e6f, 1e6f, 1e6f); }
    // All lasers share this one list, so its contents last only until the next cast that uses it.
    std::vector<Physics::RaycastResult>& RaycastResults() override { return raycasts; }

    CreatureTesting::CreatureWorld* world;
    Zividuz::Gameplay::Logic::Circuit circuit;
    std::vector<Physics::RaycastResult> raycasts;
    long bursts = 0;
};

// A visible part of the creature, as far as the beam can tell.
struct Camouflaged final : Engine::GameObject {
    Camouflaged() : GameObject(Engine::Interface::CAMOUFLAGE) {}
};

// The world is declared first and so destroyed last, after the lasers' world, the beams and the
// bodies that refer to it.
struct Chamber {
    CreatureTesting::CreatureWorld world;
    std::unique_ptr<LaserWorld> lasers;
    std::vector<Engine::Owned<LaserBeam>> beams;
    Camouflaged owner;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Physics::Bodies::SinglePointBody>> bodies;

    Chamber()
    {
        if (!world.Load("creature_room"))
            std::abort();
        lasers = std::make_unique<LaserWorld>(world);
        // Sixteen beams right across the room's upper half, sixteen down through its width,
        // each of the downward ones cut by a body halfway.
        for (int i = 0; i < 16; ++i) {
            beams.push_back(Engine::MakeOwned<LaserBeam>());
            // The rows are 6 pixels apart, from y = 24 to y = 114.
            beams.back()->Initialize(*lasers, nullptr, Vector2(24, 24.0f + 6.0f * static_cast<float>(i)), 2, true);
        }
        for (int i = 0; i < 16; ++i) {
            // The columns are 16 pixels apart, from x = 40 to x = 280. Each starts at y = 20 and
            // has its body on the same x at y = 200.
            const float x = 40.0f + 16.0f * static_cast<float>(i);
            beams.push_back(Engine::MakeOwned<LaserBeam>());
            beams.back()->Initialize(*lasers, nullptr, Vector2(x, 20), 3, true);
            // The body keeps working with this address, so the point is allocated on its own and
            // does not move when the vector grows.
            points.push_back(std::make_unique<Physics::PhysicalPoint>(Vector2(x, 200), Vector2(), 1.0f, 1.0f, 0.0f));
            bodies.push_back(std::make_unique<Physics::Bodies::SinglePointBody>(&world.physics, points.back().get(), 6.0f,
                                                                                1.0f, true, 1.0f));
            bodies.back()->collisionFlags = Physics::CollisionMask::LIGHT_BIOMASS;
            bodies.back()->userData = &owner;
            bodies.back()->Activate();
            // No physics step runs in this benchmark, so the bucket listing is brought up to date
            // by hand once the body is active.
            bodies.back()->UpdateBucketIfActive();
        }
    }
    // Bodies give up their references while the points and the physics world still exist. The
    // beams follow while the lasers' world is still there.
    ~Chamber()
    {
        for (auto& body : bodies)
            body->RemoveReferences();
        bodies.clear();
        beams.clear();
    }
};

// The variant is chosen at compile time, so the timed loop carries no test for it.
template <bool bare>
void Step(benchmark::State& state)
{
    Chamber chamber;
    // Both lists live outside the step and are reserved once, so the bare casts are not charged
    // for allocating them.
    std::vector<Physics::RaycastResult> list, scratch;
    list.reserve(1024);
    scratch.reserve(1024);
    Physics::PhysicsSystem& physics = chamber.world.physics;
    const auto once = [&] {
        for (const auto& laser : chamber.beams) {
            if constexpr (bare) {
                const Vector2 n = LaserBeam::directions[static_cast<std::size_t>(laser->Direction())];
                // h is n turned a quarter and scaled to 4 pixels: n = (1, 0) gives h = (0, 4). The
                // casts at -h and h thus run 8 pixels apart, and 32 beams make 64 casts.
                const Vector2 h(-n.Y * 4.0f, n.X * 4.0f);
                // Each end is pushed 16 pixels outwards along the beam: for n = (1, 0), an emitter
                // at x = 24 starts the cast at x = 8.
                const Vector2 a = laser->EmitterPosition() - n * 16.0f, b = laser->ReceiverPosition() + n * 16.0f;
                for (const Vector2 side : {-h, h}) {
                    physics.ProcessRaycast(Engine::Segment(a + side, b + side), LaserBeam::beamMask,
                                           Physics::RaycastMode::NORMAL, list, false);
                    Physics::PhysicsSystem::SortNearestFirst(list, scratch);
                }
            } else {
                laser->Update();
            }
        }
    };
    // Sixty untimed steps let reused storage reach its working size, so the counter shows the
    // steady state.
    for (int i = 0; i < 60; ++i)
        once();
    const long before = allocations;
    for (auto _ : state) {
        once();
        // Makes the compiler treat memory as read here, so the step's writes cannot be removed.
        benchmark::ClobberMemory();
    }
    // An average, so it may be a fraction: 500 allocations in 1,000 steps are reported as 0.5.
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations - before) / static_cast<double>(state.iterations()));
    state.counters["lasers"] = static_cast<double>(chamber.beams.size());
}

void BM_Lasers_Update(benchmark::State& s) { Step<false>(s); }
void BM_Lasers_BareCasts(benchmark::State& s) { Step<true>(s); }

} // namespace

BENCHMARK(BM_Lasers_Update);
BENCHMARK(BM_Lasers_BareCasts);
