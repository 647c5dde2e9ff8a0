// The sentry drone room played through the real game, with no input: the released drone hovers
// over the creature's start and sweeps its red rays, sees the creature, raises its shield toward
// it and fires; the music takes the drone's threat; the unreleased drone waits unactivated;
// and the log stays clean.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/machines/SentryDrone.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "particles/CPUParticleSystem.h"
#include "physics/PhysicalPoint.h"
#include "scene/Level.h"
#include "sound/music/MusicState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::SentryDrone;

constexpr uint64_t endStep = 300;
// Where drone_a is let go. It is the centre for measuring the hover and also for the box searched
// for red pixels.
const Vector2 seatA{256, 120};

// Does not take the physics pass back from its thread, so callers should read the drawn places
// through Interpolate and not the raw points.
SentryDrone* Find(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<SentryDrone*>(level->FindObject(name)) : nullptr;
}

// Empty while the level, its creature players or the creature itself is missing, so callers skip
// that step's geometry.
std::optional<Vector2> CreaturePosition(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Zividuz::Gameplay::Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
    if (!player)
        return std::nullopt;
    return player->Position(1);
}

// Walks the used slots of the pool and compares the owner stored beside each particle with the
// given object. The result is how many there are now, not how many were fired, so it falls again
// as bullets go.
int CountOwnedBy(Zividuz::Particles::CPUParticleSystem& pool, const Zividuz::Engine::GameObject* owner)
{
    int n = 0;
    for (int i = 0; i < pool.UsedParticles(); ++i)
        n += pool.UserData()[static_cast<std::size_t>(i)].Value() == owner ? 1 : 0;
    return n;
}

// Pixels of the rays' deep red in a box around a world point.
int RedPixels(const TestSupport::Image& image, Vector2 screenOrigin, Vector2 around, int half)
{
    int n = 0;
    // The world point is moved into picture space, then the box is clipped to the image. With the
    // screen at (200, 50), a point at (256, 120) and a half of 60, the centre is (56, 70) and x
    // runs from 0, not -4, up to 115.
    const int cx = static_cast<int>(around.X - screenOrigin.X), cy = static_cast<int>(around.Y - screenOrigin.Y);
    for (int y = std::max(0, cy - half); y < std::min(image.height, cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(image.width, cx + half); ++x) {
            const Framework::Color c = image.At(x, y);
            // Green and blue must be low as well, so white or orange pixels with strong red are
            // not counted. The rays' own (191, 0, 0) passes.
            n += c.R >= 150 && c.G < 60 && c.B < 60 ? 1 : 0;
        }
    return n;
}

struct Seen {
    bool found = false;
    float farthest = 0, worstTilt = 0;
    bool bMoved = false, bActivated = false;
    std::optional<uint64_t> firstAlarm, firstBullet, firstThreat;
    // The steps on which the number of live bullets rose, which serve as the times of the shots.
    std::vector<uint64_t> bulletSteps;
    bool shieldBetween = false;
    std::map<uint64_t, Vector2> screens;
    std::map<uint64_t, bool> raysShown;
};

} // namespace

