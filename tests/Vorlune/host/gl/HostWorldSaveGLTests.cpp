// The game world's save records through the real host: a running level saved whole and
// restored into a new world, a record used once, a kept level left and entered again, and the
// debug quick save and load through the real save manager.
#include "GameWorldHost.h"

#include "CLIParser.h"
#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "engine/ui/UIManager.h"
#include "physics/PhysicsSystem.h"
#include "postprocessing/HealthFeedback.h"
#include "scene/EternalFogEffect.h"
#include "gameplay/ParticleSystemSet.h"
#include "engine/errors/EngineException.h"
#include "gameplay/GameWorldData.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Nodes.h"
#include "sound/music/MusicState.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/WorldModes.h"
#include "saves/SaveHeader.h"
#include "saves/SaveManager.h"
#include "saves/SaveSerializer.h"
#include "saves/SavedGame.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/lighting/Lighting.h"

#include "InputEvents.h"
#include "TestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::GameWorldData;
using Zividuz::Gameplay::LevelWorldData;

namespace {

// Drives a real host through the demo level, saves the running world, and checks that the world
// started from that save holds the same state. A test brings a level to a known state, records
// what it expects as plain values, asks for a save or a level change, then steps frames until the
// host's mode switch count moves. World pointers go stale at that switch, so expectations are
// copied out beforehand and the new world is fetched afterwards. The helpers here wait for
// switches and for save jobs on the worker pool, Snapshot and JsonLeaves do the comparing, and the
// log shows whether the level file was read.
class HostWorldSaveGL : public GameWorldHost {
protected:
    void Load() { GameWorldHost::Load(true); }
    // The demo level, with its player creature gone, so that only the level's own state is compared.
    GameWorld* StartDemoWithoutCreature()
    {
        // Returns null when the demo doesn't start, so callers assert on the result before using
        // it.
        GameWorld* world = StartDemo();
        if (world == nullptr)
            return nullptr;
        // The loop rereads Count and kills whichever creature is at index 0, with no frame in
        // between, so it relies on KillMonster taking the creature out of the list at once.
        auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(world->Players());
        if (players)
            while (players->Manager().Count() > 0)
                players->Manager().KillMonster(*players->Manager()[0]);
        for (int i = 0; i < 3; ++i)
            Frame();
        return world;
    }
    // The new system may take the old one's address: the host's switch count tells them apart.
    GameWorld* StepUntilReplaced(int most = 400)
    {
        // The count is read on entry, so a switch that happened before this call goes unseen and
        // the wait runs to its limit. Ask for the switch first, then call this before stepping
        // further frames. After `most` frames without a switch the result is null.
        const uint64_t switches = host->ModeSwitches();
        for (int i = 0; i < most && host->ModeSwitches() == switches; ++i) {
            Frame();
            // A save job runs on the worker pool.
            if (host->SaveGames() && !host->SaveGames()->CanLoadGame())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return host->ModeSwitches() == switches ? nullptr : Current();
    }
    // Steps while a save job runs on the worker pool (not at all while saving is off).
    void SettleSaves()
    {
        Zividuz::Saves::SaveManager* manager = host->SaveGames();
        // Gives up silently after 500 frames, so a test has to check the file or the log itself to
        // know that the save landed. The IsSavingEnabled test ends the wait in record mode, where
        // there is no job to wait for.
        for (int i = 0; i < 500 && manager && !manager->CanSaveGame() && manager->IsSavingEnabled(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void QuickSave()
    {
        // The press steps two frames before the wait begins, so the world moves on a little
        // between a test's last reading and the save.
        Press(SDLK_F5, SDL_SCANCODE_F5);
        SettleSaves();
    }
    // The quick save's file, wherever the platform keeps the saves; empty when there is none.
    std::filesystem::path QuickSaveFile() const
    {
        // The search goes by file name through the whole test folder, so tests don't depend on the
        // platform's folder layout. The first match is returned, and the path is only as current
        // as the last save.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
            if (entry.path().filename() == "quick_save_0.vln")
                return entry.path();
        return {};
    }
    void Press(SDL_Keycode key, SDL_Scancode code)
    {
        // Key down and key up get a frame each, so the host sees the key held during one step and
        // released in the next. Sent together, the press could pass within a single frame.
        Key(key, code, true);
        Frame();
        Key(key, code, false);
        Frame();
    }
};

} // namespace


namespace {

// What the tests change in a running level and expect back.
struct Snapshot {
    Zividuz::Scene::Level::TileData2D foreground;
    std::vector<float> nodeValues;
    // Holds how many sources a node has, not which ones: a node rewired to another source with the
    // same count compares equal.
    std::vector<size_t> nodeSources;
    Framework::Color sky;
    std::set<uint32_t> secrets;
    bool visited = false;
    std::vector<std::string> bgMusic;
    bool sweeping = false;
    size_t sweepPoints = 0;
    // Positions stand in for pointers here because a restored world allocates its own hive places.
    // Two worlds agree when the same chamber refers to the same entries of the level's list.
    size_t chambers = 0;
    // The level's hive places and each chamber's, by their positions in the level's list.
    std::vector<std::vector<size_t>> hivePlaces;
    size_t allHivePlaces = 0;

    static Snapshot Of(GameWorld& world)
    {
        Snapshot s;
        s.foreground = world.Level()->rawForegroundData;
        // Nodes are matched by index, so a restored circuit has to list them in the order in which
        // they were saved. Both vectors grow together, one entry per node.
        for (size_t i = 0; i < world.Circuit()->Count(); ++i) {
            s.nodeValues.push_back(world.Circuit()->NodeAt(i)->Value());
            s.nodeSources.push_back(world.Circuit()->NodeAt(i)->Sources().size());
        }
        s.sky = world.Lighting()->skyColor;
        s.secrets = world.Overworld()->Secrets();
        s.visited = world.Overworld()->IsAreaVisited("demo", "hall");
        // Without a music state the list stays empty, so a world that lost its named music on the
        // way still fails the comparison.
        if (world.MusicState())
            s.bgMusic = world.MusicState()->BackgroundMusicNames();
        s.sweeping = world.Camera()->sweep.IsSweeping();
        s.sweepPoints = world.Camera()->sweep.Points().size();
        s.chambers = world.Level()->chambers.size();
        const auto& all = world.Level()->allHivePlaces;
        s.allHivePlaces = all.size();
        for (const auto& chamber : world.Level()->chambers) {
            std::vector<size_t> positions;
            // A place missing from the level's list gets the list's size as its position: with
            // five places, the listed ones are 0 to 4 and a stray one gives 5. It therefore shows
            // up against a snapshot in which the place was listed.
            for (Zividuz::Scene::LevelHivePlace* place : chamber->hiveCheckpoints)
                positions.push_back(static_cast<size_t>(std::find(all.begin(), all.end(), place) - all.begin()));
            s.hivePlaces.push_back(positions);
        }
        return s;
    }
    void Expect(GameWorld& world) const
    {
        // The world is read the same way as at the save, and non-fatal checks follow, so one run
        // reports all the parts that differ. The sweep is compared by its state and number of
        // points, not by how far it has got.
        const Snapshot now = Of(world);
        EXPECT_EQ(now.foreground, foreground);
        EXPECT_EQ(now.nodeValues, nodeValues);
        EXPECT_EQ(now.nodeSources, nodeSources);
        EXPECT_EQ(now.sky, sky);
        EXPECT_EQ(now.secrets, secrets);
        EXPECT_EQ(now.visited, visited);
        EXPECT_EQ(now.bgMusic, bgMusic);
        EXPECT_EQ(now.sweeping, sweeping);
        EXPECT_EQ(now.sweepPoints, sweepPoints);
        EXPECT_EQ(now.chambers, chambers);
        EXPECT_EQ(now.allHivePlaces, allHivePlaces);
        EXPECT_EQ(now.hivePlaces, hivePlaces) << "each hive place in its chamber and the level's list";
    }
};

// A run of four wall tiles of the level's first chamber, removed.
void RemoveTiles(Zividuz::Scene::Level& level, int32_t shift)
{
    Zividuz::Scene::Chamber& chamber = *level.chambers.front();
    // The last value of the run is the index of its first tile in the level's row-by-row array, so
    // it needs the whole level's width, not the chamber's. With an offset of (32, 48), a width of
    // 100 and a shift of 6, x is 2 + 14 + 6 = 22, y is 3 and the index is 322.
    const int32_t w = level.Foreground()->TotalArea().Width;
    const Framework::Point o = chamber.tileAdjustedOffset;
    const int32_t x = (o.X >> 4) + 14 + shift, y = o.Y >> 4;
    level.RemoveForegroundTiles(0, 0, {{x, y, 4, x + y * w}});
}

// Changes of every part a save keeps: tiles, circuit values and connections, the lighting, the
// overworld, the music names and a camera sweep under way.
void ChangeEverything(GameWorld& world, EngineSystem& host)
{
    RemoveTiles(*world.Level(), 0);
    // The first node is changed after it is made, from 0.25 to 0.75, so a restore that brought
    // back its starting value would be noticed. Both numbers are exact as floats, which lets the
    // snapshots compare with plain equality.
    auto* a = world.Circuit()->State(0.25f);
    auto* b = world.Circuit()->State(0.0f);
    a->ConnectTo(b);
    a->SetState(0.75f);
    world.Lighting()->skyColor = Framework::Color(11, 22, 33, 255);
    world.Overworld()->UnlockSecret(7);
    world.Overworld()->VisitArea("demo", "hall");
    if (world.MusicState())
        // The demo's two events, swapped: not what its rooms name.
        world.MusicState()->SetMusicNames({"music/action/general_action_01"}, {"music/levels/demo"});
    // Two targets are queued so that the sweep has points to save and is still under way when the
    // snapshot is taken. The script object is local; the camera's own sweep is what the tests look
    // at.
    Zividuz::Engine::CameraSweep script(host, 0);
    script.SweepTo(Framework::Vector2(200, 150), 2.0f).SweepTo(Framework::Vector2(40, 60), 2.0f);
    world.Camera()->sweep.Sweep(*world.Camera(), script);
}

} // namespace

TEST_F(HostWorldSaveGL, ARunningLevelSavedWholeComesBackInANewWorldFromBinaryAndText)
{
    Load();
    GameWorld* world = StartDemoWithoutCreature();
    ASSERT_NE(world, nullptr);
    ChangeEverything(*world, *host);
    ASSERT_TRUE(world->Camera()->sweep.IsSweeping());
    ASSERT_FALSE(world->Level()->allHivePlaces.empty()) << "the demo has hive places";
    // Counted after the demo has started, since that start reads the level file itself. The count
    // is compared once, after both restores.
    const size_t loadsBefore = CountOf(Log(), "Loading level:");

    Zividuz::Saves::SaveSerializer serializer;
    // The second round saves the world that the first one restored, so the text save also has to
    // carry everything that came through the binary one.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // Taken before the saved game starts, because the switch replaces the world that `world`
        // points to.
        const Snapshot expected = Snapshot::Of(*world);
        const Zividuz::Saves::SaveEncoding encoding{&serializer.Json(), binary, false, {}};
        const Zividuz::Saves::SavedGame game(Zividuz::Saves::SaveDate{}, encoding, world->BuildSaveData());
        // Decoding gives the general save root. The cast turns up null if the record's type was
        // lost on the way, and the assertion below stops the test there.
        auto decoded = std::dynamic_pointer_cast<const GameWorldData>(std::shared_ptr<const Zividuz::Saves::SaveRoot>(game.Decode(encoding)));
        ASSERT_NE(decoded, nullptr);

        host->StartSavedGame(decoded);
        // The record is already decoded in memory and no worker job stands in the way, so two
        // frames have to be enough for the switch.
        GameWorld* restored = StepUntilReplaced(2);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(decoded->IsLoaded());
        expected.Expect(*restored);
        EXPECT_FALSE(restored->IsTitleDisplayed());
        EXPECT_FALSE(restored->IsLoadingFromSave());
        // The circuit's link back to its game has to name the new world; one still naming the
        // saved world would point at an object that has been replaced.
        EXPECT_EQ(restored->Circuit()->Game(), restored);
        EXPECT_NE(restored->Level()->Players(), nullptr) << "an empty player manager, as a file's level has";
        EXPECT_EQ(restored->Level()->Name(), "demo");
        // The next round must build its save from the running world, as the earlier pointer is
        // stale by now.
        world = restored;
    }
    EXPECT_EQ(CountOf(Log(), "Loading level:"), loadsBefore) << "the level file is never read";
}

TEST_F(HostWorldSaveGL, ASavedGameRecordStartsOneWorldOnly)
{
    Load();
    GameWorld* world = StartDemoWithoutCreature();
    ASSERT_NE(world, nullptr);
    // The test keeps its own share of the record, so the record outlives the world started from it
    // and can be offered a second time.
    std::shared_ptr<const GameWorldData> record(world->BuildGameData());
    host->StartSavedGame(record);
    GameWorld* restored = StepUntilReplaced(2);
    ASSERT_NE(restored, nullptr);
    try {
        // Called directly, past the host, so the exception reaches the test. FAIL leaves the test
        // if nothing is thrown, and an exception of another type isn't caught here and fails the
        // test as well.
        record->LoadTo(*restored);
        FAIL() << "loaded twice";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Can't use the same GameData instance twice.");
    }
    EXPECT_EQ(host->CurrentSystem(), restored) << "the running world is untouched";
    // Through the host the second start fails the mode and falls back.
    host->StartSavedGame(record);
    Frame();
    // No game world is left after the failed start, not even the one that was running, so
    // `restored` must not be used from here on.
    EXPECT_EQ(Current(), nullptr);
    EXPECT_NE(Log().find("Game mode failed to start: Can't use the same GameData instance twice."), std::string::npos);
}

TEST_F(HostWorldSaveGL, QuickLoadBringsTheLivingCreaturesBackWhereTheyWereAndThePlayerPlaysOn)
{
    // The F5 and F9 presses count on this switch, which is set before the host loads.
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    // A cocoon in the east room, made before physics first runs.
    auto* cocoons = dynamic_cast<Zividuz::Gameplay::Objects::CocoonManager*>(world->Level()->Cocoons());
    ASSERT_NE(cocoons, nullptr);
    cocoons->Create(world->Level()->FindMarker("spawn"));
    for (int i = 0; i < 70; ++i)
        Frame();
    // Checked after a run of frames, so a world that isn't ready stops the test here and not later
    // as a puzzling missing save.
    ASSERT_TRUE(world->CanReload());
    ASSERT_GT(world->Level()->AliveCount(), 0);
    // Each creature's node count and place (read between steps, as the drawing does).
    struct Creatures {
        std::vector<std::pair<int, Framework::Vector2>> bodies;
        // The player is kept as an index because its pointer means nothing in the loaded world. It
        // stays -1 when there is no player among the creatures, or no creature manager at all.
        int playerIndex = -1;
        static Creatures Of(GameWorld& w)
        {
            Creatures c;
            auto* players = dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(w.Players());
            if (players == nullptr)
                return c;
            Zividuz::Gameplay::Objects::PlayerManager& manager = players->Manager();
            for (int i = 0; i < manager.Count(); ++i) {
                c.bodies.emplace_back(manager[i]->NodeCount(), manager[i]->Position(1));
                if (manager[i] == manager.Player())
                    c.playerIndex = i;
            }
            return c;
        }
    };
    // Copied out as plain values, since the load replaces the world along with its creatures and
    // cocoons. The assertions that follow make sure the later comparison isn't one of two empty
    // lists.
    const Creatures atSave = Creatures::Of(*world);
    const int32_t cocoonsAtSave = cocoons->Count();
    ASSERT_EQ(cocoonsAtSave, 3) << "the demo's two and the one made here";
    ASSERT_GE(atSave.bodies.size(), 2u) << "the player and the dark creature";
    ASSERT_GE(atSave.playerIndex, 0);
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);

    QuickSave();
    ASSERT_TRUE(manager->SaveExists(Zividuz::Saves::SaveStateType::QUICK_SAVE, 0)) << Log();

    // The creatures come from the save, not from the level file (a world without them would
    // start with an empty player manager).
    const size_t loadsBefore = CountOf(Log(), "Loading level:");
    // The key is held down through the wait instead of using Press. Press steps two frames of its
    // own, and a switch within those would come before StepUntilReplaced reads its starting count
    // and so be missed.
    Key(SDLK_F9, SDL_SCANCODE_F9, true);
    GameWorld* loaded = StepUntilReplaced();
    Key(SDLK_F9, SDL_SCANCODE_F9, false);
    ASSERT_NE(loaded, nullptr) << Log();
    const Creatures back = Creatures::Of(*loaded);
    auto* cocoonsBack = dynamic_cast<Zividuz::Gameplay::Objects::CocoonManager*>(loaded->Level()->Cocoons());
    ASSERT_NE(cocoonsBack, nullptr);
    EXPECT_EQ(cocoonsBack->Count(), cocoonsAtSave) << "the cocoons come back";
    // The cocoons must refer to the loaded world's player manager, not to the one they were saved
    // with.
    EXPECT_EQ(cocoonsBack->Players(), &dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(loaded->Players())->Manager());
    EXPECT_EQ(CountOf(Log(), "Loading level:"), loadsBefore);
    EXPECT_EQ(back.playerIndex, atSave.playerIndex);
    // Fatal on a mismatch, because the loop below indexes both lists with the same number.
    ASSERT_EQ(back.bodies.size(), atSave.bodies.size());
    for (size_t i = 0; i < back.bodies.size(); ++i) {
        EXPECT_EQ(back.bodies[i].first, atSave.bodies[i].first) << "creature " << i;
        // The save is taken within the two frames of the key press after `atSave`.
        EXPECT_LT(Framework::Vector2::Distance(back.bodies[i].second, atSave.bodies[i].second), 12.0f) << "creature " << i;
    }
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();

    // The restored player lives on: no game over, and its creature steps and draws.
    for (int i = 0; i < 240; ++i)
        Frame();
    // Has to hold before `loaded` is used again: had the mode switched during these frames, the
    // pointer would be stale.
    ASSERT_EQ(Current(), loaded);
    EXPECT_GT(loaded->Level()->AliveCount(), 0);
    EXPECT_FALSE(loaded->IsGameOver());
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

TEST_F(HostWorldSaveGL, AKeptLevelLeftAndEnteredAgainGetsItsKeptStateAndTheRestFromItsFile)
{
    Load();
    host->LoadLevel("demo", nullptr);
    Frame();
    GameWorld* world = Current();
    ASSERT_NE(world, nullptr);
    // This reference lasts until the switch further down, so the counts needed afterwards are
    // copied into locals first.
    Zividuz::Scene::Level& level = *world->Level();
    const size_t chambers = level.chambers.size();
    ASSERT_GT(chambers, 1u);
    std::vector<size_t> decals, hives;
    for (const auto& chamber : level.chambers) {
        decals.push_back(chamber->decals.size());
        hives.push_back(chamber->hiveCheckpoints.size());
    }
    const size_t allHives = level.allHivePlaces.size();
    ASSERT_GT(allHives, 0u);
    // Kept: the chambers' own state, a circuit value, the level's checkpoint count.
    level.chambers[1]->wind = 3.5f;
    level.chambers[1]->isAreaDisplayed = true;
    level.activatedCheckpoints = 2;
    auto* kept = world->Circuit()->State(0.0f);
    kept->SetState(0.625f);
    // Counted after the node was added, which makes the new node the last one. The check after the
    // return finds it at `nodes - 1`.
    const size_t nodes = world->Circuit()->Count();
    // Left through its exit to itself, kept in the overworld.
    level.isSavedInOverworld = true;
    level.NextLevel = "demo";
    level.IsCompleted = true;
    std::shared_ptr<Zividuz::Gameplay::OverworldState> overworld;
    // A plain pointer is enough, since the next world carries on with the same overworld object.
    // The check after the switch compares against it.
    Zividuz::Gameplay::OverworldState* progress = world->Overworld();

    GameWorld* back = StepUntilReplaced();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Overworld(), progress);
    EXPECT_FALSE(progress->HasSavedLevel("demo")) << "taken when entered";
    Zividuz::Scene::Level& again = *back->Level();
    ASSERT_EQ(again.chambers.size(), chambers) << "chambers come from the record, not again from the file";
    EXPECT_EQ(again.chambers[1]->wind, 3.5f);
    EXPECT_TRUE(again.chambers[1]->isAreaDisplayed);
    EXPECT_EQ(again.activatedCheckpoints, 2);
    // The two sources must not overlap: scenery or hive places taken from both the record and the
    // file would give double the counts noted before leaving.
    for (size_t i = 0; i < chambers; ++i) {
        EXPECT_EQ(again.chambers[i]->decals.size(), decals[i]) << "scenery from the file, once";
        EXPECT_EQ(again.chambers[i]->hiveCheckpoints.size(), hives[i]) << "hive places from the record, once";
    }
    EXPECT_EQ(again.allHivePlaces.size(), allHives);
    // Fatal on a mismatch, because the next line indexes with the old count.
    ASSERT_EQ(back->Circuit()->Count(), nodes);
    EXPECT_EQ(back->Circuit()->NodeAt(nodes - 1)->Value(), 0.625f);
    EXPECT_FALSE(back->IsTitleDisplayed());
    EXPECT_NE(again.Players(), nullptr);

    // Leaving again stores a new kept state.
    again.isSavedInOverworld = true;
    again.NextLevel = "demo";
    again.IsCompleted = true;
    // Set after the exit flags but before the next frame, so it still gets into the record. The
    // value differs from the first 3.5, which tells the new record from the old one.
    again.chambers[1]->wind = 1.25f;
    GameWorld* third = StepUntilReplaced();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Level()->chambers[1]->wind, 1.25f);
}

TEST_F(HostWorldSaveGL, QuickSaveThenChangesThenQuickLoadBringsTheWorldBackWithoutItsFile)
{
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load();
    GameWorld* world = StartDemoWithoutCreature();
    ASSERT_NE(world, nullptr);
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    for (int i = 0; i < 70; ++i)
        Frame();
    ASSERT_TRUE(world->CanReload());
    // Done after the long run, so that the sweep has no time to finish before the save. The
    // snapshot below is also a few frames older than the save, so it can hold only values that
    // those frames leave alone.
    ChangeEverything(*world, *host);
    const Snapshot atSave = Snapshot::Of(*world);

    QuickSave();
    ASSERT_TRUE(manager->SaveExists(Zividuz::Saves::SaveStateType::QUICK_SAVE, 0)) << Log();
    // A quick save doesn't count as a checkpoint.
    EXPECT_EQ(manager->LastCheckpoint(), nullptr);
    ASSERT_EQ(Current(), world);

    // Changes after the save: more tiles, a new value, a new node, the sweep skipped ahead.
    RemoveTiles(*world->Level(), 6);
    world->Circuit()->NodeAt(0)->SetState(0.5f);
    // One more node makes the circuit longer than at the save, so a load that kept the running
    // circuit would fail on its length alone.
    world->Circuit()->State(1.0f);
    world->Lighting()->skyColor = Framework::Color(1, 1, 1, 255);
    world->Overworld()->UnlockSecret(8);
    const size_t loadsBefore = CountOf(Log(), "Loading level:");

    Key(SDLK_F9, SDL_SCANCODE_F9, true);
    GameWorld* loaded = StepUntilReplaced();
    Key(SDLK_F9, SDL_SCANCODE_F9, false);
    ASSERT_NE(loaded, nullptr) << Log();
    atSave.Expect(*loaded);
    EXPECT_EQ(CountOf(Log(), "Loading level:"), loadsBefore);
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

// The engine script's switches, through the engine as a script reaches it: F5 then writes a
// compressed text save, which F9 brings back; in record mode the mouse keeps its real position
// and F5 writes nothing.
TEST_F(HostWorldSaveGL, TheEngineScriptSwitchesShapeTheQuickSaveAndRecordModeStopsIt)
{
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load();
    GameWorld* world = StartDemoWithoutCreature();
    ASSERT_NE(world, nullptr);
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    Zividuz::Engine::IEngineScriptHost& script = *host;
    // Both switches are set before the save, as they decide how the file is written.
    script.SetSaveFileBinary(false);
    script.SetSaveFileCompression(true);
    for (int i = 0; i < 70; ++i)
        Frame();
    QuickSave();
    const std::filesystem::path file = QuickSaveFile();
    ASSERT_FALSE(file.empty()) << Log();
    // Opened as binary so that no line end translation changes the bytes that are checked.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The checks below index into the text, so a file that is too short has to end the test here.
    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 3), "VLN");
    EXPECT_EQ(static_cast<int>(bytes[3]), 2) << "compressed text";

