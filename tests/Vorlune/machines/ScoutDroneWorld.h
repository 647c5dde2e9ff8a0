#pragma once
// The scout drones' headless world: the machines' world over the two-room pathfinding map (a
// wall down the middle with a gap at mid-height), the drones stepped as their system steps them
// between the level's pathfinder and physics, and a followable, hurtable target of the
// creature's side that a test places.
#include "MachineWorld.h"

#include "engine/input/Controller.h"
#include "gameplay/objects/machines/ScoutDrone.h"
#include "gameplay/objects/machines/ScoutDroneController.h"
#include "physics/FluidSubmergence.h"
#include "scene/paths/Pathfinder.h"

#include <functional>
#include <memory>
#include <vector>

namespace MachineTesting {

using Zividuz::Gameplay::AI::ScoutDroneController;
using Zividuz::Gameplay::Objects::ScoutDrone;

class ScoutWorld : public MachineWorld {
public:
    ScoutDrone& MakeDrone(Vector2 at, bool deployed = true, float multiplier = 1.5f)
    {
        auto drone = Engine::MakeOwned<ScoutDrone>();
        drone->Initialize(*this, at, deployed, multiplier);
        drones.push_back(std::move(drone));
        return *drones.back();
    }
    // One logic step: the pathfinder, the drones (after `before`), then physics.
    void StepDrones(int n = 1, const std::function<void()>& before = {})
    {
        for (int i = 0; i < n; ++i) {
            ++host.frame;
            clock.time += Engine::IEngineTime::fixedStepSeconds;
            physics.SynchronizeWithMainThread();
            if (before)
                before();
            if (Zividuz::Scene::Pathfinder* pathfinder = LevelPathfinder())
                pathfinder->Update();
            for (auto& drone : drones)
                drone->Update();
            physics.Update();
        }
        physics.SynchronizeWithMainThread();
    }
    ~ScoutWorld() override
    {
        for (auto& drone : drones)
            drone->Dispose();
        drones.clear();
    }
    std::vector<Engine::Owned<ScoutDrone>> drones;
};

// The creature double the drones hunt: followable and hurtable, of the creature's side.
struct Quarry : Zividuz::Engine::GameObject {
    Quarry()
        : GameObject(Zividuz::Engine::Interface::HURTABLE | Zividuz::Engine::Interface::FOLLOWABLE)
    {
    }
    uint32_t get_Affiliation() override { return side; }
    bool get__Hurtable_IsDead() override { return false; }
    bool _Hurtable_AbsorbsDamage(Zividuz::Engine::HurtType, Zividuz::Physics::Body*) override { return true; }
    void _Hurtable_Hurt(Zividuz::Engine::HurtType type, GameObject*, float amount, Vector2 force, Vector2,
                        Zividuz::Physics::Body*) override
    {
        hurts.push_back({type, amount, force});
    }
    Vector2 get__Followable_ChamberPosition() override { return at; }
    Vector2 _Followable_Position(float) override { return at; }
    Vector2 get__Followable_Velocity() override { return {}; }
    Engine::AABB get__Followable_AABB() override { return {at.X - 6, at.Y - 6, at.X + 6, at.Y + 6}; }
    struct Hurt {
        Zividuz::Engine::HurtType type;
        float amount;
        Vector2 force;
    };
    std::vector<Hurt> hurts;
    Vector2 at;
    uint32_t side = 6;
};

// A mind a test drives by hand.
struct HandController : Zividuz::Engine::Controller {
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override {}
};

struct ScoutRig : Zividuz::Particles::Testing::ParticleWorld {
    Zividuz::Gameplay::Testing::ParticleSetWorld particleWorld{&sheet};
    std::unique_ptr<Zividuz::Gameplay::ParticleSystemSet> set =
        std::make_unique<Zividuz::Gameplay::ParticleSystemSet>(particleWorld);
    ScoutWorld world;
    Quarry quarry;
    std::unique_ptr<Physics::PhysicalPoint> quarryPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> quarryBody;

    ScoutRig() { world.particles = set.get(); }
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("pathfinding_room"));
        ASSERT_NE(world.LevelPathfinder(), nullptr);
        world.cameraChamber = world.level->GetChamber(Vector2(16, 16));
    }
    ~ScoutRig() override
    {
        if (quarryBody)
            quarryBody->RemoveReferences();
    }
    // A still body of the creature's kind at the target's place, for the saw to meet.
    void GiveQuarryABody()
    {
        quarryPoint = std::make_unique<Physics::PhysicalPoint>(quarry.at, Vector2(), 1.0f, 1.0f, 0.0f);
        quarryBody = std::make_unique<Physics::Bodies::SinglePointBody>(&world.physics, quarryPoint.get(), 8.0f, 1.0f,
                                                                      true, 1.0f);
        quarryBody->collisionFlags = Physics::CollisionMask::LIGHT_BIOMASS;
        quarryBody->userData = &quarry;
        quarryBody->SetIsDynamic(false);
        quarryBody->Activate();
    }
    int Heard(const std::string& path) const
    {
        int n = 0;
        for (const auto& h : world.heard.heard)
            n += h.path.find(path) != std::string::npos ? 1 : 0;
        return n;
    }
    int Played(const std::string& path) const
    {
        int n = 0;
        for (const auto& p : world.played)
            n += p.path.find(path) != std::string::npos ? 1 : 0;
        return n;
    }
};

} // namespace MachineTesting
