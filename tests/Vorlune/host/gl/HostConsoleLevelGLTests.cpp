// The console's next_level in a running level of the real game world: the level is beaten as a
// goal beats it and the named level runs after the game-over time.
#include "GameWorldHost.h"

#include "engine/console/CommandLine.h"
#include "engine/console/ConsoleDisplay.h"
#include "gameplay/OverworldState.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

using namespace HostTest;

namespace {

class HostConsoleLevelGL : public GameWorldHost {
protected:
    void Run(const char* text)
    {
        CommandLine& line = *host->Console()->GetCommandLine();
        line.OnCommandEnter.Raise(line, text);
    }
};

} // namespace

TEST_F(HostConsoleLevelGL, NextLevelBeatsTheRunningLevelAndLoadsTheNamedOne)
{
    Load(true);
    host->LoadLevel("goal_elevator", nullptr);
    host->Update(HostTest::Frame(EngineSystem::stepTicks));
    Zividuz::Gameplay::GameWorld* world = Current();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->Level()->Name(), "goal_elevator");
    ASSERT_NE(world->Overworld(), nullptr);
    Run("next_level goal_elevator_b");
    EXPECT_TRUE(world->Level()->IsBeaten);
    EXPECT_EQ(world->Level()->NextLevel, "goal_elevator_b");
    EXPECT_TRUE(world->Overworld()->LevelsBeaten().contains("goal_elevator"));
    const uint64_t switches = host->ModeSwitches();
    int steps = 0;
    for (; steps < 400 && host->ModeSwitches() == switches; ++steps)
        Frame();
    EXPECT_GE(steps, 180) << "after the game-over time";
    ASSERT_NE(Current(), nullptr) << Log();
    EXPECT_EQ(Current()->Level()->Name(), "goal_elevator_b");
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}
