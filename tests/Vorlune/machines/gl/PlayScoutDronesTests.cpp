// The scout drone room played through the real game, with no input: the deployed drone hovers
// where the map put it, showing its body and propellers; the undeployed one is nowhere to be
// seen or heard; told at step 60 to follow the creature, the drone climbs, flies round the wall
// through the gap, charges with its alarm blinking and saws the creature; the log stays clean.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/machines/ScoutDrone.h"
#include "gameplay/objects/machines/ScoutDroneController.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "physics/PhysicalPoint.h"
#include "scene/Level.h"
#include "sound/SoundSource.h"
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
using Zividuz::Gameplay::Objects::ScoutDrone;

constexpr uint64_t followStep = 60, endStep = 340;
const Vector2 placed{150, 176}, idlePlace{200, 112};

ScoutDrone* Find(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<ScoutDrone*>(level->FindObject(name)) : nullptr;
}

Zividuz::Gameplay::Objects::Zividuz* Creature(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    return players ? players->Manager().Player() : nullptr;
}

// Pixels that differ between two equal regions of a picture.
int Differing(const TestSupport::Image& image, int ax, int ay, int bx, int by, int w, int h)
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += image.At(ax + x, ay + y) != image.At(bx + x, by + y) ? 1 : 0;
    return n;
}

struct Seen {
    bool found = false;
    float hoverDrift = 0;
    bool idleDeployed = false, idleMoved = false, idleSounded = false;
    bool followed = false;
    float lowestYWhileClimbing = 1e9f;
    std::map<uint64_t, float> distance;
    std::optional<uint64_t> firstCharge, firstBlink, firstHurt;
    float highest = 1e9f;
    Vector2 camera;
};

} // namespace

TEST(PlayScoutDrones, TheDeployedDroneHoversThenHuntsAroundTheWallAndSawsTheCreature)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "scout_drone"};
    run.worldModes = true;
    run.capture = {followStep};
    Seen seen;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        ScoutDrone* drone = Find(host, "scout_deployed");
        ScoutDrone* idle = Find(host, "scout_idle");
        Zividuz::Gameplay::Objects::Zividuz* creature = Creature(host);
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        if (!drone || !idle || !creature || !game)
            return;
        seen.found = true;
        const Vector2 p = drone->CenterPoint()->Position();
        const Vector2 target = creature->get__Followable_ChamberPosition();
        seen.idleDeployed |= idle->get_IsDeployed();
        seen.idleMoved |= idle->CenterPoint()->Position() != Vector2(0, 0);
        seen.idleSounded |= idle->DroneSound() && idle->DroneSound()->IsPlaying();
        if (step <= followStep)
            seen.hoverDrift = std::max(seen.hoverDrift, Vector2::Distance(p, placed));
        if (step == followStep) {
            if (game->Camera())
                seen.camera = game->Camera()->DisplayPositionFloat();
            // As a script would: the drone's Follow with the creature.
            drone->FollowObject(creature);
            seen.followed = drone->Controller()->FollowedObject().IsValid();
        }
        if (step > followStep && drone->get_IsDeployed()) {
            if (step % 30 == 0)
                seen.distance[step] = Vector2::Distance(p, target);
            seen.highest = std::min(seen.highest, p.Y);
            if (drone->IsBombFuseActive() && !seen.firstCharge)
                seen.firstCharge = step;
            if (drone->IsAlarmBlinking() && !seen.firstBlink)
                seen.firstBlink = step;
        }
        if (Zividuz::Gameplay::MusicState* music = game->MusicState())
            if (music->IsPlayerHurtRunning() && !seen.firstHurt && step > followStep)
                seen.firstHurt = step;
    };
    const TestSupport::PlayResult result = run.Play(endStep);
    TestSupport::WriteFrames(result, TestSupport::TestOutputDir(), "PlayScoutDrones");
    ASSERT_TRUE(seen.found) << result.log;

    EXPECT_LT(seen.hoverDrift, 4.0f) << "it hovers where the map put it";
    EXPECT_FALSE(seen.idleDeployed);
    EXPECT_FALSE(seen.idleMoved) << "the undeployed drone does not fly";
    EXPECT_FALSE(seen.idleSounded) << "nor is it heard";
    ASSERT_TRUE(seen.followed);

    // The picture at the follow step: the hovering drone's body and propellers against the empty
    // room three tiles to its right; the undeployed drone's place matches the room two tiles on.
    const TestSupport::Image& frame = result.Frame(followStep).lowRes;
    const int dx = static_cast<int>(std::lround(placed.X - seen.camera.X)) - 20;
    const int dy = static_cast<int>(std::lround(placed.Y - seen.camera.Y)) - 14;
    ASSERT_GE(dx, 0);
    ASSERT_GE(dy, 0);
    ASSERT_LE(dx + 40 + 48, frame.width);
    ASSERT_LE(dy + 24, frame.height);
    EXPECT_GT(Differing(frame, dx, dy, dx + 48, dy, 40, 24), 80) << "the drone shows where it hovers";
    const int ix = static_cast<int>(std::lround(idlePlace.X - seen.camera.X)) - 16;
    const int iy = static_cast<int>(std::lround(idlePlace.Y - seen.camera.Y)) - 10;
    ASSERT_GE(ix, 0);
    ASSERT_GE(iy, 0);
    EXPECT_LT(Differing(frame, ix, iy, ix + 32, iy, 32, 20), 8) << "nothing is drawn for the undeployed drone";

    EXPECT_LT(seen.highest, 80.0f) << "it climbed to the gap over the wall";
    ASSERT_GE(seen.distance.size(), 2u);
    EXPECT_LT(std::prev(seen.distance.end())->second, seen.distance.begin()->second) << "it closes in";
    ASSERT_TRUE(seen.firstCharge) << "it charges once it sees the creature close by";
    EXPECT_TRUE(seen.firstBlink) << "the red alarm light blinks while the fuse is armed";
    ASSERT_TRUE(seen.firstHurt) << "the saw hurts the creature";
    EXPECT_GE(*seen.firstHurt, *seen.firstCharge);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayScoutDrones, TwoRunsOfTheRoomEndInTheSameState)
{
    const auto play = [] {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "scout_drone"};
        run.worldModes = true;
        run.eachStep = [](EngineSystem& host, uint64_t step) {
            if (step != followStep)
                return;
            ScoutDrone* drone = Find(host, "scout_deployed");
            if (Zividuz::Gameplay::Objects::Zividuz* creature = Creature(host))
                if (drone)
                    drone->FollowObject(creature);
        };
        return run.Play(240);
    };
    const TestSupport::PlayResult first = play();
    const TestSupport::PlayResult second = play();
    ASSERT_TRUE(first.stateHash) << first.log;
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_EQ(first.log.find("ERROR"), std::string::npos) << first.log;
}
