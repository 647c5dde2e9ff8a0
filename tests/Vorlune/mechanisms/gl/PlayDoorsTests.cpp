// The doors level played through the real game: the plain doors swing to their state, the
// glass walls and the floor gate are built as placed, the dashing player knocks the grating door
// down, a glass wall broken in code shatters, and a quick save brings back a half-open door and
// a shattered wall.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/FloodGate.h"
#include "gameplay/objects/mechanisms/GlassWall.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/objects/props/Obstacle.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

// Asks the chamber at each of two points, 640 apart, for its systems and keeps the objects of
// those that cast to System. The list is empty when no game or level is running. The pointers are
// borrowed from the systems, so they are good only while that level lives; call again at each
// step, as loading a save builds new objects.
template <class System, class T>
std::vector<T*> All(EngineSystem& host)
{
    std::vector<T*> found;
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    if (!level)
        return found;
    // A point outside every chamber is skipped. The two points have to fall in different chambers,
    // or the objects would be listed twice.
    for (const Vector2 at : {Vector2(320, 180), Vector2(960, 180)})
        if (Zividuz::Scene::Chamber* chamber = level->GetChamber(at))
            for (const auto& system : chamber->AllSystems())
                if (auto* typed = dynamic_cast<System*>(system.get()))
                    for (T* object : typed->entities)
                        found.push_back(object);
    return found;
}

// Doors are told apart by their X alone, compared exactly. That works for whole numbers such as
// 160 or 288, which a float holds without rounding. Gives null when no door stands there.
Objects::PlainDoor* DoorAt(EngineSystem& host, float x)
{
    for (Objects::PlainDoor* door : All<Objects::PlainDoorSystem, Objects::PlainDoor>(host))
        if (door->position.X == x)
            return door;
    return nullptr;
}

// Walls are found by their left edge, not their centre: the wall at 480 covers 480 to 496.
Objects::GlassWall* WallAt(EngineSystem& host, float x)
{
    for (Objects::GlassWall* wall : All<Objects::GlassWallSystem, Objects::GlassWall>(host))
        if (wall->leftTop.X == x)
            return wall;
    return nullptr;
}

// What one step looked like, copied into plain values so that the assertions can read it after the
// run. The maps are keyed by X, so two doors or two walls sharing an X would overwrite each other.
struct Seen {
    std::map<float, float> openness;
    std::map<float, bool> demolished;
    std::map<float, int32_t> wallBodies;
    std::vector<Vector2> ladders;
    bool wallDestroyed = false;
    // Kept as an address to compare and never dereferenced: a different address after a load shows
    // that the door is a new object.
    const void* firstDoor = nullptr;
    Vector2 screen;
    int32_t wings = 0;
};

// Has to run inside the step callback, while the objects it reads are alive. Whatever is not found
// keeps its default in the result.
Seen Look(EngineSystem& host)
{
    Seen s;
    for (Objects::PlainDoor* door : All<Objects::PlainDoorSystem, Objects::PlainDoor>(host)) {
        s.openness[door->position.X] = door->Openness();
        s.demolished[door->position.X] = door->get__Hurtable_IsDead();
        if (door->DemolishedWing())
            ++s.wings;
    }
    for (Objects::GlassWall* wall : All<Objects::GlassWallSystem, Objects::GlassWall>(host))
        s.wallBodies[wall->leftTop.X] = wall->Bodies().Count();
    for (Objects::FloodGate* gate : All<Objects::FloodGateSystem, Objects::FloodGate>(host))
        if (gate->mode == Objects::FloodGateMode::HORIZONTAL)
            s.ladders = gate->Ladders();
    // Only the wall at 480 is followed here, as it is the one both tests break.
    if (Objects::GlassWall* wall = WallAt(host, 480))
        s.wallDestroyed = wall->isDestroyed;
    s.firstDoor = DoorAt(host, 160);
    if (host.CurrentSystem() && host.CurrentSystem()->Camera())
        s.screen = host.CurrentSystem()->Camera()->DisplayPositionFloat();
    return s;
}

