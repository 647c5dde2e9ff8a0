// The humans' sensing level played as a player would: "-level humans_sensing" in the real host.
// The creature stands at the west end; a worker sees it and panics once its alarm is full, the
// pistol guard arms, and the creature's roar at step 200 reaches a worker behind a wall. The
// behaviours ask to walk; until the human's status step moves the walk nobody goes anywhere.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
using Mind = Zividuz::Gameplay::AI::HumanController;

// The step on which the roar key goes down. The script waits one step less, 199, before pressing
// it.
constexpr uint64_t roarStep = 200;

// Null until a level with the real human manager is running. The step callback skips such steps,
// so an early call is no failure.
Objects::HumanManager* Humans(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<Objects::HumanManager*>(level->Humans()) : nullptr;
}

// The map's humans by where they were placed.
const std::map<std::string, float> placedAt = {{"in view", 182},     {"guard", 292},       {"corridor", 344},
                                               {"behind the wall", 436}, {"ledge", 496}, {"ladder foot", 552},
                                               {"ladder top", 584}};

// Findings gathered over the whole run. A step of -1 means that the event has not happened; most
// step fields keep the first occurrence, while hiddenLastHeardStep moves on until the panic.
struct Seen {
    int humans = 0;
    bool detectedEarly = false;
    int inViewFirstSeen = -1;
    int inViewPanicStep = -1;
    int inViewAlarmAtPanic = -1;
    int guardArmedStep = -1;
    bool guardWeaponDrawn = false;
    int hiddenPanicStep = -1;
    int hiddenHeardStep = -1;
    int hiddenLastHeardStep = -1;
    bool hiddenWasHearing = false;
    bool hiddenSawTheCreature = false;
    bool corridorFinite = true;
    bool corridorAimIsAWalk = true;
    float mostWalked = 0;
    std::map<std::string, Vector2> start;
};

// Plays the scripted level once and watches the minds after each step, since a few captured frames
// would miss the exact step of a change. The findings are returned and the play's log and state
// hash go out through the parameter.
Seen PlaySensing(TestSupport::PlayResult& played)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_sensing"};
    run.worldModes = true;
    run.script = "wait " + std::to_string(roarStep - 1) + "\nkey down LeftShift\nwait 3\nkey up LeftShift\n";
    Seen seen;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Objects::HumanManager* humans = Humans(host);
        if (!humans || humans->Count() == 0)
            return;
        // Positions and boxes are read below, so a physics pass still running on its own thread is
        // joined first. Otherwise the reads could race with it.
        if (Zividuz::Physics::PhysicsSystem* physics = host.CurrentSystem()->Physics();
            physics && physics->IsInsideThread())
            physics->SynchronizeWithMainThread();
        seen.humans = humans->Count();
        for (int32_t i = 0; i < humans->Count(); ++i) {
            Objects::Human& h = *(*humans)[i];
            std::string name;
            for (const auto& [n, x] : placedAt)
                if (std::fabs(h.get_Position().X - x) < 40 && (n != "ladder top" || h.get_Position().Y < 150) &&
                    (n != "ladder foot" || h.get_Position().Y > 150) && (n != "ledge" || h.get_Position().Y < 200))
                    name = n;
            // Nobody within 40 px of a placed spot at the right height: left out of the findings.
            // At x 560 both ladder humans are in reach (552 and 584), and the height of 150 tells
            // the top from the foot.
            if (name.empty())
                continue;
            // The first sighting is the reference for the walk, so it must not be overwritten on
            // later steps.
            if (!seen.start.contains(name))
                seen.start[name] = h.get_Position();
            // Sideways distance alone, the largest of all named humans at any step; a fall onto
            // the floor does not count.
            seen.mostWalked = std::max(seen.mostWalked, std::fabs(h.get_Position().X - seen.start[name].X));
            Mind& mind = h.Controller();
            const auto& detector = mind.Detector();
            if (step < 120 && detector.IsEnemyDetected())
                seen.detectedEarly = true;
            if (name == "in view") {
                if (seen.inViewFirstSeen < 0 && detector.IsEnemyBeingDetected())
                    seen.inViewFirstSeen = static_cast<int>(step);
                // The alarm is copied on the very step the panic begins, because the mind may
                // change it afterwards.
                if (seen.inViewPanicStep < 0 && mind.mode == Mind::BehaviorMode::PANIC) {
                    seen.inViewPanicStep = static_cast<int>(step);
                    seen.inViewAlarmAtPanic = mind.alarm;
                }
            }
            // The weapon is examined on the step the guard arms, not at the end of the run.
            if (name == "guard" && seen.guardArmedStep < 0 && mind.mode == Mind::BehaviorMode::ARMED) {
                seen.guardArmedStep = static_cast<int>(step);
                seen.guardWeaponDrawn = h.get_Weapon() && !h.isWeaponHidden;
            }
            if (name == "behind the wall") {
                // Either sign counts as hearing: the delay is running, or a fear position is
                // waiting for it.
                if (seen.hiddenHeardStep < 0 && (mind.FearTimeout().IsActive() || mind.delayedFearPosition))
                    seen.hiddenHeardStep = static_cast<int>(step);
                // Each fear heard again (the panicking worker's screams) restarts the delay.
                const bool hearing = mind.FearTimeout().IsActive();
                // Looks for the change from idle to running. If the delay runs from step 201,
                // stops, and runs again from 240, the last heard step is 240. Fears after the
                // panic are ignored, as they cannot have caused it.
                if (hearing && !seen.hiddenWasHearing && seen.hiddenPanicStep < 0)
                    seen.hiddenLastHeardStep = static_cast<int>(step);
                // Stored after the comparison; set earlier, it would equal the current value and
                // no change would be found.
                seen.hiddenWasHearing = hearing;
                if (detector.IsEnemyBeingDetected())
                    seen.hiddenSawTheCreature = true;
                if (seen.hiddenPanicStep < 0 && mind.mode == Mind::BehaviorMode::PANIC)
                    seen.hiddenPanicStep = static_cast<int>(step);
            }
            if (name == "corridor") {
                // Once false the flag stays false, so a single bad step anywhere in the run fails
                // the test.
                seen.corridorAimIsAWalk = seen.corridorAimIsAWalk && std::fabs(mind.aimX) <= 1 && mind.aimY == 0;
                for (float v : {detector.LiveFovA().X, detector.LiveFovA().Y, detector.LiveFovB().X,
                                detector.LiveFovB().Y, detector.Sight().minX, detector.Sight().maxX,
                                detector.Sight().minY, detector.Sight().maxY, h.aabb.minX, h.aabb.maxY})
                    seen.corridorFinite = seen.corridorFinite && std::isfinite(v);
            }
        }
    };
    // Ten seconds of play. The callback holds a reference to seen, which lives until Play has
    // returned.
    played = run.Play(600);
    return seen;
}

