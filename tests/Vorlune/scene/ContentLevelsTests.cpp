/*
 * Loads the shipped demo map through the level reader and checks it against fixed expectations,
 * then has the Tiled programs draw the maps and re-save the demo. Summary is the common measure:
 * its callbacks run while the reader walks the layers and flatten tiles and objects into
 * comparable values. The second test works on scratch copies, because the re-saved map has to lie
 * beside the original, and it compares two Summaries read by the same reader.
 */
#include "SceneTestSupport.h"

#include "scene/TileSet.h"
#include "scene/reader/TiledLevel.h"
#include "scene/reader/TiledTileSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace Zividuz::Scene;
using namespace Zividuz::Scene::Reader;
using namespace SceneTesting;
using Framework::Vector2;

namespace {

LevelFiles ContentFiles(const std::filesystem::path& root = TestSupport::SourceDir() / "Content")
{
    LevelFiles files;
    files.contentRoot = root;
    return files;
}

// What the level model keeps of a map: every tile layer's ids and every object.
struct Summary {
    std::vector<std::pair<std::string, std::vector<uint32_t>>> tiles;
    std::vector<std::string> objects;
    Framework::Color background;

    // The callbacks capture this and fill the vectors while the two Read calls below run, so a
    // Summary is complete once constructed. Foreground and background share one callback, so the
    // order in tiles is the order in which the reader hands over the layers.
    explicit Summary(const LevelFiles& files, const std::string& name)
    {
        LayerProcessorConfig c;
        auto keepTiles = [this](Level*, std::vector<TiledTileLayer>& layers) {
            for (const TiledTileLayer& l : layers)
                tiles.emplace_back(l.name, l.data);
        };
        c.foreground = keepTiles;
        c.background = keepTiles;
        auto keepObjects = [this](Level*, TiledObjectLayer* layer, LevelObjectSaveMode) {
            // The reader may pass a null layer, which adds nothing to the summary.
            if (!layer)
                return;
            // Each object becomes one string such as "Objects/spawn/MARKER@680...", so a prefix
            // can find it and whole lists compare with ==.
            for (const TiledObject& o : layer->objects)
                objects.push_back(layer->name + "/" + o.name + "/" + std::string(ObjectTypeOrderTools::Name(o.type->order)) +
                                  "@" + std::to_string(o.position.X) + "," + std::to_string(o.position.Y) + " " +
                                  std::to_string(o.size.X) + "x" + std::to_string(o.size.Y));
        };
        c.chambers = c.parallax = c.lights = c.water = c.verlets = c.fog = c.objects = keepObjects;
        TiledLevel level(files, nullptr, name, c);
        Framework::Rectangle fg, bg;
        level.ReadTileLayers(fg, bg);
        level.ReadObjectLayers(LevelObjectSaveMode::SAVE_ALL);
        background = level.backgroundColor;
    }
};

// Runs a program by absolute path with Qt's headless platform; its exit code (-1 when it
// could not start or ran past the time-out).
int RunTool(const std::string& program, std::vector<std::string> arguments)
{
    // posix_spawn wants arrays of non-const char pointers, hence the cast. By custom the first
    // entry is the program itself.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both variables are set here, and inherited values of the same names are dropped below, so
    // the child sees a single value for each.
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=/tmp"};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=") && !std::string_view(*e).starts_with("XDG_RUNTIME_DIR="))
            env.emplace_back(*e);
    // Pointers are taken only after env has stopped growing: a later emplace_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so anything but 0 means that
    // no child was started.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // With WNOHANG, waitpid returns 0 as long as the child runs, which lets the loop look at the
    // deadline every 10 ms.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or it would stay a zombie until the test
            // program ends.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal has no exit code. It gives -1, which can't be confused with a real
    // code of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ContentLevels, TheDemoAndItsTileSetLoadThroughTheReader)
{
    const LevelFiles files = ContentFiles();
    Summary demo(files, "demo");
    // ASSERT rather than EXPECT, because the next lines index into tiles.
    ASSERT_EQ(demo.tiles.size(), 4u);
    EXPECT_EQ(demo.tiles[0].first, "Foreground");
    EXPECT_EQ(demo.tiles[0].second.size(), 64u * 16u);
    EXPECT_EQ(demo.background, Framework::Color(0x1c, 0x20, 0x30, 255));
    const auto has = [&](const std::string& prefix) {
        return std::any_of(demo.objects.begin(), demo.objects.end(), [&](const std::string& o) { return o.starts_with(prefix); });
    };
    EXPECT_TRUE(has("Chambers/west_room/CHAMBER@"));
    EXPECT_TRUE(has("Chambers/east_room/CHAMBER@"));
    EXPECT_TRUE(has("Chambers/west_ledge/CHAMBER@"));
    EXPECT_TRUE(has("Objects/init_cam_position/MARKER@"));
    EXPECT_TRUE(has("Objects/spawn/MARKER@680")); // two templates down

    // Built with no processors: only tileSet and firstGID are wanted here, and the layers are not
    // read again.
    TiledLevel level(files, nullptr, "demo", {});
    TiledTileSet tiled(files, level.tileSet);
    // The set is cut into 16-pixel tiles below, and a width such as 250 would silently round down
    // to 15 columns.
    ASSERT_EQ(tiled.imageWidth % 16, 0);
    TileSet set("tiles", tiled.imageWidth / 16, tiled.imageHeight / 16, static_cast<int32_t>(level.firstGID), nullptr);
    // Ids in the tile set count from 0, while the map's ids start at firstGID: with a firstGID of
    // 1, tile 255 is looked up as 256.
    for (const auto& [id, tile] : tiled.tiles)
        set.ReadCollisions(static_cast<int32_t>(id + level.firstGID), tile);
    set.BuildGluedCache();
    EXPECT_EQ(set.GetTileData(1)->type, TileType::SOLID);
    EXPECT_EQ(set.GetTileData(1)->occlusion, 255);
    EXPECT_EQ(set.GetTileData(static_cast<int32_t>(255 + level.firstGID))->type, TileType::OCCLUSION);
    EXPECT_TRUE(set.IsGlued(2, 1, 1, 1)); // two solid tiles side by side
}

