// Exit signs over a settable goal table: they refresh together only when the count of opened
// goals changes, light the signs of the open goal, and keep a sign of no goal dark.
#include "LampWorld.h"

#include "gameplay/objects/scenery/ExitSign.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace LampTesting;
using Objects::ExitSign;
using Objects::ExitSignSystem;
using Objects::ExitSignType;

// The goal table is a plain map that a test rewrites between updates. The system sees it only
// through the count of open goals and the state of a single goal.
struct GoalWorld : Objects::IExitSignWorld {
    explicit GoalWorld(CreatureWorld& w) : world(&w), halos(w) {}
    uint32_t GoalsOpened() override
    {
        uint32_t n = 0;
        for (const auto& [id, open] : goals)
            n += open ? 1 : 0;
        return n;
    }
    bool GoalState(uint32_t id) override
    {
        // Uses find and not the index operator, so asking for an unknown goal reports it closed
        // without adding it to the table.
        const auto found = goals.find(id);
        return found != goals.end() && found->second;
    }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        // Keeps the names in the order of asking, which the lookup test compares.
        asked.push_back(name);
        return world->Sprites(name);
    }
    Zividuz::Scene::Lighting* Lighting() override { return world->Lighting(); }
    Engine::AABB CameraBounds() override { return Engine::AABB(0, 0, 640, 360); }
    Objects::ILightHaloWorld& Halos() override { return halos; }

    CreatureWorld* world;
    HaloWorld halos;
    std::map<uint32_t, bool> goals;
    std::vector<std::string> asked;
};

struct ExitSigns : ::testing::Test {
    CreatureWorld world;
    GoalWorld goals{world};
    ExitSignSystem system;
    std::vector<std::unique_ptr<ExitSign>> signs;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    ExitSign& Make(uint32_t goal, ExitSignType type = ExitSignType::RIGHT)
    {
        signs.push_back(std::make_unique<ExitSign>());
        // The sign is already in the vector, so size() is 1 for the first: signs stand at x 140,
        // 180, 220 and so on.
        signs.back()->Initialize(goals, Vector2(100.0f + 40 * signs.size(), 100), type, goal);
        system.Add(*signs.back());
        return *signs.back();
    }
};

TEST_F(ExitSigns, OpeningAGoalLightsItsSignsAtOnceAndOnlyThem)
{
    ExitSign& a = Make(1);
    ExitSign& b = Make(1, ExitSignType::LEFT_UP);
    ExitSign& other = Make(2);
    // Goal 9 never enters the table, so its state is always closed.
    ExitSign& none = Make(9);
    goals.goals = {{1, false}, {2, false}};
    system.Update();
    for (const ExitSign* s : {&a, &b, &other, &none})
        EXPECT_FALSE(s->IsLit());
    // The open count goes from 0 to 1, which triggers the refresh; each sign then asks for its own
    // goal, so both signs of goal 1 light and goal 2 stays dark.
    goals.goals[1] = true;
    system.Update();
    EXPECT_TRUE(a.IsLit());
    EXPECT_TRUE(b.IsLit());
    EXPECT_FALSE(other.IsLit());
    EXPECT_FALSE(none.IsLit()) << "a sign of no goal stays dark";
    EXPECT_FLOAT_EQ(a.Halo()->Intensity(), 0.8f);
    EXPECT_EQ(other.Halo()->Intensity(), 0.0f);
    ASSERT_TRUE(a.Light().has_value());
    EXPECT_FLOAT_EQ(a.Light()->radius, 48.0f);
    EXPECT_FLOAT_EQ(a.Light()->intensity, 0.5f);
    EXPECT_EQ(a.Light()->color, Framework::Color(120, 255, 120, 255));
    EXPECT_FALSE(a.Light()->IsCastingShadows());
}

TEST_F(ExitSigns, SignsRefreshOnlyWhenTheCountOfOpenGoalsChanges)
{
    ExitSign& a = Make(1);
    ExitSign& b = Make(2);
    goals.goals = {{1, true}, {2, false}};
    // A fresh system counts from 0: a restored level with an open goal lights its signs at once.
    system.Update();
    EXPECT_TRUE(a.IsLit());
    // The same count with another goal open is not seen.
    goals.goals = {{1, false}, {2, true}};
    // One goal was open before and one is open now, so the signs keep their old state, although it
    // no longer matches the table.
    system.Update();
    EXPECT_TRUE(a.IsLit());
    EXPECT_FALSE(b.IsLit());
    // The count rises to 2, and the refresh brings sign b up to date too.
    goals.goals[1] = true;
    system.Update();
    EXPECT_TRUE(a.IsLit());
    EXPECT_TRUE(b.IsLit());
    // A falling count refreshes as well, from 2 to 0, and the signs go dark.
    goals.goals = {{1, false}, {2, false}};
    system.Update();
    EXPECT_FALSE(a.IsLit());
    EXPECT_FALSE(b.IsLit());
}

TEST_F(ExitSigns, TheSignLooksUpBothCollectionsAndItsArrowIsItsFrame)
{
    ExitSign& sign = Make(1, ExitSignType::LEFT_UP);
    // Both names are requested while the sign is built, the unlit collection first.
    EXPECT_EQ(goals.asked, (std::vector<std::string>{"Objects/exit_signs", "Objects/exit_signs_lit"}));
    EXPECT_EQ(static_cast<int>(sign.Type()), 4) << "LEFT_UP is frame 4";
    EXPECT_EQ(sign.AABB().Width(), 32.0f);
}

} // namespace
