// The game started on a mod folder, as the upload tool's "Play" starts it: the level the mod's
// settings name is read from the mod, and the rest of its files from the game's content.
#include "PlayRun.h"
#include "TestSupport.h"

#include "gameplay/world/GameWorld.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Seen {
    std::string levelFile;
    std::string firstLevel;
    std::string modDirectory;
    bool running = false;
};

TEST(HostModLevelGL, TheModsFirstLevelLoadsFromItsFolderAndPlays)
{
    TestSupport::TempDir dir;
    const fs::path mod = dir.Path() / "My Mod";
    fs::create_directories(mod / "Levels");
    // The demo map under the mod's own name: its tile set and templates are the game's.
    fs::copy_file("Content/Levels/demo.json", mod / "Levels/caves.json");
    std::ofstream(mod / "settings.json") << R"({"title": "Caves", "firstLevel": "caves", "savePrefix": "caves"})";

    Seen seen;
    TestSupport::PlayRun run;
    run.arguments = {"-runmod", mod.string(), "-level", "caves"};
    run.worldModes = true;
    run.capture = {120};
    run.inspect = [&seen](Zividuz::Engine::EngineSystem& host, uint64_t) {
        seen.firstLevel = host.CurrentMod().firstLevel;
        seen.modDirectory = host.CurrentMod().directory;
        auto* world = dynamic_cast<Zividuz::Gameplay::GameWorld*>(host.CurrentSystem());
        if (world && world->Level()) {
            seen.running = true;
            seen.levelFile = world->Level()->FileName();
        }
    };
    const TestSupport::PlayResult played = run.Play(120);

    EXPECT_EQ(played.steps, 120u);
    EXPECT_EQ(seen.firstLevel, "caves");
    EXPECT_EQ(seen.modDirectory, mod.string());
    ASSERT_TRUE(seen.running) << played.log;
    EXPECT_EQ(fs::path(seen.levelFile), (mod / "Levels/caves.json").lexically_normal()) << seen.levelFile;
    EXPECT_EQ(played.log.find("Level doesn't exist"), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("Can't find"), std::string::npos) << played.log;
}

} // namespace
