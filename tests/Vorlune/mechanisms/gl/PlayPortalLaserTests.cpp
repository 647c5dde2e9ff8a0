// The portal and laser room played through the real game: the creature at the first portal
// presses the interaction key, squeezes in and comes out of the linked portal 30 steps after it
// is completely squeezed, in the camera's view there; the powered laser reports intact from its
// seventh step and its beam shows; the pull spot animates; and a palm reader wired to the
// scanner, touched by the creature's tentacle, is rejected three seconds later.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/GenericInteraction.h"
#include "gameplay/objects/mechanisms/LaserBeam.h"
#include "gameplay/objects/mechanisms/PalmReader.h"
#include "gameplay/objects/mechanisms/PalmScanner.h"
#include "gameplay/objects/mechanisms/Portal.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

Zividuz::Scene::Level* RunningLevel(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    return game ? game->Level() : nullptr;
}

template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

Objects::Zividuz* Player(EngineSystem& host)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    auto* creatures = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Objects::PlayerManager* players = creatures ? creatures->ManagerIfAny() : nullptr;
    return players ? players->Player() : nullptr;
}

struct Seen {
    bool found = false;
    Vector2 player{-1, -1};
    bool squeezed = false;
    float squeezeTarget = 0;
    float laserOn = -1, laserOff = -1;
    int32_t laserCounter = 0;
    int32_t crateFrame = -1;
    bool scanning = false;
    int32_t result = -1;
    float verdict = -1;
    Vector2 screen;
};

constexpr uint64_t press = 150, touch = 40, beamStep = 120, endStep = 300;

} // namespace

TEST(PlayPortalLaser, TheCreatureCrossesThePortalsTheLaserSettlesAndTheScannerRejectsTheTentacle)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "portal_laser"};
    run.worldModes = true;
    run.script = "wait " + std::to_string(press) + "\nkey down Space\nwait 3\nkey up Space\n";
    std::map<uint64_t, Seen> seen;
    bool wired = false, touched = false;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Seen s;
        auto* a = Named<Objects::Portal>(host, "portal_a");
        auto* laser = Named<Objects::LaserBeam>(host, "laser_on");
        auto* off = Named<Objects::LaserBeam>(host, "laser_off");
        auto* crate = Named<Objects::GenericInteraction>(host, "crate");
        auto* reader = Named<Objects::PalmReader>(host, "reader");
        auto* scanner = Named<Objects::PalmScanner>(host, "scanner");
        Objects::Zividuz* creature = Player(host);
        s.found = a && laser && off && crate && reader && scanner && creature;
        if (!s.found) {
            seen[step] = s;
            return;
        }
        if (!wired) {
            // The level's graph would wire them; the reader's verdict leads into the scanner.
            reader->Filter()->ConnectTo(scanner->Filter());
            wired = true;
        }
        if (step == touch && creature->tmpRoot) {
            reader->_Interactive_OnStartInteraction(creature->tmpRoot, reader->Body());
            touched = true;
        }
        s.player = creature->CurrentPosition();
        s.squeezed = creature->IsCompletelySqueezed();
        s.squeezeTarget = creature->squeezing->target;
        s.laserOn = laser->get_BeamCrossed()->Output();
        s.laserCounter = laser->CollisionCounter();
        s.laserOff = off->get_BeamCrossed()->Output();
        s.crateFrame = crate->Frame();
        s.scanning = scanner->IsProcessing();
        s.result = scanner->Result();
        s.verdict = reader->Filter()->Output();
        if (host.CurrentSystem()->Camera())
            s.screen = host.CurrentSystem()->Camera()->DisplayPositionFloat();
        seen[step] = s;
    };
    run.capture = {beamStep, endStep};
    const TestSupport::PlayResult result = run.Play(endStep);
    ASSERT_TRUE(seen[1].found) << result.log;
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;

    // The laser: 0 while it settles, 1 from its seventh step of its own (its chamber runs once
    // the level has started); the unpowered one stays 0.
    uint64_t firstUpdate = 0, intactAt = 0;
    for (uint64_t step = 1; step <= 60 && !intactAt; ++step) {
        if (!firstUpdate && seen[step].laserCounter > 0)
            firstUpdate = step;
        if (seen[step].laserOn == 1.0f)
            intactAt = step;
        else
            EXPECT_EQ(seen[step].laserOn, 0.0f) << step;
    }
    ASSERT_GT(firstUpdate, 0u);
    EXPECT_EQ(intactAt - firstUpdate + 1, 7u) << "intact from its seventh visible step";
    EXPECT_EQ(seen[endStep].laserOff, 0.0f);
    // Its beam runs down x 300 between the housings: greener than the wall beside it.
    const TestSupport::Image& frame = result.Frame(beamStep).lowRes;
    const Vector2 o = seen[beamStep].screen;
    int greener = 0, counted = 0;
    for (int y = 60; y < 200; y += 4) {
        const int sx = 300 - static_cast<int>(std::floor(o.X)), sy = y - static_cast<int>(std::floor(o.Y));
        if (sx < 4 || sy < 0 || sx + 12 >= frame.width || sy >= frame.height)
            continue;
        ++counted;
        greener += frame.At(sx, sy).G > frame.At(sx + 12, sy).G;
    }
    ASSERT_GT(counted, 10) << "the beam is in view";
    EXPECT_GT(greener, counted * 3 / 4);

    // The portal: squeezed in at portal_a, out at portal_b 30 steps after the full squeeze.
    uint64_t squeezedAt = 0, releasedAt = 0;
    for (uint64_t step = press; step <= endStep && !releasedAt; ++step) {
        if (!squeezedAt && seen[step].squeezed)
            squeezedAt = step;
        if (squeezedAt && seen[step].squeezeTarget == 0.0f)
            releasedAt = step;
    }
    ASSERT_GT(squeezedAt, 0u) << result.log;
    ASSERT_GT(releasedAt, 0u) << result.log;
    EXPECT_NEAR(static_cast<double>(releasedAt - squeezedAt), 30.0, 1.0);
    const Seen& out = seen[endStep];
    EXPECT_LT(Vector2::Distance(out.player, Vector2(672, 198)), 48.0f) << out.player.X << "," << out.player.Y;
    const TestSupport::Image& last = result.Frame(endStep).lowRes;
    EXPECT_GE(out.player.X, out.screen.X);
    EXPECT_LT(out.player.X, out.screen.X + static_cast<float>(last.width)) << "the camera shows it there";

    // The pull spot's two- and three-frame looks run six frames, eight steps each.
    std::set<int32_t> frames;
    for (uint64_t step = 30; step < 30 + 48; ++step)
        frames.insert(seen[step].crateFrame);
    EXPECT_EQ(frames, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));

    // The reader's alien verdict, processed for three seconds, is rejected.
    ASSERT_TRUE(touched);
    EXPECT_EQ(seen[touch].verdict, 1.0f);
    EXPECT_TRUE(seen[touch + 2].scanning);
    EXPECT_TRUE(seen[touch + 170].scanning);
    EXPECT_FALSE(seen[touch + 185].scanning) << "rejected after 3 s";
    EXPECT_EQ(seen[endStep].result, 0) << "back to idle once the reader resets";
}
