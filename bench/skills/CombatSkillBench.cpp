// One frame of the spike armor (15 rings out, every slot on duty in its turn searching its box
// beside victims that cannot be stabbed) and one launch frame of the tentacle vortex (twenty
// tips flying through a chamber with victims off their paths), each beside the physics calls
// that frame makes, made bare: the box queries, and the ray casts replayed from the cast log.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "../../tests/Vorlune/creature/CreatureWorld.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"
#include "physics/AABBUtils.h"
#include "physics/collision/BucketQueries.h"
#include "physics/ICollisionLayer.h"
#include "physics/bodies/SinglePointBody.h"

namespace TestSupport {
// Falls back to the current directory, so without the variable the bench has to be started from
// the root of the checkout.
std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VORLUNE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}
} // namespace TestSupport

namespace {

using namespace CreatureTesting;
using Physics::CollisionMask;
using U = Objects::SkillUpgradeType;

// A dead human: the armor's search finds it and passes it over.
struct Bystander : Engine::GameObject {
    // The body takes the address of the point, which works because point is declared first and so
    // is constructed first.
    Bystander(CreatureWorld& w, Vector2 at, CollisionMask kind)
        : GameObject(Engine::Interface::HURTABLE | Engine::Interface::IMPALEABLE | Engine::Interface::CHARACTER),
          point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        // The body refers back to this object, and to its point, by address. A bystander must
        // therefore not move, which is why Chamber holds each one through a unique_ptr.
        body.userData = this;
        body.collisionFlags = kind;
        body.Activate();
    }
    uint32_t get_Affiliation() override { return 1; }
    bool get__Hurtable_IsDead() override { return true; }
    bool get__Impaleable_UsesTheWholeArmor() override { return false; }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// The scene that both skills share: a creature brought to rest in a loaded room, with twelve
// victims added afterwards. Nothing steps the world once this is built; the benches only update
// the skill, so the frames measured stay alike.
struct Chamber {
    CreatureWorld world;
    Creature* creature = nullptr;
    std::vector<std::unique_ptr<Bystander>> victims;