// The low-resolution pixels of a world rectangle.
std::vector<Framework::Color> Pixels(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin, int x0, int y0,
                                    int w, int h)
{
    // The origin is the camera's display position at the same step, so two steps can be compared
    // over the same piece of world even if the camera moved. Pixels outside the picture are left
    // out, which makes the list shorter than w x h; callers check its size to know that the whole
    // box was in view.
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

// Pairs the pixels by index and stops at the shorter list, so the counts mean something only when
// both boxes were in view to the same extent.
size_t Changed(const std::vector<Framework::Color>& a, const std::vector<Framework::Color>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

TEST(PlayDoors, TheDevicesStandAsPlacedAndTheDashingPlayerKnocksTheGratingDoorDown)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "doors"};
    run.worldModes = true;
    // The dash held to its full charge and aimed down the corridor; the glass wall is broken in code.
    run.script = "wait 60\nmouse move 400 296\nkey down E\nwait 40\nkey up E\n";
    // The script starts at step 60 and holds E for 40 steps, so the dash is let go near step 100.
    // The wall is broken at 200, well after it, and has 80 steps to fall apart.
    const uint64_t look = 60, breakStep = 200, end = 280;
    run.capture = {look, breakStep, end};
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        // The look comes before the blow, so the record of step 200 still describes the whole
        // wall.
        seen[step] = Look(host);
        if (step == breakStep)
            if (Objects::GlassWall* wall = WallAt(host, 480))
                wall->_Hurtable_Hurt(Zividuz::Engine::HurtType::MACHINE_GUN, nullptr, 40, Vector2(), Vector2(470, 280),
                                     nullptr);
    };
    const TestSupport::PlayResult result = run.Play(end);
    const Seen& start = seen[look];
    // Five closed doors and two open ones. The count is asserted first because at() throws on a
    // missing key.
    ASSERT_EQ(start.openness.size(), 7u) << result.log;
    for (const float closed : {160.0f, 224.0f, 288.0f, 752.0f, 816.0f})
        EXPECT_EQ(start.openness.at(closed), 0.0f) << closed;
    for (const float open : {352.0f, 416.0f})
        EXPECT_EQ(start.openness.at(open), 1.0f) << open << ": read open, swung open in its first steps";
    EXPECT_EQ(start.wallBodies.at(480.0f), 6) << "16 x 64: one column of six";
    EXPECT_EQ(start.wallBodies.at(688.0f), 6);
    ASSERT_EQ(start.ladders.size(), 1u);
    EXPECT_EQ(start.ladders[0], Vector2(928, 320));

    const Seen& after = seen[end];
    EXPECT_TRUE(after.demolished.at(160.0f)) << result.log;
    EXPECT_FALSE(after.demolished.at(288.0f)) << "wood holds at dash level 1";
    EXPECT_GE(after.wings, 1);
    // The box spans 144 to 176, around the door at 160. It holds 1536 pixels, so at least 77 must
    // differ.
    const auto before = Pixels(result, look, start.screen, 144, 272, 32, 48);
    const auto broken = Pixels(result, end, after.screen, 144, 272, 32, 48);
    ASSERT_EQ(before.size(), 32u * 48u) << "the doorway is in view";
    EXPECT_GT(Changed(before, broken), before.size() / 20);

    EXPECT_TRUE(after.wallDestroyed);
    // Compared with step 200 rather than step 60, so that earlier changes to the picture do not
    // count. Of 768 pixels more than 96 must differ.
    const auto wallBefore = Pixels(result, breakStep, seen[breakStep].screen, 480, 264, 16, 48);
    const auto wallAfter = Pixels(result, end, after.screen, 480, 264, 16, 48);
    ASSERT_EQ(wallBefore.size(), 16u * 48u);
    EXPECT_GT(Changed(wallBefore, wallAfter), wallBefore.size() / 8) << "the pane is gone";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayDoors, AQuickSaveBringsBackAHalfOpenDoorAndAShatteredWall)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "doors"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    // These come to steps 60, 75, 135 and 155: the door gets 15 steps to swing part of the way
    // before the save.
    const uint64_t openStep = 60, saveStep = openStep + 15, loadStep = saveStep + 60, after = loadStep + 20;
    // The second wait is 135 - 75 - 2 = 58 steps, the 2 being the time F5 is held, so F9 goes down
    // at step 135.
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    run.capture = {openStep, saveStep};
    for (uint64_t step = loadStep; step <= after; ++step)
        run.capture.push_back(step);
    std::map<uint64_t, Seen> seen;
    // Stays at -1 if the door is not found, which fails the first range check below.
    float savedOpenness = -1;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        if (step == openStep) {
            if (Objects::PlainDoor* door = DoorAt(host, 288))
                door->Open(nullptr, 0);
            if (Objects::GlassWall* wall = WallAt(host, 480))
                wall->_Hurtable_Hurt(Zividuz::Engine::HurtType::EXPLOSION, nullptr, 40, Vector2(), Vector2(470, 280),
                                     nullptr);
        }
        if (step == saveStep)
            if (Objects::PlainDoor* door = DoorAt(host, 288)) {
                savedOpenness = door->Openness();
                // Held there: the save runs at the end of this step.
                door->wingOffset->target = door->Openness();
                door->interactionCooldown->Set();
            }
        // Here the look comes after the changes, so the record of the save step includes them.
        seen[step] = Look(host);
    };
    const TestSupport::PlayResult result = run.Play(after);
    // Between 0.2 and 0.8 the wing is further from either end than the 0.1 tolerance used below,
    // so a door restored fully open or shut could not pass.
    ASSERT_GT(savedOpenness, 0.2f) << result.log;
    ASSERT_LT(savedOpenness, 0.8f);
    const Seen& back = seen[after];
    ASSERT_FALSE(back.openness.empty()) << result.log;
    EXPECT_NE(back.firstDoor, seen[saveStep].firstDoor) << "the level came from the save";
    EXPECT_TRUE(back.wallDestroyed);
    // A shattered wall is expected to keep its six bodies, so this count does not tell broken from
    // whole; isDestroyed does.
    EXPECT_EQ(back.wallBodies.at(480.0f), 6);
    // The first step of the loaded level: the wing where it was saved, not at either end.
    for (uint64_t step = loadStep; step <= after; ++step)
        if (seen.count(step) && seen[step].firstDoor && seen[step].firstDoor != seen[saveStep].firstDoor) {
            EXPECT_NEAR(seen[step].openness.at(288.0f), savedOpenness, 0.1f) << step;
            // Only the first step with a new door address is compared, as the wing may move on
            // afterwards.
            break;
        }
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
