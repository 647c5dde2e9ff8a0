// The game's first level, played through the real game: the creature goes east, the switch
// by the door opens it, and the open goal beyond ends the level.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/Door.h"
#include "gameplay/objects/mechanisms/Goal.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "menu/MenuWorld.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

// Null while no system runs or it has no level, as between levels or in the menu.
Zividuz::Scene::Level* RunningLevel(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    return game ? game->Level() : nullptr;
}

// A name that leads to an object of another type gives null too, like a missing one.
template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

// A copy of values for one step, so nothing points into the level after it is gone. The defaults
// stand for objects not found: goalOpen at -1 cannot pass for an open goal, while doorRise at 0
// reads like a shut door.
struct Seen {
    std::string level;
    bool beaten = false;
    Vector2 player{-1, -1};
    float doorRise = 0;
    float goalOpen = -1;
};

Seen Look(EngineSystem& host)
{
    Seen s;
    Zividuz::Scene::Level* level = RunningLevel(host);
    if (!level)
        return s;
    s.level = level->Name();
    s.beaten = level->IsBeaten;
    auto* creatures = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players());
    // Each link can be missing, so the position is taken only when the players are creature
    // players, have a manager and that manager has a player.
    if (Objects::PlayerManager* players = creatures ? creatures->ManagerIfAny() : nullptr; players && players->Player())
        s.player = players->Player()->CurrentPosition();
    if (auto* door = Named<Objects::Door>(host, "lab_door")) {
        const auto& bodies = *door->get_Bodies();
        // The first body's height at rest minus its height now. Y grows downward, so a raised door
        // gives a positive number: rest at 200 and now at 152 would be a rise of 48.
        s.doorRise = door->doorPosition.Y + bodies.Offsets()[0].Y - bodies[0].center->Position().Y;
    }
    if (auto* goal = Named<Objects::Goal>(host, "lab_goal"))
        s.goalOpen = goal->openProgress->current;
    return s;
}

// Steered east from step 20 (the pointer right of the creature, the move button held), then
// Space at the goal. The switch is flipped in code at step 40, as the creature's pull would.
std::map<uint64_t, Seen> PlayTheLab(bool flipTheSwitch, std::string& log)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "lab"};
    run.worldModes = true;
    // The button is held from step 20 to 180 and Space from 180 to 210, so the creature must reach
    // the goal by steering alone before the key is pressed.
    run.script = "wait 20\nmouse move 620 250\nmouse down Left\nwait 160\nmouse up Left\nkey down Space\nwait 30\n"
                 "key up Space\n";
    run.capture = {40, 100, 180, 200, 300};
    std::map<uint64_t, Seen> seen;
    // The step is recorded before the switch is flipped, so the entry for step 40 still shows the
    // untouched level.
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        seen[step] = Look(host);
        if (step == 40 && flipTheSwitch)
            if (auto* lever = Named<Objects::PowerSwitch>(host, "lab_switch"))
                lever->ChangeState(1.0f);
    };
    log = run.Play(300).log;
    return seen;
}

// World positions of the door and the goal as the level places them; the bounds below are measured
// from them and must follow if the level changes.
constexpr float doorX = 336;
constexpr float goalX = 416;

TEST(PlayLab, TheSwitchOpensTheDoorAndTheCreatureGoesThroughToTheGoal)
{
    std::string log;
    auto seen = PlayTheLab(true, log);
    EXPECT_EQ(seen[40].level, "lab");
    EXPECT_EQ(seen[40].goalOpen, 1.0f) << "a goal without nests is open from the start";
    // Sixty steps after the flip the door has risen less than a pixel, so the creature is still
    // held west of x 336. The opening is checked at step 200 instead.
    EXPECT_LT(seen[100].player.X, doorX) << "the closed door holds the creature";
    EXPECT_LT(seen[100].doorRise, 1.0f);
    EXPECT_GT(seen[200].doorRise, 40.0f) << "the switch opened the door";
    EXPECT_GT(seen[180].player.X, doorX + 24) << "through the doorway";
    // Space goes down only at 180, so a level already beaten here would have ended without the
    // key.
    EXPECT_FALSE(seen[180].beaten);
    EXPECT_TRUE(seen[200].beaten) << "Space at the open goal ends the level";
    // Within 16 pixels of 416, that is between 400 and 432.
    EXPECT_LT(std::abs(seen[200].player.X - goalX), 16.0f) << "the creature went into the goal";
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST(PlayLab, WithoutTheSwitchTheDoorStaysShutAndTheLevelGoesOn)
{
    std::string log;
    // The same steering and the same Space without the flip, which shows that the switch and not
    // time or pushing opens the door in the test above.
    auto seen = PlayTheLab(false, log);
    EXPECT_LT(seen[300].player.X, doorX);
    EXPECT_LT(seen[300].doorRise, 1.0f);
    EXPECT_FALSE(seen[300].beaten);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// A level beaten toward a name outside the levels' folder leads nowhere: the load fails as for a
// missing level and the game goes back to its menu.
TEST(PlayLab, ANextLevelOutsideTheFolderFailsLikeAMissingOneAndTheMenuReturns)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "lab"};
    run.worldModes = true;
    run.menuMode = true;
    bool menu = false;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        // Finding the goal by name proves that a level is running, so RunningLevel can be used
        // here without another check.
        if (step == 20)
            if (auto* goal = Named<Objects::Goal>(host, "lab_goal"))
                RunningLevel(host)->Beat("../../x", goal->entrancePreference, true);
        // Overwritten at each step, so the value left at the end tells where the game came to
        // rest, not whether a menu appeared on the way.
        menu = dynamic_cast<Zividuz::Menu::MenuWorld*>(host.CurrentSystem()) != nullptr;
    };
    const std::string log = run.Play(300).log;
    // Here the error line is the expected result, unlike in the tests that demand a log without
    // one.
    EXPECT_NE(log.find("ERROR: Level doesn't exist: ../../x"), std::string::npos) << log;
    EXPECT_TRUE(menu) << "the host fell back to the menu";
}

} // namespace
