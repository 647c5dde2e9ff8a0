// The large door played through the real game in its own level: a ceiling door set on opens,
// and a quick save in mid-motion loads back the door at rest in its saved state.
#include "PlayRun.h"

#include "animation/AnimationSystem.h"
#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/Door.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::Door;
using Framework::Vector2;

// Late enough for the level to be running and the shut door to be captured first; the other steps
// are counted from it.
constexpr uint64_t switchStep = 60;
// At 60 steps a second, 360 steps are six seconds: the five of the opening and one to spare, which
// makes this step 420.
constexpr uint64_t openStep = switchStep + 360;

// By its place: a level restored from a save has no table of named objects.
Door* CeilingDoor(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    // The point (256, 200) picks the chamber that holds the door, so moving the door to another
    // chamber means changing it.
    Zividuz::Scene::Chamber* chamber = level ? level->GetChamber(Vector2(256, 200)) : nullptr;
    if (!chamber)
        return nullptr;
    // The mode tells the ceiling door from the level's other doors, and the first match is taken.
    // A second ceiling door in this chamber would make the choice depend on the order of the
    // entities.
    for (const auto& system : chamber->AllSystems())
        if (auto* doors = dynamic_cast<Zividuz::Gameplay::Objects::DoorSystem*>(system.get()))
            for (Door* door : doors->entities)
                if (door->mode == Zividuz::Gameplay::Objects::DoorMode::CLOSE_TO_CEILING)
                    return door;
    return nullptr;
}

// How far the first body has moved from its place at rest, which is the door's position plus that
// body's own offset. A shut door gives (0, 0), and as Y grows downward a door raised by 64 pixels
// gives (0, -64).
Vector2 BodiesOffset(const Door& door)
{
    const auto& bodies = *door.get_Bodies();
    return bodies[0].center->Position() - door.doorPosition - bodies.Offsets()[0];
}

// With found false the other fields are only defaults, so the tests assert found before they read
// the rest.
struct Seen {
    bool found = false;
    float operating = -1;
    bool opened = false, closed = false, animating = false;
    Vector2 bodies;
    Vector2 screen;
    const void* door = nullptr;
    bool named = false;
};

Seen Look(EngineSystem& host)
{
    Seen s;
    Door* door = CeilingDoor(host);
    if (!door)
        return s;
    s.found = true;
    s.operating = door->get_OperatingState()->Value();
    // Compares addresses, not contents: the current state counts as opened only if it is the
    // door's own Opened object.
    s.opened = &door->LockAnimation().CurrentState() == &door->Opened();
    s.closed = &door->LockAnimation().CurrentState() == &door->Closed();
    s.animating = door->IsAnimating();
    s.bodies = BodiesOffset(*door);
    s.screen = host.CurrentSystem()->Camera()->DisplayPositionFloat();
    s.door = door;
    // Kept apart from found because the door is looked up by place; this tells whether its name
    // works as well.
    s.named = host.CurrentSystem()->Level()->FindObject("ceiling_door") == door;
    return s;
}

// The low-resolution pixels of the ceiling door's doorway (world x 164..188, y 160..224).
std::vector<Framework::Color> Doorway(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin)
{
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = 160; y < 224; ++y)
        for (int x = 164; x < 188; ++x) {
            // Pixels off the frame are dropped, so only a doorway wholly in view gives the full 24
            // x 64 = 1536 entries.
            const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

} // namespace

TEST(PlayLargeDoor, TheCeilingDoorSetOnOpensInFiveSecondsAndItsDoorwayShowsIt)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "large_door"};
    run.worldModes = true;
    run.capture = {switchStep, openStep};
    std::map<uint64_t, Seen> seen;
    // Looks before it sets the state, so the entry for the switching step shows the door still
    // shut, and its offset can be compared with exact zero.
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        seen[step] = Look(host);
        if (step == switchStep)
            if (Door* door = CeilingDoor(host))
                door->StateNode()->SetState(1);
    };
    // Played on to 600 steps: the level runs without an error line.
    const TestSupport::PlayResult result = run.Play(600);
    ASSERT_TRUE(seen[switchStep].found) << result.log;
    EXPECT_TRUE(seen[switchStep].named) << "scripts reach it by its name";
    EXPECT_TRUE(seen[switchStep].closed);
    EXPECT_EQ(seen[switchStep].bodies, Vector2());
    const Seen& open = seen[openStep];
    ASSERT_TRUE(open.found);
    // Zero again at this step, once the movement is over.
    EXPECT_EQ(open.operating, 0.0f);
    EXPECT_TRUE(open.opened);
    EXPECT_EQ(open.bodies, Vector2(0, -64)) << "64 pixels up";

    // Each frame is read with the camera origin of its own step, so both lists cover the same
    // world pixels in the same order and can be compared by index.
    const auto shut = Doorway(result, switchStep, seen[switchStep].screen);
    const auto clear = Doorway(result, openStep, open.screen);
    ASSERT_EQ(shut.size(), 24u * 64u) << "the doorway is in view";
    ASSERT_EQ(clear.size(), shut.size());
    size_t changed = 0;
    for (size_t i = 0; i < shut.size(); ++i)
        changed += shut[i] != clear[i];
    // More than 768 of the 1536 pixels must differ; a panel only part of the way up could fall
    // short.
    EXPECT_GT(changed, shut.size() / 2) << "the panel has left the doorway";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayLargeDoor, AQuickSaveInMidMotionLoadsTheDoorBackAtRestInItsSavedState)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "large_door"};
    run.worldModes = true;
    // F5 and F9 in the script need the debug hotkeys, so they are switched on before the run.
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    // Half open 3 s after the switch; loaded a second later.
    const uint64_t saveStep = switchStep + 180, loadStep = saveStep + 60, after = loadStep + 30;
    // With the save at 60 + 180 = 240 and the load at 300, the second wait is 58 steps, because F5
    // is held for two: 240 + 2 + 58 = 300.
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    run.capture = {switchStep, saveStep, after};
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        seen[step] = Look(host);
        if (step == switchStep)
            if (Door* door = CeilingDoor(host))
                door->StateNode()->SetState(1);
    };
    const TestSupport::PlayResult result = run.Play(after);
    ASSERT_TRUE(seen[saveStep].found) << result.log;
    // Step 240 is 180 steps into an opening of about 300, so the panel is still on its way; a save
    // after the motion would not test the restoring of a moving door.
    EXPECT_TRUE(seen[saveStep].animating) << "saved while the panel moves";
    const Seen& back = seen[after];
    ASSERT_TRUE(back.found) << result.log;
    // The address is only compared: a different one means a new door object took the old one's
    // place.
    EXPECT_NE(back.door, seen[saveStep].door) << "the level came from the save";
    // Step 330 is 270 steps after the switch, short of the five seconds (300 steps) a full opening
    // takes. A door already open and still can therefore not come from the first motion simply
    // running on, but from the load putting it at its end.
    EXPECT_TRUE(back.opened);
    EXPECT_FALSE(back.animating);
    EXPECT_EQ(back.bodies, Vector2(0, -64));
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