    Key(SDLK_F9, SDL_SCANCODE_F9, true);
    GameWorld* loaded = StepUntilReplaced();
    Key(SDLK_F9, SDL_SCANCODE_F9, false);
    ASSERT_NE(loaded, nullptr) << Log();
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();

    ASSERT_NE(host->Input(), nullptr);
    // Set to another mode first, so that the real position found afterwards can only come from
    // SetRecordMode.
    host->Input()->SetCaptureMode(Zividuz::Engine::MouseCaptureMode::CAPTURED);
    script.SetRecordMode();
    EXPECT_EQ(host->Input()->CaptureMode(), Zividuz::Engine::MouseCaptureMode::REAL_POSITION);
    EXPECT_FALSE(manager->IsSavingEnabled());
    // The earlier save is deleted, so a file found after the next key press would have to be a new
    // one.
    std::filesystem::remove(file);
    QuickSave();
    EXPECT_TRUE(QuickSaveFile().empty()) << "record mode writes no save";
    EXPECT_EQ(Current(), loaded) << "the game plays on";
}

namespace {

// The leaves of a JSON text as path = value, in order: two saves compared leaf by leaf.
class JsonLeaves {
public:
    // Gives one entry per number, string or word. For {"a":[1,{"b":"x"}]} the entries are /"a"[0]
    // = 1 and /"a"[1]/"b" = "x", with the quotes kept in keys and strings. An empty object or
    // array leaves no entry, so a comparison of leaves doesn't see it come or go.
    static std::vector<std::pair<std::string, std::string>> Of(const std::string& text)
    {
        JsonLeaves walk(text);
        walk.Value("");
        // A member isn't moved out of a local object by itself, so without std::move the whole
        // list would be copied.
        return std::move(walk.leaves);
    }

private:
    explicit JsonLeaves(const std::string& text) : text(text) {}
    void Space()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    // Expects to stand on the opening quote and ends just past the closing one. A backslash is
    // skipped together with the character after it, so the quote inside "a\"b" doesn't end the
    // string. Escapes are kept as written.
    std::string String()
    {
        const size_t start = at++;
        while (at < text.size() && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        ++at;
        return text.substr(start, at - start);
    }
    // Reads one value and ends just past it, calling itself for the members of objects and arrays.
    // It needs well-formed text: the loops look for the closing bracket and don't test for the end
    // of the text.
    void Value(const std::string& path)
    {
        Space();
        if (at >= text.size())
            return;
        if (text[at] == '{') {
            ++at;
            for (;;) {
                Space();
                if (text[at] == '}') {
                    ++at;
                    return;
                }
                const std::string key = String();
                Space();
                ++at; // :
                Value(path + "/" + key);
                Space();
                if (text[at] == ',')
                    ++at;
            }
        }
        if (text[at] == '[') {
            ++at;
            for (int i = 0;; ++i) {
                Space();
                if (text[at] == ']') {
                    ++at;
                    return;
                }
                Value(path + "[" + std::to_string(i) + "]");
                Space();
                if (text[at] == ',')
                    ++at;
            }
        }
        if (text[at] == '"') {
            leaves.emplace_back(path, String());
            return;
        }
        // Numbers, true, false and null are kept as spelled, so 1 and 1.0 count as different
        // leaves.
        const size_t start = at;
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
               !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        leaves.emplace_back(path, text.substr(start, at - start));
    }

    // Refers to the caller's text without copying it. The walker lives only inside Of, so the text
    // outlasts it.
    const std::string& text;
    size_t at = 0;
    std::vector<std::pair<std::string, std::string>> leaves;
};

} // namespace

// A game saved right after it was loaded is the game that was saved: the two files agree
// leaf by leaf.
TEST_F(HostWorldSaveGL, ASaveRightAfterALoadEqualsTheLoadedSaveLeafByLeaf)
{
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    Zividuz::Engine::IEngineScriptHost& script = *host;
    // Both off, so that the bytes after the header are plain JSON that the walker can read.
    script.SetSaveFileBinary(false);
    script.SetSaveFileCompression(false);
    for (int i = 0; i < 120; ++i)
        Frame();
    // Opens the file anew at each call. A missing file, or one with nothing after its header,
    // gives an empty string, which the callers assert against.
    const auto payload = [&] {
        std::ifstream in(QuickSaveFile(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text payload after the file's header.
        return bytes.size() > Zividuz::Saves::SaveHeader::size ? bytes.substr(Zividuz::Saves::SaveHeader::size)
                                                              : std::string();
    };
    // The save is asked for directly, without a key press and its extra frames, so physics is
    // synchronized first, before the bodies are read.
    world->Physics()->SynchronizeWithMainThread();
    manager->DebugQuickSave(world);
    SettleSaves();
    // Held in memory because the second quick save goes to the same file name.
    const std::string saved = payload();
    ASSERT_FALSE(saved.empty()) << Log();

    manager->DebugQuickLoad();
    GameWorld* loaded = StepUntilReplaced();
    ASSERT_NE(loaded, nullptr) << Log();
    loaded->Physics()->SynchronizeWithMainThread();
    manager->DebugQuickSave(loaded);
    SettleSaves();
    const std::string again = payload();
    ASSERT_FALSE(again.empty()) << Log();

    // A node's connections are a set: the first step after the load (which the host may run
    // before this save) can list them in another order for the same body.
    const auto unordered = [](std::vector<std::pair<std::string, std::string>> leaves) {
        for (auto& [path, value] : leaves) {
            const size_t at = path.find("/\"connections\"[");
            if (at != std::string::npos)
                path.replace(at, path.find(']', at) - at + 1, "/\"connections\"[*]");
        }
        std::sort(leaves.begin(), leaves.end());
        return leaves;
    };
    const auto a = unordered(JsonLeaves::Of(saved)), b = unordered(JsonLeaves::Of(again));
    // Fatal on a mismatch, because the loop walks both lists by one index.
    ASSERT_EQ(a.size(), b.size());
    std::ostringstream differences;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ++count;
            // Output stops at 40 lines, while the count goes on and gives the full number of
            // differences.
            if (count <= 40)
                differences << a[i].first << ": " << a[i].second << " -> " << b[i].first << ": " << b[i].second << "\n";
        }
    EXPECT_EQ(count, 0) << "of " << a.size() << " leaves:\n" << differences.str();
    ASSERT_EQ(saved.substr(0, 2), "{\"");
}

// A save that can't be written (its temporary file's name taken by a folder) is named in the
// log while the level plays on; once the folder is gone the next save lands.
TEST_F(HostWorldSaveGL, ASaveThatCantBeWrittenLeavesTheLevelRunningAndTheNextSaveLands)
{
    host->Settings()->File()->debugHotkeysEnabled.SetValue(true);
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    for (int i = 0; i < 70; ++i)
        Frame();
    // This first save succeeds and shows where the file lies, from which the temporary file's name
    // is made.
    QuickSave();
    const std::filesystem::path file = QuickSaveFile();
    ASSERT_FALSE(file.empty()) << Log();
    // A file can't be opened for writing under a name that a folder holds, so this makes the write
    // fail without touching permissions.
    const std::filesystem::path blocker = file.string() + "_tmp";
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    const size_t savedBefore = CountOf(Log(), "Game saved in");

    const uint64_t switches = host->ModeSwitches();
    QuickSave();
    // Taken right after the failed save and compared after 120 more frames: a changed hash shows
    // that the level was still being stepped. The value is checked for presence too, so that an
    // absent hash can't pass for a different one.
    const std::optional<uint64_t> hashAfterFailure = world->StateHash();
    for (int i = 0; i < 120; ++i)
        Frame();
    ASSERT_EQ(Current(), world) << Log();
    ASSERT_TRUE(hashAfterFailure.has_value());
    EXPECT_NE(world->StateHash(), hashAfterFailure) << "the level plays on";
    EXPECT_NE(Log().find("The game couldn't be saved"), std::string::npos) << Log();
    EXPECT_NE(Log().find(blocker.filename().string()), std::string::npos) << "the log names the file: " << Log();
    EXPECT_EQ(CountOf(Log(), "Game saved in"), savedBefore);

    // This removes an empty folder, so it also relies on the failed save having left nothing
    // inside.
    std::filesystem::remove(blocker);
    QuickSave();
    EXPECT_EQ(CountOf(Log(), "Game saved in"), savedBefore + 1) << Log();
    // The count was taken before the failed save, so it covers both the failure and the successful
    // save after it.
    EXPECT_EQ(host->ModeSwitches(), switches) << "the same level throughout";
}

TEST_F(HostWorldSaveGL, AKeptLevelThatCantBeDecodedIsLoggedAndTheLevelLoadsFresh)
{
    Load();
    auto overworld = std::make_shared<Zividuz::Gameplay::OverworldState>();
    overworld->Initialize(nullptr);
    // These bytes can't be decoded as a level record, so entering the level has to take the
    // failure path.
    overworld->StoreLevel("demo", {}, {0x01, 0x02, 0x03});
    host->LoadLevel("demo", overworld);
    Frame();
    GameWorld* world = Current();
    ASSERT_NE(world, nullptr) << Log();
    EXPECT_FALSE(overworld->HasSavedLevel("demo")) << "a broken record is used up too";
    EXPECT_GT(world->Level()->chambers.size(), 1u) << "the chambers come from the file";
    EXPECT_NE(world->Level()->GlobalSystems(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("ERROR: "), std::string::npos);
    // Exactly one load in the whole log: the level file is read as the fallback and not a second
    // time.
    EXPECT_EQ(CountOf(log, "Loading level:"), 1u);
}