    explicit Chamber(CollisionMask victimKind, Vector2 victimsFrom)
    {
        world.recordSounds = false;
        world.Load("creature_room");
        creature = &world.Players().SpawnMonster(MonsterClass::EXTERMINATOR, Vector2(150, 200), false);
        creature->squeezing->current = creature->squeezing->target = 0;
        // The creature gets 60 steps to arrive, then loses its controller and settles, so it is
        // still before anything is placed around it.
        world.Step(60);
        creature->SetController(nullptr);
        world.Settle();
        // Four columns and three rows, 20 apart. Victim 6 is in column 2, row 1, so from the
        // armor's origin of (110, 170) it stands at (150, 190), close to where the creature was
        // spawned.
        for (int i = 0; i < 12; ++i)
            victims.push_back(std::make_unique<Bystander>(
                world, victimsFrom + Vector2(float(i % 4) * 20.0f, float(i / 4) * 20.0f), victimKind));
        // Room for 65,536 entries each, so that these lists do not have to grow within a timed
        // frame until that many have gathered.
        world.particleBursts.reserve(1 << 16);
        world.vibrations.reserve(1 << 16);
        world.shakes.reserve(1 << 16);
    }
};

// The victims among the creature's nodes.
struct ArmorChamber : Chamber {
    Objects::SpikeArmorSkill* armor;
    ArmorChamber() : Chamber(CollisionMask::CHARACTER, Vector2(110, 170))
    {
        armor = creature->ClassSkills().GetSkillByType<Objects::SpikeArmorSkill>(U::SPIKE_ARMOR);
        creature->skillLevels->skillLevels[static_cast<int>(U::SPIKE_ARMOR)] = 1;
        creature->skillLevels->charge = 1000;
        // The first update passes false and the second true, so the skill sees the flag change and
        // not only its held state. The level and the charge are set before either.
        armor->Update(&world.controller, false, false);
        armor->Update(&world.controller, true, false);
        // Twenty frames run ahead of the timing, so the rings are already out when the first
        // measured frame begins.
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    // One frame of the armor without a physics step. The frame number has to advance, as it
    // decides which slots are on duty, and the duty record is reset before each update.
    void Frame()
    {
        ++world.host.frame;
        world.spikeArmorDuty.Reset();
        armor->Update(&world.controller, true, false);
    }
};

void SpikeArmorFrame(benchmark::State& state)
{
    ArmorChamber chamber;
    for (auto _ : state)
        chamber.Frame();
    // Reports how many rings were alive at the end, which shows whether the run measured the full
    // armor.
    state.counters["rings"] = chamber.armor->AliveRings();
}

// The reference: the box queries of the slots on duty in each frame, alone.
void SpikeArmorQueriesOnly(benchmark::State& state)
{
    ArmorChamber chamber;
    CreatureWorld& world = chamber.world;
    Physics::PhysicsSystem& physics = world.physics;
    const Physics::ICollisionLayer& layer = *physics.ActiveLayer();
    const int32_t w = layer.BucketsW(), h = layer.BucketsH();
    const CollisionMask mask = chamber.creature->alienBiomass | CollisionMask::CHARACTER | CollisionMask::RAGDOLL;
    std::vector<Physics::Body*> bodies;
    bodies.reserve(64);
    for (auto _ : state) {
        ++world.host.frame;
        for (int i = 0; i < 15; ++i) {
            // A slot has its turn on one frame in four, when the low two bits of its index match
            // those of the frame number. Slots 0, 4, 8 and 12 share a turn, and over four frames
            // the 15 slots make 4, 4, 4 and 3 queries.
            if ((world.host.frame & 3u) != (static_cast<uint64_t>(i) & 3u))
                continue;
            const Vector2 p = chamber.creature->allNodes[i]->center->Position();
            // A box of 64 × 64 around the node's centre. Its bucket span is clamped below, so a
            // node near the edge of the level does not ask for buckets outside the grid.
            const Engine::AABB box(p.X - 32, p.Y - 32, p.X + 32, p.Y + 32);
            physics.QueryBucketUnique(
                Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h), mask, bodies);
            benchmark::DoNotOptimize(bodies.data());
            // Empties the list for the next query but keeps its reserved capacity, so the loop
            // does not pay for allocation again.
            bodies.clear();
        }
    }
}

// Twenty tips in flight from their nodes, none stopped: the state each measured frame starts from.
struct VortexChamber : Chamber {
    Objects::TentacleVortexSkill* vortex;
    Objects::TentacleVortexSkill::Vector2 start[20];
    VortexChamber() : Chamber(CollisionMask::MELEE_RECEIVER, Vector2(300, 40))
    {
        vortex = creature->ClassSkills().GetSkillByType<Objects::TentacleVortexSkill>(U::TENTACLE_VORTEX);
        creature->skillLevels->skillLevels[static_cast<int>(U::TENTACLE_VORTEX)] = 1;
        // The old and the new aim are set to the same point, so the aim shows no movement between
        // frames.
        creature->grabAim->worldPosition = creature->grabAim->oldWorldPosition = Vector2(480, 200);
        vortex->Update(&world.controller, false, false);
        for (int i = 0; i < 10; ++i)
            vortex->Update(&world.controller, true, false);
        // Gives each of the first twenty nodes a tip that starts 48 to its right: a node at (150,
        // 200) starts its tip at (198, 200). The creature must have at least twenty nodes.
        for (int k = 0; k < 20; ++k) {
            MonsterNode* node = creature->allNodes[k];
            vortex->nodes[k] = Engine::Handle<MonsterNode>(node);
            start[k] = node->center->Position() + Vector2(48, 0);
        }
        Restore();
    }
    // Puts back what a launch frame changes in the tips, so each measured frame starts from the
    // same point of the flight. Without it the tips would fly on and later iterations would
    // measure other work.
    void Restore()
    {
        vortex->durationFrames = 40;
        for (int k = 0; k < 20; ++k) {
            vortex->stopped[k] = false;
            vortex->bodies[k] = Physics::BodyObjectHandle();
            // All three positions are made equal, so a tip carries no movement over from an
            // earlier frame.
            vortex->targets[k] = vortex->oldTargets[k] = vortex->previousPoints[k] = start[k];
        }
        vortex->objectsToDamage.clear();
    }
};

void VortexLaunchFrame(benchmark::State& state)
{
    VortexChamber chamber;
    std::vector<Physics::PhysicsSystem::CastRecord> casts;
    casts.reserve(64);
    // One frame is logged before the timing to count its casts. The log is detached again ahead of
    // the loop, so recording is not timed and the list stops growing.
    chamber.world.physics.castLog = &casts;
    chamber.vortex->Update(&chamber.world.controller, true, false);
    chamber.world.physics.castLog = nullptr;
    for (auto _ : state) {
        chamber.Restore();
        chamber.vortex->Update(&chamber.world.controller, true, false);
    }
    state.counters["casts"] = static_cast<double>(casts.size());
}

// The reference: the same frame's ray casts replayed bare, with the state restore both pay.
void VortexRaycastsOnly(benchmark::State& state)
{
    VortexChamber chamber;
    std::vector<Physics::PhysicsSystem::CastRecord> casts;
    casts.reserve(64);
    chamber.world.physics.castLog = &casts;
    chamber.vortex->Update(&chamber.world.controller, true, false);
    chamber.world.physics.castLog = nullptr;
    std::vector<Physics::RaycastResult>& results = chamber.world.RaycastResults();
    for (auto _ : state) {
        chamber.Restore();
        // Replays each cast with the ray, mask, mode and early-stop flag it was logged with, so
        // the physics does the same queries as in the real frame.
        for (const auto& c : casts)
            benchmark::DoNotOptimize(chamber.world.physics.ProcessRaycast(c.ray, c.mask, c.mode, results, c.stopImmediately));
    }
    state.counters["casts"] = static_cast<double>(casts.size());
}

} // namespace

// Each skill bench is followed by its reference; the difference between the two is roughly what
// the skill costs beyond its physics calls.
BENCHMARK(SpikeArmorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpikeArmorQueriesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(VortexLaunchFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(VortexRaycastsOnly)->Unit(benchmark::kMicrosecond);
