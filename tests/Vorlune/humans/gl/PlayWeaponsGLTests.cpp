// The weapons' own level played through the real game: five guards on a firing range, each
// armed by the name the map gives it. Until the guards pull their own triggers the test pulls
// them at step 60, from the eyes towards the east block, and steps the weapons as a carrier does.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/weapons/Phaser.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Weapons = Zividuz::Gameplay::Weapons;
using Zividuz::Gameplay::ParticleSystemSet;

constexpr uint64_t shotStep = 60;
// The map's guards, west to east.
constexpr std::array<const char*, 5> weaponNames{"pistol", "assault_rifle", "shotgun", "flamethrower", "phaser"};
// Where the east block begins.
constexpr float blockX = 400;

Objects::HumanManager* Humans(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
}

// About where the guard's eyes are: a little above the body's centre.
Vector2 Eyes(Objects::Human& guard) { return guard.get_Position() + Vector2(0, -12); }

int CountOwnedBy(Zividuz::Particles::CPUParticleSystem& pool, const Zividuz::Engine::GameObject* owner)
{
    int n = 0;
    for (int i = 0; i < pool.UsedParticles(); ++i)
        n += pool.UserData()[static_cast<size_t>(i)].Value() == owner ? 1 : 0;
    return n;
}

struct Played {
    std::array<std::string, 5> armedWith;
    std::array<Vector2, 5> eyes;
    // Per guard, its own projectiles east of it near its line two steps after the shot.
    std::array<int, 5> onTheLine{};
    int shellStep = -1;
    std::vector<int> pilotSteps;
    int levelTwoStep = -1;
    int volleyOwned = -1;
    int smoke = 0, discharge = 0, offTheLine = 0;
    float tracedLength = 0;
};

TEST(PlayWeapons, EachGuardsShotShowsAlongItsLineOfFireAndThePhaserChargesToItsVolley)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "weapons"};
    run.worldModes = true;
    Played seen;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Objects::HumanManager* humans = Humans(host);
        ParticleSystemSet* particles = host.CurrentSystem() ? host.CurrentSystem()->AllParticles() : nullptr;
        if (!humans || !particles || humans->Count() != 5 || step < shotStep)
            return;
        // The phaser casts its ray: the step's collision pass must be over.
        if (Zividuz::Physics::PhysicsSystem* physics = host.CurrentSystem()->Physics();
            physics && physics->IsInsideThread())
            physics->SynchronizeWithMainThread();
        std::array<Objects::Human*, 5> guards{};
        for (int32_t i = 0; i < 5; ++i) {
            Objects::Human* h = (*humans)[i];
            // Sorted by the manager; the map places them west to east.
            const int lane = static_cast<int>(std::lround((h->get_Position().X - 80.0f) / 64.0f));
            ASSERT_GE(lane, 0);
            ASSERT_LT(lane, 5);
            guards[static_cast<size_t>(lane)] = h;
        }
        for (size_t i = 0; i < 5; ++i) {
            Objects::Human& guard = *guards[i];
            Weapons::Weapon* weapon = guard.get_Weapon();
            ASSERT_NE(weapon, nullptr) << weaponNames[i];
            if (step == shotStep) {
                seen.armedWith[i] = weapon->name;
                seen.eyes[i] = Eyes(guard);
                weapon->Shoot(&guard, seen.eyes[i], Vector2(1, 0), true);
            }
            if (step == shotStep + 2 && i < 4) {
                auto& pool = i < 2 ? particles->Bullets() : (i == 2 ? particles->Buckshot() : particles->FlamePilots());
                for (int k = 0; k < pool.UsedParticles(); ++k) {
                    const Vector2 p = pool.Positions()[static_cast<size_t>(k)];
                    if (pool.UserData()[static_cast<size_t>(k)].Value() == &guard && p.X > seen.eyes[i].X &&
                        p.X <= blockX && std::abs(p.Y - seen.eyes[i].Y - (i == 3 ? 4.0f : 0.0f)) < 12)
                        ++seen.onTheLine[i];
                }
            }
            const int shells = particles->ShotgunShells().UsedParticles();
            const int pilots = particles->FlamePilots().UsedParticles();
            const int level = i == 4 ? static_cast<Weapons::Phaser*>(weapon)->beamLevel : 0;
            const int smokeBefore = particles->Smoke().UsedParticles();
            const int dischargeBefore = particles->Discharge().UsedParticles();
            weapon->Update();
            const int at = static_cast<int>(step - shotStep);
            if (i == 2 && seen.shellStep < 0 && particles->ShotgunShells().UsedParticles() > shells)
                seen.shellStep = at;
            if (i == 3 && particles->FlamePilots().UsedParticles() > pilots)
                seen.pilotSteps.push_back(at);
            auto* phaser = i == 4 ? static_cast<Weapons::Phaser*>(weapon) : nullptr;
            if (phaser && level < 2 && phaser->beamLevel == 2) {
                seen.levelTwoStep = at;
                seen.volleyOwned = CountOwnedBy(particles->Bullets(), &guard);
                const Vector2 from = phaser->muzzle, to = phaser->tracedEnd;
                seen.tracedLength = Vector2::Distance(from, to);
                // What the level-up spawned: the pools' newest particles.
                for (auto* pool : {&particles->Smoke(), &particles->Discharge()})
                    for (int k = pool == &particles->Smoke() ? smokeBefore : dischargeBefore; k < pool->UsedParticles();
                         ++k) {
                        const Vector2 p = pool->Positions()[static_cast<size_t>(k)];
                        if (std::abs(p.Y - from.Y) > 0.5f || p.X < from.X - 0.5f || p.X > to.X + 0.5f) {
                            ++seen.offTheLine;
                            continue;
                        }
                        ++(pool == &particles->Smoke() ? seen.smoke : seen.discharge);
                    }
            }
        }
    };
    const TestSupport::PlayResult played = run.Play(300);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(seen.armedWith[i], weaponNames[i]) << "each guard armed by its map name";

    // Two steps after the shot each guard's projectiles fly down its own line of fire.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(seen.onTheLine[i], 0) << weaponNames[i];
    EXPECT_EQ(seen.onTheLine[0], 1) << "the pistol's tracer";
    EXPECT_EQ(seen.onTheLine[1], 1) << "the rifle's tracer";
    EXPECT_EQ(seen.onTheLine[2], 6) << "the shotgun's pellets";

    EXPECT_EQ(seen.shellStep, 22) << "the shell 22 steps after the shot";
    // The game's step is 166 666 ticks: 15 steps fall a hair short of the 0.25 s window, and the
    // 16th still burns.
    EXPECT_EQ(seen.pilotSteps, (std::vector<int>{0, 5, 10, 15})) << "a pilot every 5 burning steps, then none";
    // The 240th step of the charge, counted from the shot's own step.
    EXPECT_EQ(seen.levelTwoStep, 239);
    EXPECT_EQ(seen.volleyOwned, 10) << "level 2's volley is the phaser guard's";
    EXPECT_GT(seen.tracedLength, 10.0f);
    EXPECT_LT(seen.tracedLength, blockX - seen.eyes[4].X + 1) << "the block stops the trace";
    EXPECT_EQ(seen.smoke, static_cast<int>(std::ceil(seen.tracedLength / 16)));
    EXPECT_GT(seen.discharge, 0);
    EXPECT_EQ(seen.offTheLine, 0) << "smoke and discharge lie along the traced line";
}

} // namespace