TEST(PlayHumansSensing, AWorkerInViewPanicsTheGuardArmsAndTheRoarReachesTheWorkerBehindTheWall)
{
    TestSupport::PlayResult played;
    const Seen seen = PlaySensing(played);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    EXPECT_EQ(seen.humans, 7) << "every human of the map loads with its mind";
    EXPECT_FALSE(seen.detectedEarly) << "nobody detects in the first 2 s";

    // Sight starts two seconds in, at step 120. The lower bound also rejects -1, a creature that
    // was not seen.
    EXPECT_GE(seen.inViewFirstSeen, 120);
    EXPECT_LE(seen.inViewFirstSeen, 122) << "seen as soon as sight starts";
    // One step of alarm per step it sees the creature, which it keeps seeing: 60 steps.
    EXPECT_EQ(seen.inViewPanicStep - seen.inViewFirstSeen, 59);
    // The first sighting already counts as one: seen at step 120, the alarm stands at 1 there and
    // reaches 60 at step 179, which is 59 steps later.
    EXPECT_EQ(seen.inViewAlarmAtPanic, 60);

    // Needed beside the upper bound, since -1 for a guard that did not arm would pass that one.
    EXPECT_GE(seen.guardArmedStep, 0);
    EXPECT_LE(seen.guardArmedStep, 2) << "a visible weapon arms the mind at once";
    EXPECT_TRUE(seen.guardWeaponDrawn);

    // Rules out sight as the cause, so the panic below must come from what the worker heard.
    EXPECT_FALSE(seen.hiddenSawTheCreature);
    ASSERT_GE(seen.hiddenPanicStep, 0) << "the roar reached it";
    EXPECT_LE(seen.hiddenHeardStep, static_cast<int>(roarStep) + 2) << "heard at once";
    ASSERT_GE(seen.hiddenLastHeardStep, seen.hiddenHeardStep);
    // Steps to seconds at 60 a second, counted from the last start of the delay and not from the
    // roar. The cast avoids a whole-number division.
    const double after = static_cast<double>(seen.hiddenPanicStep - seen.hiddenLastHeardStep) / 60.0;
    // The delay lies between 0.7 and 2.2 seconds. With one step of slack below and two above, that
    // is about 41 to 134 steps.
    EXPECT_GE(after, 0.7 - 1.0 / 60);
    EXPECT_LE(after, 2.2 + 2.0 / 60);

    // The corridor's walls leave the worker no side to walk to: its aim is its walk, 0 or a side.
    EXPECT_TRUE(seen.corridorAimIsAWalk);
    EXPECT_TRUE(seen.corridorFinite);
    EXPECT_LT(seen.mostWalked, 2.0f) << "nobody walks until the behaviours come";
}

// The script and level are the same in both runs, so any difference in the hash comes from the
// simulation itself. The findings are dropped here.
TEST(PlayHumansSensing, TwoRunsEndInTheSameState)
{
    TestSupport::PlayResult first, second;
    PlaySensing(first);
    PlaySensing(second);
    // Two absent hashes would compare equal, so the first must exist before the comparison means
    // anything.
    ASSERT_TRUE(first.stateHash);
    EXPECT_EQ(first.stateHash, second.stateHash);
}

} // namespace