TEST(ContentLevels, TiledDrawsEveryMapAndItsResavedDemoReadsTheSame)
{
    TestSupport::TempDir scratch;
    const auto content = scratch.Path() / "content";
    const auto fixtures = scratch.Path() / "fixtures";
    // The recursive copies create only their own last folder, so content has to exist first.
    std::filesystem::create_directories(content);
    for (const char* folder : {"Levels", "Templates", "TileSets", "ObjectTypes"})
        std::filesystem::copy(TestSupport::SourceDir() / "Content" / folder, content / folder,
                              std::filesystem::copy_options::recursive);
    std::filesystem::copy(FixtureContent(), fixtures, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(content / "TileSets/tiles.png", fixtures / "TileSets/tiles.png");

    // The iterator doesn't descend into subfolders. demo_resaved.json is written after this loop,
    // so it is not drawn.
    for (const auto& root : {content, fixtures})
        for (const auto& entry : std::filesystem::directory_iterator(root / "Levels")) {
            // designer/: maps the game must refuse, not all of them Tiled's; README.md: no map.
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            const auto png = scratch.Path() / (entry.path().stem().string() + ".png");
            EXPECT_EQ(RunTool("/usr/bin/tmxrasterizer", {entry.path().string(), png.string()}), 0) << entry.path();
            EXPECT_TRUE(std::filesystem::exists(png) && std::filesystem::file_size(png) > 0) << entry.path();
        }

    // Re-saved next to the original, so the relative paths hold.
    const auto resaved = content / "Levels/demo_resaved.json";
    // Everything after this reads the exported file, so a failed export ends the test here.
    ASSERT_EQ(RunTool("/usr/bin/tiled", {"--export-map", "json", (content / "Levels/demo.json").string(), resaved.string()}), 0);
    const std::string text = [&] {
        std::ifstream in(resaved);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(text.find("\"backgroundcolor\""), std::string::npos);
    EXPECT_NE(text.find("spawn_marker.json"), std::string::npos); // the nested template reference kept
    const Summary original(ContentFiles(content), "demo");
    const Summary again(ContentFiles(content), "demo_resaved");
    // Vector equality also covers the order and the names of the layers, not just their ids.
    EXPECT_EQ(again.tiles, original.tiles);
    EXPECT_EQ(again.objects, original.objects);
    EXPECT_EQ(again.background, original.background);
}
