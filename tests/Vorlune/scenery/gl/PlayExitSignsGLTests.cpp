// The exit signs room through the real game: the signs stay dark until a goal opens, and then
// exactly the signs pointing to it light up green in that step.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/scenery/ExitSign.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using TestSupport::Region;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::ExitSign;

// The picture is at full strength from about step 219; goal 1 opens at step 230.
constexpr uint64_t beforeOpen = 228, openStep = 230, afterOpen = 240, lastStep = 260;

const char* const toGoal1[] = {"to_goal_1_right", "to_goal_1_up", "to_goal_1_left"};
const char* const others[] = {"to_goal_2_left_up", "to_goal_2_down", "to_no_goal"};

// Null when there is no running system, no level, no object of that name, or an object of another
// type, so callers test a single pointer.
ExitSign* Sign(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<ExitSign*>(level->FindObject(name)) : nullptr;
}

// The signs as the map places them (the room fills the 640 x 360 picture): 16 x 10 panels
// centred on y 120.
Region Around(int x) { return Region{x - 10, 113, 20, 14}; }
// The centre of each sign in x, and also the list of all names that the run looks up. A sign at
// 120 is sampled over x 110 … 129 and y 113 … 126, which leaves two pixels around its panel.
const std::map<std::string, int> signX = {{"to_goal_1_right", 120},   {"to_goal_1_up", 200},
                                          {"to_goal_1_left", 280},    {"to_goal_2_left_up", 400},
                                          {"to_goal_2_down", 480},    {"to_no_goal", 560}};

// How much greener than red the region is.
int Green(const TestSupport::Image& image, Region r)
{
    // The sum is signed: grey pixels add nothing and reddish ones subtract. Only the change
    // between two frames of the same region means anything.
    int sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Framework::Color c = image.At(x, y);
            sum += c.G - c.R;
        }
    return sum;
}

// The lit states are kept by step and then by name, and both callbacks write to them. allFound
// starts true and stays false once any inspected step misses a sign.
struct Played {
    TestSupport::PlayResult result;
    std::map<uint64_t, std::map<std::string, bool>> lit;
    bool allFound = true;
};

Played Play()
{
    Played p;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "exit_signs"};
    run.worldModes = true;
    run.capture = {beforeOpen, afterOpen, lastStep};
    // The callbacks hold p by reference, so the run has to finish before p is returned.
    run.eachStep = [&p](EngineSystem& host, uint64_t step) {
        if (step == openStep)
            host.CurrentSystem()->Level()->SetGoalState(1, true);
        // Read on the call after the one that opened the goal, so exactly one step lies between
        // the change and the reading; a sign that reacts later fails.
        if (step == openStep + 1)
            for (const char* name : toGoal1)
                if (const ExitSign* sign = Sign(host, name))
                    p.lit[step][name] = sign->IsLit();
    };
    run.inspect = [&p](EngineSystem& host, uint64_t step) {
        for (const auto& [name, x] : signX) {
            const ExitSign* sign = Sign(host, name.c_str());
            p.allFound = p.allFound && sign;
            // A missing sign is recorded as dark, so every name has an entry for the step and
            // allFound alone tells the two cases apart.
            p.lit[step][name] = sign && sign->IsLit();
        }
    };
    p.result = run.Play(lastStep);
    return p;
}

} // namespace

TEST(PlayExitSigns, OpeningAGoalLightsExactlyItsSignsInThatStep)
{
    const Played p = Play();
    // Written before the assertions, so the pictures are there to look at when one of them fails.
    TestSupport::WriteFrames(p.result, TestSupport::TestOutputDir(), "PlayExitSigns");
    EXPECT_EQ(p.result.log.find("ERROR"), std::string::npos) << p.result.log;
    // This has to stop the test: a missing sign counts as dark and would pass the checks for
    // darkness below.
    ASSERT_TRUE(p.allFound) << "every sign is in the level";
    for (const auto& [name, x] : signX)
        EXPECT_FALSE(p.lit.at(beforeOpen).at(name)) << name << " is dark while every goal is closed";
    for (const char* name : toGoal1)
        EXPECT_TRUE(p.lit.at(openStep + 1).at(name)) << name << " lit in the step its goal opened";
    // Checked 30 steps after the opening, so a wrong sign that lights up late is caught too.
    for (const char* name : others)
        EXPECT_FALSE(p.lit.at(lastStep).at(name)) << name;

    const auto& a = p.result.Frame(beforeOpen).lowRes;
    const auto& b = p.result.Frame(afterOpen).lowRes;
    ASSERT_GE(a.width, 640);
    // A region has 20 × 14 = 280 pixels, so a rise of 200 is less than one level per pixel on
    // average.
    for (const char* name : toGoal1)
        EXPECT_GT(Green(b, Around(signX.at(name))), Green(a, Around(signX.at(name))) + 200)
            << name << " turned green";
    // The control for the check above: if the light or the camera had changed between the two
    // frames, this region's sum would most likely differ as well.
    EXPECT_EQ(Green(b, Around(signX.at("to_no_goal"))), Green(a, Around(signX.at("to_no_goal"))))
        << "a sign of no goal stays as it was";
}

TEST(PlayExitSigns, TheSameRunTwiceEndsInTheSameState)
{
    const Played a = Play(), b = Play();
    // Two empty hashes would compare equal, so one must be known to exist first.
    ASSERT_TRUE(a.result.stateHash.has_value());
    EXPECT_EQ(a.result.stateHash, b.result.stateHash);
}
