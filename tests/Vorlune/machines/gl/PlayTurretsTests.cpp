// The turret room played through the real game, with no input: the bullet turret sweeps for the
// level's first 2 s, then locks onto the creature, raises its detection output, lights its
// alarm and fires; its bullets hurt the creature; the music turns hostile; the scout probe
// locks on too but fires nothing; the switched-off turret never moves or fires; and the log
// stays clean.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/machines/Turret.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "particles/CPUParticleSystem.h"
#include "scene/Level.h"
#include "sound/music/MusicState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::Turret;

// At 60 steps a second, 120 steps are the 2 s of startup. The calm picture is taken at step 60,
// well inside that time, so the turret cannot yet be alarmed in it.
constexpr uint64_t startupSteps = 120, calmStep = 60, endStep = 300;

// Gives null when the level is not there yet or the name belongs to something other than a Turret,
// so the callback can wait until the three turrets are found.
Turret* Find(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Turret*>(level->FindObject(name)) : nullptr;
}

// Counts the particles now in the pool that belong to one owner, which keeps the shots of
// different turrets apart although they share the same pool.
int CountOwnedBy(Zividuz::Particles::CPUParticleSystem& pool, const Zividuz::Engine::GameObject* owner)
{
    int n = 0;
    for (int i = 0; i < pool.UsedParticles(); ++i)
        n += pool.UserData()[static_cast<std::size_t>(i)].Value() == owner ? 1 : 0;
    return n;
}

std::optional<Vector2> CreaturePosition(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Zividuz::Gameplay::Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
    if (!player)
        return std::nullopt;
    return player->Position(1);
}

// Filled by the step callback and judged after the run. The first-event fields are set once and
// keep the earliest step, which lets the test compare the order of detection, shot and injury.
struct Seen {
    bool found = false;
    bool firedDuringStartup = false, detectedDuringStartup = false;
    std::optional<uint64_t> firstDetected, firstBullet, firstHurt, firstHostile;
    int maxBullets = 0;
    bool probeDetected = false;
    int probeProjectiles = 0, offProjectiles = 0;
    bool offMoved = false, offAlarmed = false;
    // The bullet turret's aim against the creature's direction once it has locked on.
    float bestAimDot = -2;
    std::map<uint64_t, Vector2> screens;
    std::map<uint64_t, bool> alarmed;
};

} // namespace

