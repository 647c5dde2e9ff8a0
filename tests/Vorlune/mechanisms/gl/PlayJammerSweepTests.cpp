// The jammer and the charge of the kill grid's room played through the real game: the jammer
// smashed in code sweeps the camera to the first channel-0 receiver and bypasses it 2 s in
// (controls off meanwhile), the channel-1 receiver is left alone, and the charge triggered in
// code blows a hole through the wall beside it, its last partly covered column included, that
// the frame shows.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSweepFlag.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/HurtType.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/C4.h"
#include "gameplay/objects/mechanisms/Jammer.h"
#include "gameplay/objects/mechanisms/JammerReceiver.h"
#include "engine/configuration/ConfigurationFile.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

// The first receiver is due about step 122, well before the charge at 200, so the two events don't
// mix. The frame at 262 is taken 62 steps after the charge is set, a little over a second at 60
// steps a second.
constexpr uint64_t smashStep = 2, chargeStep = 200, rollStep = 262, endStep = 300;

// Gives null for a missing system or level, an unknown name or an object of another type, so every
// use has to test the result.
template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

// Null until a level is running; the collision probe below relies on that check.
Zividuz::Scene::Layer* Foreground(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    return game && game->Level() ? game->Level()->Foreground() : nullptr;
}

// The low-resolution pixels of a world rectangle in a captured frame.
std::vector<Framework::Color> Pixels(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin, int x0,
                                     int y0, int w, int h)
{
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Pixels outside the frame are skipped rather than padded. The result is then shorter
            // than w x h, which is how the caller learns that the rectangle was not wholly in
            // view.
            const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

// Compares only up to the shorter list, so callers assert equal sizes first; otherwise missing
// pixels would pass as unchanged.
std::size_t Changed(const std::vector<Framework::Color>& a, const std::vector<Framework::Color>& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] == b[i] ? 0 : 1;
    return n;
}

} // namespace

