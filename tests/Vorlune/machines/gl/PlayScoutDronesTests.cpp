// The scout drone room played through the real game, with no input: the deployed drone hovers
// where the map put it; the undeployed one neither flies nor is heard; told at step 60 to follow the creature, the drone climbs, flies round the wall
// through the gap, charges with its alarm blinking and saws the creature; the log stays clean.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/machines/ScoutDrone.h"
#include "gameplay/objects/machines/ScoutDroneController.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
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

// The order goes out at step 60, so every hover reading comes before it and the remaining 300
// steps are left for the climb, the charge and the sawing.
constexpr uint64_t followStep = 60, endStep = 360;
const Vector2 placed{150, 176};

// Returns null while there is no system or level, or when the named object is missing or of
// another type, because dynamic_cast gives null in those cases. Callers must test the result on
// each step.
ScoutDrone* Find(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    // The points are read between steps: take the collision pass back first.
    if (Zividuz::Physics::PhysicsSystem* physics = game ? game->Physics() : nullptr; physics && physics->IsInsideThread())
        physics->SynchronizeWithMainThread();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<ScoutDrone*>(level->FindObject(name)) : nullptr;
}

// Walks from the level to its player set and on to the creature, giving null as soon as one link
// is missing. The cast also fails when the level's player set is not a CreaturePlayers.
Zividuz::Gameplay::Objects::Zividuz* Creature(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    return players ? players->Manager().Player() : nullptr;
}

// Gathers what the step callback observes, so that the checks can run after the game has ended.
// Smallest-value fields start at 1e9 so that the first sample replaces them, and the optionals
// stay empty until their event is first seen.
struct Seen {
    bool found = false;
    Vector2 hoverDrift;
    float closestAfterCharge = 1e9f;
    bool idleDeployed = false, idleMoved = false, idleSounded = false;
    bool followed = false;
    float lowestYWhileClimbing = 1e9f;
    // Keyed by step, so the map's order is time order: begin() is the earliest sample and the last
    // entry is the latest.
    std::map<uint64_t, float> distance;
    std::optional<uint64_t> firstCharge, firstBlink, firstHurt;
    // Holds the smallest Y reached. Y grows downward here, so the highest point of the flight is a
    // minimum.
    float highest = 1e9f;
};

} // namespace

TEST(PlayScoutDrones, TheDeployedDroneHoversThenHuntsAroundTheWallAndSawsTheCreature)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "scout_drone"};
    run.worldModes = true;
    run.capture = {followStep, 200, endStep - 1};
    Seen seen;
    // The callback captures by reference and keeps its results in seen, which outlives it because
    // Play runs inside this test body.
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        ScoutDrone* drone = Find(host, "scout_deployed");
        ScoutDrone* idle = Find(host, "scout_idle");
        Zividuz::Gameplay::Objects::Zividuz* creature = Creature(host);
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        // Steps on which something is missing are skipped whole. If that is so on every step,
        // found stays false and the first assertion prints the log.
        if (!drone || !idle || !creature || !game)
            return;
        seen.found = true;
        const Vector2 p = drone->CenterPoint()->Position();
        const Vector2 target = creature->get__Followable_ChamberPosition();
        seen.idleDeployed |= idle->get_IsDeployed();
        // The undeployed drone's point is expected to rest at exactly the origin, not at its place
        // on the map, so one step anywhere else marks it as moved.
        seen.idleMoved |= idle->CenterPoint()->Position() != Vector2(0, 0);
        seen.idleSounded |= idle->DroneSound() && idle->DroneSound()->IsPlaying();
        // Step 60 still counts as hovering, because p was read before the follow order is given
        // further down. Each axis keeps its own worst distance, since sideways drift and sag have
        // different limits.
        if (step <= followStep) {
            seen.hoverDrift.X = std::max(seen.hoverDrift.X, std::abs(p.X - placed.X));
            seen.hoverDrift.Y = std::max(seen.hoverDrift.Y, std::abs(p.Y - placed.Y));
        }
        if (step == followStep) {
            // As a script would: the drone's Follow with the creature.
            drone->FollowObject(creature);
            seen.followed = drone->Controller()->FollowedObject().IsValid();
        }
        if (step > followStep && drone->get_IsDeployed()) {
            // Samples fall on multiples of 30 after the order: 90, 120, 150 and so on, as long as
            // the drone is still deployed.
            if (step % 30 == 0)
                seen.distance[step] = Vector2::Distance(p, target);
            seen.highest = std::min(seen.highest, p.Y);
            if (drone->IsBombFuseActive() && !seen.firstCharge)
                seen.firstCharge = step;
            // Tested after firstCharge is set, so the step on which the fuse starts is included in
            // the closest distance.
            if (seen.firstCharge)
                seen.closestAfterCharge = std::min(seen.closestAfterCharge, Vector2::Distance(p, target));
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

    // Deployed with no thrust it sags a little until its hover controller has its weight.
    EXPECT_LT(seen.hoverDrift.X, 4.0f) << "it hovers where the map put it";
    EXPECT_LT(seen.hoverDrift.Y, 40.0f);
    EXPECT_FALSE(seen.idleDeployed);
    EXPECT_FALSE(seen.idleMoved) << "the undeployed drone does not fly";
    EXPECT_FALSE(seen.idleSounded) << "nor is it heard";
    ASSERT_TRUE(seen.followed);

    // The drone was placed at Y 176, so a Y below 80 means it rose more than 96 above that height.
    EXPECT_LT(seen.highest, 80.0f) << "it climbed to the gap over the wall";
    // The next check compares the first sample with the last. With no samples those iterators
    // could not be read, and with one it would compare a value with itself.
    ASSERT_GE(seen.distance.size(), 2u);
    EXPECT_LT(std::prev(seen.distance.end())->second, seen.distance.begin()->second) << "it closes in";
    ASSERT_TRUE(seen.firstCharge) << "it charges once it sees the creature close by";
    EXPECT_TRUE(seen.firstBlink) << "the red alarm light blinks while the fuse is armed";
    ASSERT_TRUE(seen.firstHurt) << "the saw hurts the creature; closest after the charge " << seen.closestAfterCharge;
    // The optionals are dereferenced here, which is why both were asserted first. Equal steps are
    // accepted, as the charge and the first hurt may be seen on the same step.
    EXPECT_GE(*seen.firstHurt, *seen.firstCharge);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayScoutDrones, TwoRunsOfTheRoomEndInTheSameState)
{
    // Each call builds its own PlayRun with the same arguments and gives the same order at the
    // same step, so a difference in the final hash has to come from the simulation.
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
    // Without this check two runs that both lack a hash would compare equal and the test would
    // pass without proving anything.
    ASSERT_TRUE(first.stateHash) << first.log;
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_EQ(first.log.find("ERROR"), std::string::npos) << first.log;
}
