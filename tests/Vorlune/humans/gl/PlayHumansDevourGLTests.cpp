// The larder played through the real game: the corpses lie drawn on the floor, the creature's
// grab pulls the scientist's shoulders until the head tears off on its spine, and the head is
// eaten; the armoured guard's head stays on.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "physics/PhysicalPoint.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

constexpr uint64_t drawnStep = 60, grabStep = 120, pullStep = 150, endStep = 300;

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
    Vector2 screenOfShoulders;
    bool holdsPart = false;
    Vector2 upper, node;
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
            << " first head " << s.firstHead << " first eaten " << s.firstEaten << " shoulders on screen "
            << s.screenOfShoulders.X << "," << s.screenOfShoulders.Y << " holds " << s.holdsPart << " upper "
            << s.upper.X << "," << s.upper.Y << " creature " << s.node.X << "," << s.node.Y << " mid "
            << s.scientist.mid.X << "," << s.scientist.mid.Y << "\n";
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

TEST(PlayHumansDevour, TheGrabTearsTheScientistsHeadOffOnItsSpineAndEatsItWhileTheGuardsStaysOn)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_devour"};
    run.worldModes = true;
    // The shoulders lie west of the middle (where the corpse has slid by then), the neck points
    // west: the pull goes 200 px that way. Then the grab lets go and takes what lies by the neck
    // to the creature's mouth.
    const Vector2 shoulders(206, 216);
    run.script = "wait " + std::to_string(grabStep) + "\n" + Pointer(shoulders) + "mouse down Right\nwait " +
                 std::to_string(pullStep - grabStep) + "\n" + Pointer(shoulders - Vector2(200, 0)) + "wait 30\nmouse up Right\nwait 20\n" + Pointer(Vector2(170, 214)) + "mouse down Right\nwait 10\n" + Pointer(Vector2(150, 205));
    run.capture = {drawnStep, grabStep, grabStep + 10, grabStep + 20, pullStep, pullStep + 10, 190, 210};
    for (uint64_t step = 200; step <= endStep; step += 50)
        run.capture.push_back(step);
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        Seen& s = seen[step];
        s.scientist = Look(host, "dead_scientist");
        s.guard = Look(host, "dead_guard");
        s.firstHead = host.FirstHeadRippedOff();
        s.firstEaten = host.FirstHumanEaten();
        Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
        Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
        const Objects::GrabSkill* grab = player ? player->ClassSkills().GetGrabSkill() : nullptr;
        Zividuz::Engine::GameObject* held = grab ? grab->EatenObject() : nullptr;
        s.holdsPart = held && typeid(*held) == typeid(Objects::Corpse::Part);
        if (auto* human = level ? dynamic_cast<Objects::Human*>(level->FindObject("dead_scientist")) : nullptr)
            s.upper = human->get_Corpse().get_BodyUpper()->center->Interpolate(1.0f);
        if (player) s.node = player->_Followable_Position(1.0f);
        if (Zividuz::Engine::Camera* camera = host.CurrentSystem() ? host.CurrentSystem()->Camera() : nullptr)
            s.screenOfShoulders = camera->WorldToScreen(Vector2(187, 214));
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

    // The grab holds the shoulders, and the pull tears the head off: it hangs on its spine and is
    // drawn so.
    EXPECT_TRUE(seen[grabStep + 10].holdsPart) << all;
    const Seen& torn = seen[pullStep + 10];
    EXPECT_TRUE(torn.scientist.headSevered || torn.scientist.headEaten) << all;
    EXPECT_TRUE(torn.firstHead) << all;
    EXPECT_TRUE(torn.scientist.spine || torn.scientist.headEaten) << all;

    // Let go, grabbed again by the torn neck and brought to the mouth: the head is eaten, the
    // creature's first human meal.
    const Seen& last = seen[endStep];
    EXPECT_TRUE(last.scientist.headEaten) << all;
    EXPECT_FALSE(last.scientist.headSevered) << all;
    EXPECT_TRUE(last.firstEaten) << all;
    EXPECT_FALSE(seen[pullStep + 10].firstEaten) << all;

    // The armoured guard was never pulled apart.
    EXPECT_TRUE(last.guard.found);
    EXPECT_FALSE(last.guard.headSevered || last.guard.headEaten);
}
