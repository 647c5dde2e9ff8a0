// The props' level played as a player would: the office's power goes off and on again (its
// screens darken, the fan stops, the television resumes its channel), a blast at the desk
// takes down the monitor and computer on it in the same step, and the log stays clean.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/props/DestructibleProp.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/RivetObstacle.h"
#include "gameplay/world/GameWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::Changed;
using TestSupport::Region;

namespace Engine = Zividuz::Engine;
using Framework::Vector2;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::Objects::DestructibleProp;

// Each name is the state found when the step is reached, and the switch comes after the reading:
// power is cut at onStep, 225, restored at offStep, 250, and checked two steps later. The blast at
// 270 leaves 30 steps for the pieces to move.
constexpr uint64_t onStep = 225, offStep = 250, backStep = 252, blastStep = 270, endStep = 300;
constexpr const char* office[] = {"office_monitor", "office_computer", "office_tv", "office_radio", "office_fan"};


// Gives null when no game world runs, when it has no level, or when the name is absent or belongs
// to another kind of object.
DestructibleProp* Find(Zividuz::Engine::EngineSystem& host, const char* name)
{
    auto* world = dynamic_cast<GameWorld*>(host.CurrentSystem());
    return world && world->Level() ? dynamic_cast<DestructibleProp*>(world->Level()->FindObject(name)) : nullptr;
}

struct Played {
    TestSupport::PlayResult result;
    bool foundAll = false, rivets = false;
    // The three channel defaults differ, so an inspection that did not run can't pass for a
    // channel that stood still.
    uint32_t channelOn = 99, channelOff = 98, channelBack = 97;
    float progressOff = -1, progressBack = -1;
    Vector2 fanOff, fanLater;
    bool offAfterSwitch = false, onAgain = false;
    bool deskBefore = true, destroyedTogether = false;
    // The cabinet's obstacle torn off outside its update: the cabinet breaks in its own update,
    // while the level walks its passes, and its obstacle joins the chamber then.
    bool cabinetTorn = false, cabinetBroke = false, cabinetObstacleRuns = false;
    float cabinetPieceY = 0;
    Region screen{}, desk{};
};