TEST(PlayJammerC4, TheSmashedJammerSweepsToItsReceiversAndTheChargeBlowsAHoleInTheWall)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "jammer_c4"};
    run.worldModes = true;
    run.capture = {smashStep, 120, chargeStep - 10, rollStep};
    std::map<uint64_t, Vector2> screens;
    // Holds the first step at which each receiver was seen bypassed; a name that is absent was
    // never bypassed.
    std::map<std::string, uint64_t> bypassedAt;
    std::map<uint64_t, bool> controlsOff;
    bool found = false, wallBefore = false, lastColumnBefore = false;
    std::vector<bool> holeAfter;
    bool aboveAfter = false, besideAfter = false;
    // Probes the centre of a 16-pixel tile: column 41, row 10 gives (664, 168). Without a
    // foreground layer it answers false, the same as an open tile, so the hole is checked together
    // with a tile that must still be solid in the same step.
    const auto solid = [](EngineSystem& host, int column, int row) {
        Zividuz::Scene::Layer* layer = Foreground(host);
        return layer && layer->IsInsideCollision(Vector2(column * 16.0f + 8.0f, row * 16.0f + 8.0f));
    };
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        if (!game || !game->Camera())
            return;
        Zividuz::Engine::Camera& camera = *game->Camera();
        screens[step] = camera.DisplayPositionFloat();
        controlsOff[step] = camera.sweep.IsFlagSetAndSweeping(Zividuz::Engine::CameraSweepFlag::DEFAULT);
        // The count test keeps the first step; without it each later step would overwrite the time
        // of the bypass.
        for (const char* name : {"receiver_a", "receiver_b", "receiver_c", "receiver_other"})
            if (auto* receiver = Named<Objects::JammerReceiver>(host, name);
                receiver && receiver->IsBypassed() && !bypassedAt.count(name))
                bypassedAt[name] = step;
        auto* jammer = Named<Objects::Jammer>(host, "jammer");
        auto* charge = Named<Objects::C4>(host, "charge");
        // The camera and the receivers are sampled above this check, so their records don't depend
        // on the jammer and the charge being found.
        if (!jammer || !charge)
            return;
        // The wall is probed long before the blast, which proves that the tiles found open later
        // were solid to begin with.
        if (step == smashStep) {
            found = true;
            wallBefore = solid(host, 41, 10);
            lastColumnBefore = solid(host, 42, 12);
        }
        if (step == chargeStep)
            charge->State()->SetState(1);
        if (step == rollStep) {
            // Six rows of three columns give 18 entries, row by row. Entry i is column 40 + i % 3
            // and row 8 + i / 3: entry 7 is column 41, row 10. The failure message further down
            // turns the index back in the same way, so both must change together.
            for (int row = 8; row <= 13; ++row)
                for (int column = 40; column <= 42; ++column)
                    holeAfter.push_back(!solid(host, column, row));
            aboveAfter = solid(host, 41, 7);
            // True means damage or a stray wall: tile (43, 10) must be open and tile (42, 14)
            // solid. That is why the expectation on it is false.
            besideAfter = solid(host, 43, 10) || !solid(host, 42, 14);
        }
    };
    // The strike lands where the game's own hurts do: between the steps, on the main thread.
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        if (!game)
            return;
        if (step == smashStep)
            if (auto* jammer = Named<Objects::Jammer>(host, "jammer"))
                jammer->_Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 10, Vector2(), Vector2(224, 214),
                                       nullptr);
    };
    const TestSupport::PlayResult result = run.Play(endStep);
    ASSERT_TRUE(found) << result.log;

    // Asserted before the value is read, since operator[] on a missing name would insert a 0 and
    // report a bypass at step 0.
    ASSERT_TRUE(bypassedAt.count("receiver_a")) << result.log;
    // Two seconds are 120 steps, so the bypass is due at 2 + 120 = 122, give or take 3.
    EXPECT_NEAR(static_cast<double>(bypassedAt["receiver_a"]), static_cast<double>(smashStep + 120), 3.0)
        << "the first stop: 1 s there, 1 s resting";
    // Five seconds after the smash is step 302, past the run's end at 300. A longer run would let
    // the second receiver be bypassed and break this line.
    EXPECT_FALSE(bypassedAt.count("receiver_b")) << "the second comes at 5 s";
    EXPECT_FALSE(bypassedAt.count("receiver_c"));
    EXPECT_FALSE(bypassedAt.count("receiver_other")) << "channel 1 is not the jammer's";
    EXPECT_TRUE(controlsOff[smashStep + 30]);
    EXPECT_TRUE(controlsOff[endStep - 1]);
    // The camera went from the player (at the room's left end) to receiver_a at x 600.
    EXPECT_LT(screens[smashStep].X, 50.0f);
    // Step 120 is just before the bypass expected at 122, while the camera rests at the receiver.
    EXPECT_GT(screens[120].X, 200.0f);
    // The picture moved with the camera: most of the frame at the receiver differs from the start.
    const TestSupport::Image& first = result.Frame(smashStep).lowRes;
    const TestSupport::Image& moved = result.Frame(120).lowRes;
    ASSERT_EQ(first.width, moved.width);
    std::size_t differ = 0, all = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x, ++all)
            differ += first.At(x, y) == moved.At(x, y) ? 0 : 1;
    // A quarter is enough to show the move, as two views of one room may share plain areas.
    EXPECT_GT(differ, all / 4) << "the frames follow the camera";

    EXPECT_TRUE(wallBefore);
    EXPECT_TRUE(lastColumnBefore);
    // A size of 18 also proves that the probing step was reached; an empty list would let the loop
    // below pass unchecked.
    ASSERT_EQ(holeAfter.size(), 18u);
    for (std::size_t i = 0; i < holeAfter.size(); ++i)
        EXPECT_TRUE(holeAfter[i]) << "column " << 40 + i % 3 << ", row " << 8 + i / 3;
    EXPECT_TRUE(aboveAfter) << "the wall above the polygon stays";
    EXPECT_FALSE(besideAfter) << "the floor and the room beyond are untouched";
    // The rectangle covers the probed tiles exactly: 640 = 40 x 16 and 48 pixels are three
    // columns, 128 = 8 x 16 and 96 pixels are six rows. The frame of step 190 shows the wall ten
    // steps before the charge is set.
    const auto wall = Pixels(result, chargeStep - 10, screens[chargeStep - 10], 640, 128, 48, 96);
    const auto gap = Pixels(result, rollStep, screens[rollStep], 640, 128, 48, 96);
    ASSERT_EQ(wall.size(), 48u * 96u) << "the wall is in view";
    ASSERT_EQ(gap.size(), wall.size());
    // Of 48 x 96 = 4608 pixels more than 1152 must differ.
    EXPECT_GT(Changed(wall, gap), wall.size() / 4) << "the frame shows the gap";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayJammerC4, AQuickSaveAfterTheBlastBringsBackASpentChargeAndReceiversTheJammerStillFinds)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "jammer_c4"};
    run.worldModes = true;
    // The script's F5 and F9 save and load through the debug hotkeys, so these are switched on for
    // this run.
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    // The blast has 25 steps to finish before the save, and the load has 40 before the look. The
    // look has to stay after the load, or it would examine the first level.
    const uint64_t blastStep = 5, saveStep = 30, loadStep = 90, lookStep = 130;
    // The second wait takes off the two steps F5 is held: 30 + 2 + 58 puts F9 at step 90.
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    // Kept as plain addresses and only compared, never followed, because the load replaces the
    // level that held the saved charge.
    const void* savedCharge = nullptr;
    const void* lookedCharge = nullptr;
    bool spent = false, holeBack = false;
    std::size_t beams = 0, beamsBefore = 0;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        auto* charge = Named<Objects::C4>(host, "charge");
        auto* jammer = Named<Objects::Jammer>(host, "jammer");
        if (step == blastStep && charge)
            charge->State()->SetState(1);
        // Sampled as F5 goes down, so the count of beams describes the level that is saved.
        if (step == saveStep && charge && jammer) {
            savedCharge = charge;
            beamsBefore = jammer->BeamTargets().size();
        }
        if (step != lookStep)
            return;
        Zividuz::Engine::GameSystem* game = host.CurrentSystem();
        Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
        if (!level)
            return;
        // A restored level keeps no table of names: the objects are found through their systems.
        if (Zividuz::Scene::GlobalObjectSystems* globals = level->GlobalSystems())
            for (const auto& system : globals->AllSystems())
                if (auto* jammers = dynamic_cast<Objects::JammerSystem*>(system.get()); jammers && !jammers->entities.empty())
                    beams = jammers->entities[0]->BeamTargets().size();
        // Jammers are searched among the level's global systems but charges in a chamber, the one
        // containing (320, 100). Moving the charge to another chamber in the level means changing
        // this point.
        for (Zividuz::Scene::Chamber* chamber : {level->GetChamber(Vector2(320, 100))})
            if (chamber)
                for (const auto& system : chamber->AllSystems())
                    if (auto* charges = dynamic_cast<Objects::C4System*>(system.get()); charges && !charges->entities.empty()) {
                        lookedCharge = charges->entities[0];
                        spent = charges->entities[0]->HasExploded();
                    }
        // The same tile, column 41 and row 10, that the test above proves solid before the blast.
        Zividuz::Scene::Layer* layer = level->Foreground();
        holeBack = layer && !layer->IsInsideCollision(Vector2(41 * 16 + 8, 10 * 16 + 8));
    };
    run.capture = {lookStep};
    const TestSupport::PlayResult result = run.Play(lookStep);
    // Both pointers must be set first: a null on one side would make the comparison below pass
    // without proving a load.
    ASSERT_NE(savedCharge, nullptr) << result.log;
    ASSERT_NE(lookedCharge, nullptr) << result.log;
    EXPECT_NE(lookedCharge, savedCharge) << "the level came from the save";
    EXPECT_TRUE(spent) << "the restored charge is spent";
    EXPECT_TRUE(holeBack);
    // Receivers a, b and c are on the jammer's channel and the fourth is not, hence three. The
    // count before the save shows that three is also the normal state, not a product of loading.
    EXPECT_EQ(beamsBefore, 3u);
    EXPECT_EQ(beams, 3u) << "the restored receivers are in the level's lists again";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
