// The weapons' own level played through the real game: five guards on a firing range, each
// armed by the name the map gives it. Until the guards pull their own triggers the test pulls
// them at step 60, from the eyes towards the east block; each guard's control step steps its
// weapon, from the next step on.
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

#include <algorithm>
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

struct Played {
    std::array<std::string, 5> armedWith;
    std::array<Vector2, 5> eyes;
    // Per guard, its own projectiles east of it near its line two steps after the shot.
    std::array<int, 5> onTheLine{};
    int shellStep = -1;
    std::vector<int> pilotSteps;
    int levelTwoStep = -1;
    int volleyOwned = -1;
    int smoke = 0, discharge = 0;
    float tracedLength = 0;
    // The step whose births are being counted, and where this step's smoke and discharge were born.
    uint64_t step = 0;
    bool listening = false;
    std::vector<Vector2> smokeBorn, dischargeBorn;
    int shellsBorn = 0, pilotsBorn = 0;
    std::vector<const Zividuz::Engine::GameObject*> bulletOwners;
    int phaserLevel = -1;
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
        if (!seen.listening) {
            seen.listening = true;
            particles->ShotgunShells().OnBirth().Add([&seen](int32_t) { ++seen.shellsBorn; });
            particles->FlamePilots().OnBirth().Add([&seen](int32_t) { ++seen.pilotsBorn; });
            auto* bullets = &particles->Bullets();
            bullets->OnBirth().Add([&seen, bullets](int32_t k) {
                seen.bulletOwners.push_back(bullets->UserData()[static_cast<size_t>(k)].Value());
            });
            auto* smoke = &particles->Smoke();
            auto* discharge = &particles->Discharge();
            smoke->OnBirth().Add([&seen, smoke](int32_t k) {
                seen.smokeBorn.push_back(smoke->Positions()[static_cast<size_t>(k)]);
            });
            discharge->OnBirth().Add([&seen, discharge](int32_t k) {
                seen.dischargeBorn.push_back(discharge->Positions()[static_cast<size_t>(k)]);
            });
        }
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
            // What the weapon's step in the guard's control did during this game step.
            const int at = static_cast<int>(step - shotStep) - 1;
            if (step <= shotStep)
                continue;
            if (i == 2 && seen.shellStep < 0 && seen.shellsBorn > 0)
                seen.shellStep = at;
            if (i == 3 && seen.pilotsBorn > 0)
                seen.pilotSteps.push_back(at);
            auto* phaser = i == 4 ? static_cast<Weapons::Phaser*>(weapon) : nullptr;
            if (phaser && seen.phaserLevel < 2 && phaser->beamLevel == 2) {
                seen.levelTwoStep = at;
                seen.volleyOwned = static_cast<int>(std::count(seen.bulletOwners.begin(), seen.bulletOwners.end(), &guard));
                const Vector2 from = phaser->muzzle, to = phaser->tracedEnd;
                seen.tracedLength = Vector2::Distance(from, to);
                // What the level-up spawned, where it was born: smoke every 16 px from the muzzle
                // along the traced line, discharge along it. Other weapons' smoke is elsewhere.
                for (const Vector2 p : seen.smokeBorn)
                    if (std::abs(p.Y - from.Y) < 0.01f && p.X >= from.X - 0.01f && p.X <= to.X + 0.5f &&
                        std::fmod(p.X - from.X + 0.01f, 16.0f) < 0.02f)
                        ++seen.smoke;
                for (const Vector2 p : seen.dischargeBorn)
                    if (std::abs(p.Y - from.Y) <= 0.5f && p.X >= from.X - 0.5f && p.X <= to.X + 0.5f)
                        ++seen.discharge;
            }
        }
        seen.phaserLevel = static_cast<Weapons::Phaser*>(guards[4]->get_Weapon())->beamLevel;
        seen.shellsBorn = seen.pilotsBorn = 0;
        seen.smokeBorn.clear();
        seen.dischargeBorn.clear();
        seen.bulletOwners.clear();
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
    // The guard's control steps the weapon from the step after the shot: its 15 steps fill the
    // 0.25 s window, and the 16th comes after it.
    EXPECT_EQ(seen.pilotSteps, (std::vector<int>{0, 5, 10})) << "a pilot every 5 burning steps, then none";
    // The 240th step of the charge, counted from the shot's own step.
    EXPECT_EQ(seen.levelTwoStep, 239);
    EXPECT_EQ(seen.volleyOwned, 10) << "level 2's volley is the phaser guard's";
    EXPECT_GT(seen.tracedLength, 10.0f);
    EXPECT_LT(seen.tracedLength, blockX - seen.eyes[4].X + 1) << "the block stops the trace";
    EXPECT_EQ(seen.smoke, static_cast<int>(std::ceil(seen.tracedLength / 16)));
    EXPECT_GT(seen.discharge, 0);
}

} // namespace