TEST(PlayTurrets, TheBulletTurretLocksOnAfterTheStartupAndItsShotsHurtTheCreature)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "turrets"};
    run.worldModes = true;
    // The first picture is the calm reference. The other four are candidates for the alarmed one,
    // spread out because the exact step of the alarm is not fixed here.
    run.capture = {calmStep, 180, 220, 260, 299};
    Seen seen;
    Vector2 offAim;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Turret* bullet = Find(host, "bullet_turret");
        Turret* probe = Find(host, "probe_turret");
        Turret* off = Find(host, "off_turret");
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        if (!bullet || !probe || !off || !game)
            return;
        // The switched-off turret's aim is taken on the first complete step, before found is set,
        // and later aims are compared with it exactly.
        if (!seen.found)
            offAim = off->Aim();
        seen.found = true;
        if (game->Camera())
            seen.screens[step] = game->Camera()->DisplayPositionFloat();
        seen.alarmed[step] = bullet->IsAlarmed();
        Zividuz::Gameplay::ParticleSystemSet* particles = game->AllParticles();
        const int bullets = particles ? CountOwnedBy(particles->Bullets(), bullet) : 0;
        const bool detected = bullet->get_DetectionState()->IsOn();
        // Step 120 itself still belongs to the startup, so a detection or a bullet on that step
        // fails the test.
        if (step <= startupSteps) {
            seen.firedDuringStartup |= bullets > 0;
            seen.detectedDuringStartup |= detected;
        }
        if (detected && !seen.firstDetected)
            seen.firstDetected = step;
        if (bullets > 0 && !seen.firstBullet)
            seen.firstBullet = step;
        seen.maxBullets = std::max(seen.maxBullets, bullets);
        if (Zividuz::Gameplay::MusicState* music = game->MusicState()) {
            if (music->IsPlayerHurtRunning() && !seen.firstHurt)
                seen.firstHurt = step;
            // Both conditions must hold on the same step: a threat of 2 without the hostile alert
            // does not count.
            if (music->ThreatLevel() == 2 && music->IsHostileAlert() && !seen.firstHostile)
                seen.firstHostile = step;
        }
        if (bullet->IsAlarmed())
            if (const std::optional<Vector2> creature = CreaturePosition(host)) {
                // With both vectors at length 1 the dot product is the cosine of the angle between
                // them: 1 is a perfect aim, and the 0.98 asked for later allows about 11 degrees.
                // The starting value of -2 lies below every cosine.
                Vector2 d = *creature - bullet->get_Position();
                d.Normalize();
                seen.bestAimDot = std::max(seen.bestAimDot, Vector2::Dot(d, bullet->NormalizedAim()));
            }
        seen.probeDetected |= probe->get_DetectionState()->IsOn();
        // Adds up the live projectiles of every step, so one that lived ten steps would count ten
        // times. That does no harm, because the sum is only compared with zero.
        if (particles)
            seen.probeProjectiles += CountOwnedBy(particles->Bullets(), probe) + CountOwnedBy(particles->Flames(), probe);
        if (particles)
            seen.offProjectiles += CountOwnedBy(particles->Bullets(), off);
        seen.offMoved |= off->Aim() != offAim;
        seen.offAlarmed |= off->get_DetectionState()->IsOn();
    };
    const TestSupport::PlayResult result = run.Play(endStep);
    TestSupport::WriteFrames(result, TestSupport::TestOutputDir(), "PlayTurrets");
    ASSERT_TRUE(seen.found) << result.log;

    EXPECT_FALSE(seen.detectedDuringStartup) << "nothing is seen in the level's first 2 s";
    EXPECT_FALSE(seen.firedDuringStartup);
    ASSERT_TRUE(seen.firstDetected) << "the sweep finds the creature in its sector";
    ASSERT_TRUE(seen.firstBullet) << result.log;
    // Strictly later, so a shot seen on the same step as the first detection fails.
    EXPECT_GT(*seen.firstBullet, *seen.firstDetected) << "a warm-up comes first";
    EXPECT_GT(seen.bestAimDot, 0.98f) << "the head turns onto the creature";
    ASSERT_TRUE(seen.firstHurt) << "the bullets hurt the creature";
    EXPECT_GT(*seen.firstHurt, *seen.firstBullet);
    ASSERT_TRUE(seen.firstHostile) << "an alarmed turret in the camera's chamber is a hostile threat of 2";

    EXPECT_TRUE(seen.probeDetected) << "the scout probe locks on";
    EXPECT_EQ(seen.probeProjectiles, 0) << "and fires nothing";
    EXPECT_FALSE(seen.offMoved);
    EXPECT_FALSE(seen.offAlarmed);
    EXPECT_EQ(seen.offProjectiles, 0);

    // The alarm light and the muzzle flash show around the alarmed turret's head.
    std::optional<uint64_t> alarmedFrame;
    // Repeats the capture list without the calm step and takes the earliest step on which the
    // turret was alarmed. A step named here must also be captured, or there is no picture to
    // compare.
    for (const uint64_t step : {180u, 220u, 260u, 299u})
        if (seen.alarmed[step] && !alarmedFrame)
            alarmedFrame = step;
    ASSERT_TRUE(alarmedFrame) << "one captured frame shows the turret alarmed";
    // These are references into result, which has to stay alive while the pictures are compared.
    const TestSupport::Image& calm = result.Frame(calmStep).lowRes;
    const TestSupport::Image& alarmed = result.Frame(*alarmedFrame).lowRes;
    // The shots shake the camera: each picture's own view places the region.
    const auto around = [&](uint64_t step) {
        const Vector2 origin = seen.screens[step];
        // A region 64 by 56 that spans world X 96 to 160, shifted by the camera of its step. With
        // the origin at (10, -5) it starts at (86, 5); an origin with a positive Y is held at row
        // 0.
        return TestSupport::Region{128 - 32 - static_cast<int>(origin.X), std::max(0, -static_cast<int>(origin.Y)), 64, 56};
    };
    // Checks that the calm region lies inside the picture from left to right before its pixels are
    // read.
    ASSERT_GE(around(calmStep).x, 0);
    ASSERT_LE(around(calmStep).x + 64, calm.width);
    int changed = 0;
    const TestSupport::Region a = around(calmStep), b = around(*alarmedFrame);
    // Compares pixels at the same offset within the two regions, so a camera shift between the
    // frames does not by itself count as a change.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            changed += calm.At(a.x + x, a.y + y) != alarmed.At(b.x + x, b.y + y) ? 1 : 0;
    // The regions hold 3584 pixels, so more than 40 changed ones is a little over one in a
    // hundred.
    EXPECT_GT(changed, 40) << "the alarm light and the muzzle flash";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayTurrets, TwoRunsOfTheRoomEndInTheSameState)
{
    // Both runs last 240 steps, twice the startup time, so the compared state takes in steps after
    // the turrets may detect and not just the idle sweep.
    const auto play = [] {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "turrets"};
        run.worldModes = true;
        return run.Play(240);
    };
    const TestSupport::PlayResult first = play();
    const TestSupport::PlayResult second = play();
    ASSERT_TRUE(first.stateHash) << first.log;
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_EQ(first.log.find("ERROR"), std::string::npos) << first.log;
}