Played Play()
{
    Played p;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "props"};
    run.worldModes = true;
    run.capture = {onStep, offStep, backStep, blastStep, endStep};
    run.inspect = [&p](Zividuz::Engine::EngineSystem& host, uint64_t step) {
        DestructibleProp* tv = Find(host, "office_tv");
        DestructibleProp* fan = Find(host, "office_fan");
        DestructibleProp* monitor = Find(host, "office_monitor");
        DestructibleProp* computer = Find(host, "office_computer");
        DestructibleProp* desk = Find(host, "office_desk");
        // The radio is looked up too, although it has no variable of its own: power goes through
        // each office name and relies on all of them being there.
        p.foundAll = tv && fan && monitor && computer && desk && Find(host, "office_radio");
        if (!p.foundAll)
            return;
        auto* world = dynamic_cast<GameWorld*>(host.CurrentSystem());
        auto* level = world->Level();
        p.rivets = true;
        for (const char* name : {"rivet_left", "rivet_top", "rivet_right", "rivet_bottom"})
            p.rivets = p.rivets && dynamic_cast<Zividuz::Gameplay::Objects::RivetObstacle*>(level->FindObject(name));
        const auto power = [&](bool on) {
            for (const char* name : office)
                Find(host, name)->get_CircuitNode()->SetState(on ? 1.0f : 0.0f);
        };
        if (step == onStep) {
            p.channelOn = tv->animationLayer->GetCombinedFlags();
            const Engine::FloatRect& r = monitor->animatedPart;
            p.screen = {static_cast<int>(r.position.X), static_cast<int>(r.position.Y), 18, 10};
            // The region starts at the desk's left edge and the computer's top and ends at the
            // desk's bottom, so it takes in what stands on the desk. With the computer's top at
            // 100 and a desk 20 high at 130, the height is 130 + 20 - 100 = 50.
            p.desk = {static_cast<int>(desk->originalPosition.X), static_cast<int>(computer->originalPosition.Y),
                      static_cast<int>(desk->markerSize.X),
                      static_cast<int>(desk->originalPosition.Y + desk->markerSize.Y - computer->originalPosition.Y)};
            power(false);
            // The state is read in the same inspection, so the screens must go off with the switch
            // itself and not at their next update. The values kept next are the ones that have to
            // stand still for 25 steps.
            p.offAfterSwitch = !monitor->IsOn() && !tv->IsOn();
            p.fanOff = fan->direction;
            p.channelOff = tv->animationLayer->GetCombinedFlags();
            p.progressOff = tv->animationLayer->currentState->GetProgress();
        } else if (step == offStep) {
            p.fanLater = fan->direction;
            power(true);
        } else if (step == backStep) {
            p.onAgain = monitor->IsOn();
            p.channelBack = tv->animationLayer->GetCombinedFlags();
            p.progressBack = tv->animationLayer->currentState->GetProgress();
        } else if (step == blastStep) {
            p.deskBefore = desk->isDestroyed;
            world->Physics()->SynchronizeWithMainThread();
            // The blast is given to the desk's body alone. The monitor and computer are read
            // straight after it with no step in between, so they must fall with the desk in the
            // same call.
            world->OnExplosion(*desk->Body(), false, 16.0f, Vector2(0, -1), Vector2(0.5f, -3.0f));
            p.destroyedTogether = desk->isDestroyed && monitor->isDestroyed && computer->isDestroyed;
            DestructibleProp* cabinet = Find(host, "store_cabinet");
            auto* piece = cabinet->GetObstacle();
            piece->Unattach(Vector2(0, -4), piece->GetBody(), 6.0f, 1.2f);
            // The obstacle is torn off but the cabinet isn't destroyed yet; that is left to the
            // cabinet's own update.
            p.cabinetTorn = piece->IsTornOff() && !cabinet->isDestroyed;
            p.cabinetPieceY = piece->GetMiddlePosition().Y;
        } else if (step == endStep) {
            DestructibleProp* cabinet = Find(host, "store_cabinet");
            world->Physics()->SynchronizeWithMainThread();
            p.cabinetBroke = cabinet->isDestroyed;
            // A piece that joined the chamber goes on moving, so its height must differ from the
            // one noted 30 steps before.
            p.cabinetObstacleRuns = cabinet->GetObstacle()->GetMiddlePosition().Y != p.cabinetPieceY;
        }
    };
    p.result = run.Play(endStep);
    return p;
}

} // namespace

TEST(PlayProps, TheOfficeGoesDarkAndBackAndABlastAtTheDeskTakesItsStackDown)
{
    const Played p = Play();
    TestSupport::WriteFrames(p.result, TestSupport::TestOutputDir(), "PlayProps");
    EXPECT_EQ(p.result.log.find("ERROR"), std::string::npos) << p.result.log;
    // Without all the props the inspection returns early and the regions stay empty, so the checks
    // below would mean nothing.
    ASSERT_TRUE(p.foundAll);
    EXPECT_TRUE(p.rivets);
    EXPECT_TRUE(p.offAfterSwitch);
    // Off: the fan stood and the television's channel stood still.
    EXPECT_EQ(p.fanLater, p.fanOff);
    EXPECT_TRUE(p.onAgain);
    EXPECT_EQ(p.channelBack, p.channelOff);
    EXPECT_GE(p.progressBack, p.progressOff);
    EXPECT_LT(p.progressBack - p.progressOff, 0.1f) << "resumed where it stood, two steps on";
    // The monitor's screen shows on, not off.
    const auto& off = p.result.Frame(offStep).lowRes;
    const auto& back = p.result.Frame(backStep).lowRes;
    ASSERT_GE(off.width, 640);
    // More than 20 of the screen's 18 x 10 = 180 pixels must differ.
    EXPECT_GT(Changed(off, back, p.screen), 20);
    // The blast: the three down in the same step, and the picture where they stood changed.
    EXPECT_FALSE(p.deskBefore);
    EXPECT_TRUE(p.destroyedTogether);
    // The comparison starts from backStep, when the power was on again, so the switching doesn't
    // count as change. More than an eighth of the region must differ.
    EXPECT_GT(Changed(back, p.result.Frame(endStep).lowRes, p.desk), p.desk.width * p.desk.height / 8);
    EXPECT_TRUE(p.cabinetTorn);
    EXPECT_TRUE(p.cabinetBroke);
    EXPECT_TRUE(p.cabinetObstacleRuns);
}