TEST(PlaySentryDrones, TheReleasedDroneHoversScansAndFiresAtTheCreature)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "sentry"};
    run.worldModes = true;
    // Captures steps 2, 8, 14 and so on up to 296, fifty frames in all, so that some fall in the
    // calm time before the alarm whenever that ends.
    for (uint64_t step = 2; step < endStep; step += 6)
        run.capture.push_back(step);
    Seen seen;
    Vector2 bLower;
    // Kept outside the callback because a shot is recognised by comparing this step's bullet count
    // with the previous step's.
    int lastBullets = 0;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        SentryDrone* a = Find(host, "drone_a");
        SentryDrone* b = Find(host, "drone_b");
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        if (!a || !b || !game)
            return;
        // The points belong to the physics thread now: their drawn places are read.
        if (!seen.found)
            bLower = b->BodyPoint()->Interpolate(1);
        seen.found = true;
        // The camera may move, so its place is stored for each step and later used to find the
        // drone in the frame captured on that step.
        if (game->Camera())
            seen.screens[step] = game->Camera()->DisplayPositionFloat();
        seen.farthest = std::max(seen.farthest, Vector2::Distance(a->Interpolate(1), seatA));
        // The axis from body to weight point has a negative Y when the drone is upright. An axis
        // of (2, -10) gives a tilt of 0.2. When flipped, the divisor is held at 0.001, so (1, 10)
        // gives 1000 and fails the limit of 0.5.
        const Vector2 axis = a->WeightBodyPoint()->Interpolate(1) - a->BodyPoint()->Interpolate(1);
        seen.worstTilt = std::max(seen.worstTilt, std::abs(axis.X) / std::max(0.001f, -axis.Y));
        seen.bMoved |= b->BodyPoint()->Interpolate(1) != bLower;
        seen.bActivated |= b->IsActivated();
        seen.raysShown[step] = !a->IsAlarmed() && a->FirstTimeRay() <= 0;
        if (a->IsAlarmed() && !seen.firstAlarm)
            seen.firstAlarm = step;
        if (a->IsAlarmed() && a->ShieldComponent().get_Active())
            if (const std::optional<Vector2> creature = CreaturePosition(host)) {
                // The shield counts as between when it lies on the creature's side, shown by a
                // positive dot product, and nearer to the drone than the creature is. One such
                // step is enough.
                const Vector2 toShield = a->ShieldComponent().Position() - a->Interpolate(1);
                const Vector2 toCreature = *creature - a->Interpolate(1);
                seen.shieldBetween |= Vector2::Dot(toShield, toCreature) > 0 &&
                                      toShield.Length() < toCreature.Length();
            }
        Zividuz::Gameplay::ParticleSystemSet* particles = game->AllParticles();
        const int bullets = particles ? CountOwnedBy(particles->Bullets(), a) : 0;
        // Only a rise marks a shot. A count going 1, 2, 1, 2 gives two shots, because lastBullets
        // follows the falls too.
        if (bullets > lastBullets)
            seen.bulletSteps.push_back(step);
        lastBullets = bullets;
        if (bullets > 0 && !seen.firstBullet)
            seen.firstBullet = step;
        if (Zividuz::Gameplay::MusicState* music = game->MusicState())
            if (music->ThreatLevel() == 3 && !seen.firstThreat)
                seen.firstThreat = step;
    };
    const TestSupport::PlayResult result = run.Play(endStep);
    TestSupport::WriteFrames(result, TestSupport::TestOutputDir(), "PlaySentryDrones");
    ASSERT_TRUE(seen.found) << result.log;

    EXPECT_LT(seen.farthest, 12.0f) << "drone_a hovers where it was let go";
    EXPECT_LT(seen.worstTilt, 0.5f) << "and stays upright";
    EXPECT_FALSE(seen.bActivated) << "drone_b waits in its seat";
    EXPECT_FALSE(seen.bMoved);

    ASSERT_TRUE(seen.firstAlarm) << "a ray meets the creature";
    EXPECT_TRUE(seen.shieldBetween) << "the shield rises between the drone and the creature";
    ASSERT_TRUE(seen.firstBullet) << result.log;
    // A gap needs two shots, so with fewer the loop below would leave closest at endStep.
    ASSERT_GE(seen.bulletSteps.size(), 2u);
    // The gun counts alarmed frames: shots come 15 of them apart, more while the rays lose it.
    uint64_t closest = endStep;
    // Takes the smallest gap between neighbouring shots. Shots at 100, 115 and 145 have gaps of 15
    // and 30 and give 15, so a pause while the rays lose the creature does not spoil the result.
    for (std::size_t i = 1; i < seen.bulletSteps.size(); ++i)
        closest = std::min(closest, seen.bulletSteps[i] - seen.bulletSteps[i - 1]);
    EXPECT_EQ(closest, 15u) << ::testing::PrintToString(seen.bulletSteps);
    ASSERT_TRUE(seen.firstThreat) << "an alarmed drone in the camera's chamber is a threat of 3";

    int redFrames = 0, framesWithRays = 0;
    for (const auto& [step, frame] : result.frames) {
        // Indexing the map with a step that was not recorded yields false, so frames from before
        // both drones existed are skipped, as are frames without a low-resolution picture.
        if (!seen.raysShown[step] || frame.lowRes.width == 0)
            continue;
        ++framesWithRays;
        // The box is 120 pixels on a side around the drone's seat. More than 20 red pixels are
        // asked for, so a few stray ones do not make a frame count.
        redFrames += RedPixels(frame.lowRes, seen.screens[step], seatA, 60) > 20 ? 1 : 0;
    }
    // Shows that calm frames were really examined, so a failure of the red count below points at
    // the drawing and not at the choice of frames.
    ASSERT_GT(framesWithRays, 0) << "some captured frames come while the drone is calm";
    EXPECT_GT(redFrames, 0) << "the rays show around the drone";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlaySentryDrones, TwoRunsOfTheRoomEndInTheSameState)
{
    // No callback is set, so the room runs by itself for 240 steps and both runs start from the
    // same arguments.
    const auto play = [] {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "sentry"};
        run.worldModes = true;
        return run.Play(240);
    };
    const TestSupport::PlayResult first = play();
    const TestSupport::PlayResult second = play();
    ASSERT_TRUE(first.stateHash) << first.log;
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_EQ(first.log.find("ERROR"), std::string::npos) << first.log;
}
