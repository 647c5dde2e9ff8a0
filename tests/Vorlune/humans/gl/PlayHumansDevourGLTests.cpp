// The larder played through the real game: the corpses lie drawn on the floor, the creature's
// grab pulls the scientist's shoulders until the head tears off on its spine, then eats the body
// part by part; the armoured guard's head stays on.
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "physics/PhysicalPoint.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

constexpr uint64_t drawnStep = 60, grabStep = 120, pullStep = 150, feedStep = 200, endStep = 560;

// The camera shows the chamber centred: a world point is this much left and up of its pixel.
const Vector2 screenFromWorld(64, 52);

struct Corpse {
    bool found = false, headSevered = false, headEaten = false, hasUpper = false, hasLower = false, spine = false;
    bool drewParts = false;
    Vector2 mid;
};

struct Seen {
    Corpse scientist, guard;
    bool firstHead = false, firstEaten = false;
};

Corpse Look(EngineSystem& host, const char* name)
{
    Corpse c;
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    auto* human = level ? dynamic_cast<Objects::Human*>(level->FindObject(name)) : nullptr;
    if (!human)
        return c;
    Objects::HumanCorpse& corpse = human->get_Corpse();
    c.found = true;
    c.headSevered = corpse.isHeadSevered;
    c.headEaten = corpse.isHeadEaten;
    c.hasUpper = corpse.hasUpper;
    c.hasLower = corpse.hasLower;
    c.spine = corpse.drawn.spine && corpse.drawn.severedHead;
    c.drewParts = corpse.drawn.legs && corpse.drawn.torso && corpse.drawn.frontArm;
    c.mid = corpse.get_BodyMiddle()->center->Interpolate(1.0f);
    return c;
}

std::string Describe(const std::map<uint64_t, Seen>& seen)
{
    std::ostringstream out;
    for (const auto& [step, s] : seen)
        out << "step " << step << ": scientist severed " << s.scientist.headSevered << " eaten "
            << s.scientist.headEaten << " upper " << s.scientist.hasUpper << " lower " << s.scientist.hasLower
            << " first head " << s.firstHead << " first eaten " << s.firstEaten << "\n";
    return out.str();
}

std::string Pointer(Vector2 world)
{
    const Vector2 p = world + screenFromWorld;
    return "mouse move " + std::to_string(static_cast<int>(p.X)) + " " + std::to_string(static_cast<int>(p.Y)) + "\n";
}

// Pixels of the frame inside the box (world coordinates) that differ from the same box moved to
// a bare stretch of the floor.
int32_t Unlike(const TestSupport::PlayedFrame& frame, Vector2 from, Vector2 to, float bareX)
{
    int32_t n = 0;
    const Vector2 a = from + screenFromWorld, b = to + screenFromWorld;
    const int shift = static_cast<int>(bareX - from.X);
    for (int y = static_cast<int>(a.Y); y < static_cast<int>(b.Y); ++y)
        for (int x = static_cast<int>(a.X); x < static_cast<int>(b.X); ++x)
            if (!(frame.lowRes.At(x, y) == frame.lowRes.At(x + shift, y)))
                ++n;
    return n;
}

} // namespace

TEST(PlayHumansDevour, TheGrabTearsTheScientistsHeadOffAndEatsTheBodyWhileTheGuardsStaysOn)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_devour"};
    run.worldModes = true;
    // The shoulders lie west of the middle, the neck points west: the pull goes 200 px that way,
    // then the pointer rests on the creature's mouth so the body comes to be eaten.
    const Vector2 shoulders(187, 214);
    run.script = "wait " + std::to_string(grabStep) + "\n" + Pointer(shoulders) + "mouse down Right\nwait " +
                 std::to_string(pullStep - grabStep) + "\n" + Pointer(shoulders - Vector2(200, 0)) + "wait " +
                 std::to_string(feedStep - pullStep) + "\n" + Pointer(Vector2(130, 196));
    run.capture = {drawnStep, grabStep, pullStep + 10};
    for (uint64_t step = feedStep; step <= endStep; step += 40)
        run.capture.push_back(step);
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        Seen& s = seen[step];
        s.scientist = Look(host, "dead_scientist");
        s.guard = Look(host, "dead_guard");
        s.firstHead = host.FirstHeadRippedOff();
        s.firstEaten = host.FirstHumanEaten();
    };
    const TestSupport::PlayResult result = run.Play(endStep);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
    const std::string all = Describe(seen);

    // Both lie drawn: legs, torso with head and the front arm, unlike the bare floor beside them.
    ASSERT_TRUE(seen[drawnStep].scientist.found) << result.log;
    ASSERT_TRUE(seen[drawnStep].guard.found) << result.log;
    EXPECT_TRUE(seen[drawnStep].scientist.drewParts);
    EXPECT_TRUE(seen[drawnStep].guard.drewParts);
    const TestSupport::PlayedFrame& lying = result.Frame(drawnStep);
    EXPECT_GT(Unlike(lying, Vector2(180, 200), Vector2(220, 222), 240), 40);
    EXPECT_GT(Unlike(lying, Vector2(280, 200), Vector2(320, 222), 340), 40);
    EXPECT_FALSE(seen[grabStep].firstHead);

    // The pull tears the head off: it hangs on its spine and is drawn so.
    const Seen& torn = seen[pullStep + 10];
    EXPECT_TRUE(torn.scientist.headSevered || torn.scientist.headEaten) << all;
    EXPECT_TRUE(torn.firstHead) << all;
    EXPECT_TRUE(torn.scientist.spine || torn.scientist.headEaten) << all;

    // Eaten part by part.
    const Seen& last = seen[endStep];
    EXPECT_TRUE(last.firstEaten) << all;
    EXPECT_TRUE(!last.scientist.found || !last.scientist.hasUpper || !last.scientist.hasLower) << all;

    // The armoured guard was never pulled apart.
    EXPECT_TRUE(last.guard.found);
    EXPECT_FALSE(last.guard.headSevered || last.guard.headEaten);
}
