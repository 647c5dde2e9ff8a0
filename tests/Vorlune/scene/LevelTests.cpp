/*
 * Loads levels from start to finish and checks what comes out: tile layers, walls, lighting,
 * generator settings, log lines, calls to the world and the order of disposal. LoadedDemo loads
 * the demo map on a TestWorld; other tests write small maps into a scratch content folder to reach
 * one rule at a time. Restoring from saved fields is compared with loading from a file by dumping
 * both results to text. The pattern throughout is to initialize the level with a world, load or
 * restore it, and dispose it before the world goes away.
 */
#include "LevelTestSupport.h"

#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Color;
using Framework::Vector2;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The line without its colour switches (U+E0xx, three bytes starting 0xEE).
std::string Plain(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The cast matters where char is signed, as 0xEE would otherwise compare as a negative
        // number. An incomplete sequence at the end of the line is kept as it is.
        if (static_cast<unsigned char>(line[i]) == 0xEE && i + 2 < line.size()) {
            // Skips two bytes here and the third through the loop's own step.
            i += 2;
            continue;
        }
        out.push_back(line[i]);
    }
    return out;
}

// Every number (also "1.5e-05") as "#".
std::string Numbers(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            out.push_back(text[i++]);
            continue;
        }
        // Takes digits and dots together, so "1.5" is one number and not two.
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
            ++i;
        // An e belongs to the number only if a minus or a digit follows; otherwise it is text and
        // stays. In "1.5e-05 ms" the loop above takes "1.5", this step the "e-", and the loop
        // below "05", which leaves "# ms".
        if (i + 1 < text.size() && text[i] == 'e' && (text[i + 1] == '-' || std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            i += 2;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
        out.push_back('#');
    }
    return out;
}

// The start-up block with times and values replaced, so its shape can be compared.
std::vector<std::string> Shape(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string p = Plain(line);
        // Colour switches must be gone before this point, so the prefix test below sees the start
        // of the visible text.
        p = Numbers(p);
        if (p.rfind("Loading level:", 0) == 0)
            out.clear(); // the block starts here
        // A line made up of nothing but colour switches is empty by now and is dropped.
        if (!p.empty())
            out.push_back(p);
    }
    return out;
}

// The object factory, noting what the physics world had when objects were placed.
struct MarkerProcessor {
    bool physicsHadTheLevel = false;
    int calls = 0;
    // The installed function keeps references to this object and to the world, so both must still
    // exist whenever the level places objects.
    void Install(Level& level, TestWorld& world)
    {
        level.layerProcessors.objects = [this, &world](Level* l, Reader::TiledObjectLayer* layer, LevelObjectSaveMode mode) {
            ++calls;
            // Each call overwrites the answer, so the last object layer decides. The second half
            // rules out a match between two null pointers.
            physicsHadTheLevel = world.physics.ActiveLayer() == l->Foreground() && l->Foreground();
            // Passes the layer on to the regular factory, so the objects are still placed as
            // usual.
            Level::CreateObjectLayer(l, layer, mode);
        };
    }
};

// Loads in its constructor and disposes in its destructor. The member order keeps the world and
// the marker in place until the level has been disposed.
struct LoadedDemo {
    TestWorld world;
    Level level;
    MarkerProcessor markers;
    bool loaded = false;
    explicit LoadedDemo(int processors = 4, std::string name = "demo") : world(ContentFiles(), processors)
    {
        level.Initialize(world, false);
        // Has to come before Load, which is when object layers are placed.
        markers.Install(level, world);
        // The result is stored and checked by the test, because a fatal assertion cannot be used
        // inside a constructor.
        loaded = level.Load(name, nullptr);
    }
    ~LoadedDemo() { level.Dispose(); }
};

} // namespace

TEST(Level, TheDemoRoomsNameTheirMusic)
{
    LoadedDemo demo;
    ASSERT_TRUE(demo.loaded);
    // The level is 64 tiles of 16 pixels wide, or 1024 pixels, so the two points lie near its left
    // and right ends.
    for (Vector2 inside : {Vector2(16, 16), Vector2(1000, 16)}) {
        Chamber* room = demo.level.GetChamber(inside);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->backgroundMusic, std::vector<std::string>{"music/levels/demo"});
        EXPECT_EQ(room->actionMusic, std::vector<std::string>{"music/action/general_action_01"});
    }
}

TEST(Level, TheDemoLoadsIntoTwoTileLayersWithWallsHandedToPhysics)
{
    // Declared before the demo because the loading happens in the demo's constructor, and its
    // lines would be missed otherwise.
    LineRecorder log;
    LoadedDemo demo;
    ASSERT_TRUE(demo.loaded);
    Level& level = demo.level;

    // With numbers replaced, this fixes the steps and their order but not how long they took.
    EXPECT_THAT(Shape(log.lines),
                ElementsAre("Loading level: demo", " |- Initializing humans and monsters...", " |  # ms",
                            " |- Parsing level file...", " |  # ms", " |- Cleaning up tile layers...", " |  # ms",
                            " |- Reading level properties...", " |  # ms", " |- Filling up tile layers...",
                            " |- Tile gen. threads: # s", " |- Tile gen. threads: # s", " |  # ms",
                            " |- Placing objects...", " |  # ms", " |- Finalizing...",
                            " '- Done. Total elapsed time: # ms"));

    EXPECT_EQ(level.Name(), "demo");
    EXPECT_THAT(level.FileName(), HasSubstr("Content/Levels/demo.json"));
    EXPECT_EQ(level.Width(), 64);
    EXPECT_EQ(level.Height(), 16);
    // These are the figures TestWorld hands out, so the level takes over what the world knows of
    // it.
    EXPECT_EQ(level.OverworldInfo(), (OverworldLevelInfo{1, 2, 3, 4, 5, 6}));
    ASSERT_NE(level.Foreground(), nullptr);
    ASSERT_NE(level.Background(), nullptr);
    EXPECT_TRUE(level.Foreground()->IsForeground());
    EXPECT_FALSE(level.Background()->IsForeground());
    // The foreground hides the background and is itself hidden by nothing.
    EXPECT_EQ(level.Background()->OcclusionLayer(), level.Foreground());
    EXPECT_EQ(level.Foreground()->OcclusionLayer(), nullptr);
    // Only the foreground takes part in collisions, so the background has no buckets.
    EXPECT_EQ(level.Background()->GetBucketByIndex(0), nullptr);

    // The tile set: a 256 × 256 picture is 16 × 16 tiles.
    ASSERT_NE(level.GetTileSet(), nullptr);
    EXPECT_EQ(level.GetTileSet()->cols, 16);
    EXPECT_EQ(level.GetTileSet()->rows, 16);
    EXPECT_NE(level.GetTileSet()->gluedCache, nullptr);

    // The physics world has the level, with the foreground as its layer, before objects are placed.
    EXPECT_EQ(demo.world.physics.ActiveLayer(), static_cast<Zividuz::Physics::ICollisionLayer*>(level.Foreground()));
    EXPECT_TRUE(demo.markers.physicsHadTheLevel);
    EXPECT_EQ(demo.markers.calls, 3); // "Objects", "Objects+", "Objects++"

    // Walls and corners sit in the buckets the physics world finds by position.
    int walls = 0, corners = 0;
    Layer& fg = *level.Foreground();
    for (int32_t i = 0; i < fg.BucketsW() * fg.BucketsH(); ++i) {
        walls += static_cast<int>(fg.GetBucketByIndex(i)->staticWalls.size());
        corners += static_cast<int>(fg.GetBucketByIndex(i)->edges.size());
    }
    // Lower bounds only, so small edits to the demo map do not break the test.
    EXPECT_GT(walls, 20);
    EXPECT_GT(corners, 4);
    for (int32_t i = 0; i < fg.BucketsW() * fg.BucketsH(); ++i)
        for (const auto& wall : fg.GetBucketByIndex(i)->staticWalls) {
            // The middle is tested because the ends of a wall may lie exactly on a border.
            const Vector2 mid = (wall.Start() + wall.End()) * 0.5f;
            // A wall lies in or on the border of the bucket that holds its tile.
            const auto* b = fg.GetBucketByIndex(i);
            // A bucket is 32 pixels wide, which is two tiles. Bucket column 1 thus covers 32 to
            // 64, and the extra 0.01 allows for rounding.
            EXPECT_GE(mid.X, b->x * 32.0f - 0.01f);
            EXPECT_LE(mid.X, b->x * 32.0f + 32.01f);
        }

    EXPECT_EQ(level.initCamPosition, Vector2(120, 200));
    // The reader is needed only while loading and has been let go by the time Load returns.
    EXPECT_FALSE(level.HasReader());
    // "AmbientColor" #ff303848 and, without "SkyColor", the map's background colour.
    EXPECT_EQ(demo.world.ambient, Color(0x30, 0x38, 0x48, 0xFF));
    EXPECT_EQ(demo.world.sky, Color(0x1c, 0x20, 0x30, 0xFF));
    EXPECT_EQ(level.GeneralForegroundGeneratorConfig(), GeneratorConfig::CreateDefault());
    ASSERT_NE(level.GeneralForegroundGenerator(), nullptr);
    EXPECT_EQ(&level.GeneralForegroundGenerator()->TargetLayer(), level.Foreground());

    const auto& calls = demo.world.calls;
    // Gives the position of the first such note, or the length of the list if there is none.
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("Create cocoons"), at("ReadLevelSkills"));
    // Needed beside the line above: a missing "ReadLevelSkills" would yield the list's length, and
    // the order check alone would still pass.
    EXPECT_LT(at("ReadLevelSkills"), static_cast<long>(calls.size()));
    ASSERT_NE(level.GetPathfinder(), nullptr);
    EXPECT_EQ(&level.GetPathfinder()->GetLayer(), level.Foreground());
}

TEST(Level, TheDemoStandsOnItsWallsInThePhysicsBuckets)
{
    LoadedDemo demo;
    ASSERT_TRUE(demo.loaded);
    Zividuz::Physics::ICollisionLayer* layer = demo.world.physics.ActiveLayer();
    ASSERT_NE(layer, nullptr);
    // Below the marker the floor of the west room holds walls facing up.
    bool floorFound = false;
    // Steps down one bucket at a time from the marker's height, through y = 200 and 232, and stops
    // at the level's lower edge of 256. Y grows downwards, so a wall facing up has a negative
    // normal.
    for (int y = 200; y < 256 && !floorFound; y += 32)
        if (auto* bucket = layer->GetBucketFromPosition(Vector2(120, static_cast<float>(y))))
            for (const auto& wall : bucket->staticWalls)
                floorFound |= wall.Normal().Y < -0.9f;
    EXPECT_TRUE(floorFound);
    // A position that is not a number must give no bucket, rather than an index made from it.
    EXPECT_EQ(layer->GetBucketFromPosition(Vector2(std::nanf(""), 0)), nullptr);
}

TEST(Level, ANameWithoutAFileLogsOneErrorAndCreatesNoLayer)
{
    // The second name leads to a tile set file that does exist, but outside the folder for levels;
    // it has to be refused just like a missing one.
    for (const std::string name : {"no_such_level", "../TileSets/tiles", "../../CMakeLists"}) {
        LineRecorder log;
        TestWorld world;
        Level level;
        level.Initialize(world, false);
        EXPECT_FALSE(level.Load(name, nullptr)) << name;
        std::vector<std::string> errors;
        for (const std::string& line : log.lines)
            if (Plain(line).rfind("ERROR: ", 0) == 0)
                errors.push_back(Plain(line));
        EXPECT_THAT(errors, ElementsAre("ERROR: Level doesn't exist: " + name));
        EXPECT_EQ(level.Foreground(), nullptr);
        EXPECT_EQ(level.Background(), nullptr);
        EXPECT_EQ(world.physics.ActiveLayer(), nullptr);
        // The managers are there even though loading failed, so the level still has to be
        // disposed.
        EXPECT_NE(level.Players(), nullptr);
        EXPECT_NE(level.Humans(), nullptr);
        EXPECT_NE(level.Cocoons(), nullptr);
        level.Dispose();
    }
}

TEST(Level, AProgressRecordLeavesTheManagersToTheRecord)
{
    // An empty record is enough, because TestWorld only notes that it was asked to load it.
    struct Record : ILevelProgress {} record;
    TestWorld world;
    Level level;
    // The flag tells the level that a record will follow, so it creates neither global systems nor
    // managers of its own.
    level.Initialize(world, true);
    EXPECT_EQ(level.GlobalSystems(), nullptr);
    ASSERT_TRUE(level.Load("demo", &record));
    EXPECT_EQ(level.Players(), nullptr);
    EXPECT_EQ(level.Humans(), nullptr);
    EXPECT_EQ(level.Cocoons(), nullptr);
    EXPECT_THAT(world.calls, ::testing::Contains("LoadTo 2"));
    // Skills go to the player manager, and here that one is left to the record.
    EXPECT_THAT(world.calls, ::testing::Not(::testing::Contains(HasSubstr("ReadLevelSkills"))));
    level.Dispose();

    // The same map without a record takes the opposite path: managers exist and LoadTo is not
    // called.
    TestWorld fresh;
    Level full;
    full.Initialize(fresh, false);
    ASSERT_TRUE(full.Load("demo", nullptr));
    EXPECT_NE(full.Players(), nullptr);
    EXPECT_NE(full.Humans(), nullptr);
    EXPECT_NE(full.Cocoons(), nullptr);
    EXPECT_THAT(fresh.calls, ::testing::Not(::testing::Contains(HasSubstr("LoadTo"))));
    full.Dispose();
}

TEST(Level, InitializeForLoadRebuildsWhatLoadBuilt)
{
    LoadedDemo demo;
    ASSERT_TRUE(demo.loaded);
    Level& loaded = demo.level;

    // A world of its own keeps the physics layer and the call notes of the restored level apart
    // from those of the loaded one.
    TestWorld world;
    Level restored;
    // The fields a saved record puts back.
    restored.name = loaded.name;
    restored.tileSetPath = loaded.tileSetPath;
    restored.firstGID = loaded.firstGID;
    restored.rawForegroundData = loaded.rawForegroundData;
    restored.rawBackgroundData = loaded.rawBackgroundData;
    restored.foregroundSize = loaded.foregroundSize;
    restored.backgroundSize = loaded.backgroundSize;
    restored.generalForegroundGeneratorConfig = loaded.generalForegroundGeneratorConfig;
    restored.generalBackgroundGeneratorConfig = loaded.generalBackgroundGeneratorConfig;
    // Works from the fields above instead of a map file, so they must be filled in first.
    restored.InitializeForLoad(world);

    ASSERT_NE(restored.Foreground(), nullptr);
    EXPECT_EQ(restored.Background()->OcclusionLayer(), restored.Foreground());
    // Compared as text, tile by tile, so a failure shows which tile differs and in what.
    EXPECT_EQ(Tiles(*restored.Foreground()), Tiles(*loaded.Foreground()));
    EXPECT_EQ(Tiles(*restored.Background()), Tiles(*loaded.Background()));
    EXPECT_EQ(Collision(*restored.Foreground()), Collision(*loaded.Foreground()));
    EXPECT_EQ(world.physics.ActiveLayer(), static_cast<Zividuz::Physics::ICollisionLayer*>(restored.Foreground()));
    ASSERT_NE(restored.GetPathfinder(), nullptr);
    EXPECT_EQ(&restored.GetPathfinder()->GetLayer(), restored.Foreground());
    // The counts are not among the restored fields; the level asks the world for them again by
    // name.
    EXPECT_THAT(world.calls, ::testing::Contains("GetLevelInfo demo"));
    restored.Dispose();
}

TEST(Level, OneWorkerAndSixteenBuildTheSameLayers)
{
    // Work is split among the workers, so any dependence on their number or timing would show as a
    // difference between the two levels.
    LoadedDemo one(1), sixteen(16);
    ASSERT_TRUE(one.loaded && sixteen.loaded);
    EXPECT_EQ(one.world.pool.PoolSize(), 1);
    EXPECT_EQ(sixteen.world.pool.PoolSize(), 16);
    EXPECT_EQ(Tiles(*one.level.Foreground()), Tiles(*sixteen.level.Foreground()));
    EXPECT_EQ(Tiles(*one.level.Background()), Tiles(*sixteen.level.Background()));
    EXPECT_EQ(Collision(*one.level.Foreground()), Collision(*sixteen.level.Foreground()));
    // One generator slot per worker.
    EXPECT_EQ(one.level.Foreground()->GeneratorData().size(), 1u);
    ASSERT_EQ(sixteen.level.Background()->GeneratorData().size(), 16u);
    for (const auto& slot : sixteen.level.Background()->GeneratorData()) {
        EXPECT_EQ(slot.state.size(), 16u);
        EXPECT_EQ(slot.randoms.size(), 64u);
    }
    for (const auto& result : sixteen.level.Foreground()->GeneratorResults())
        EXPECT_EQ(result.textureData.size(), 65536u);
}

TEST(Level, DisposalFollowsItsOrderAndReloadsReachTheContainers)
{
    LoadedDemo demo;
    ASSERT_TRUE(demo.loaded);
    auto& calls = demo.world.calls;
    // Drops the notes from loading, so the next check sees the reloads alone.
    calls.clear();
    demo.level.ReloadLocale();
    demo.level.ReloadControls();
    // The exact list also shows that humans and cocoons are not told about either reload.
    EXPECT_THAT(calls, ElementsAre("players.ReloadLocale", "players.ReloadControls"));
    calls.clear();
    // Fetched before disposal, so the same two layers can be asked about their state afterwards.
    Layer* fg = demo.level.Foreground();
    Layer* bg = demo.level.Background();
    // The demo's destructor disposes the level once more, so a second call has to be harmless.
    demo.level.Dispose();
    EXPECT_THAT(calls, ElementsAre("cocoons.Dispose", "players.Dispose", "humans.Dispose"));
    EXPECT_TRUE(demo.level.GlobalSystems()->IsDisposed());
    EXPECT_TRUE(fg->IsDisposed());
    EXPECT_TRUE(bg->IsDisposed());
}

TEST(Level, PropertiesAndGeneratorSettings)
{
    SceneTesting::ScratchContent content;
    // The map's own background colour serves as the sky colour when no "SkyColor" is given.
    const std::string top =
        R"("tilewidth":16,"tileheight":16,"backgroundcolor":"#102030","tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])";
    const auto props = [](const std::string& list) { return R"(,"properties":[)" + list + "]"; };
    // Builds a layer of 2 × 2 empty tiles; the second argument appends properties to it.
    const auto layer = [](const std::string& name, const std::string& extra) {
        return R"({"name":")" + name + R"(","type":"tilelayer","width":2,"height":2,"data":[0,0,0,0])" + extra + "}";
    };
    const std::string genProps =
        props(R"({"name":"Texture","type":"string","value":"Bricks"},{"name":"Seed","type":"int","value":7},)"
              R"({"name":"NoiseScaleY","type":"float","value":0.5},{"name":"StirTextures","type":"bool","value":false},)"
              R"({"name":"GenHue","type":"float","value":0.25})");
    // Settings are put on both details layers but not on the background, to show that they do not
    // spread from a details layer to its main layer.
    const std::string tiles = layer("Foreground", genProps) + "," + layer("Foreground_Details", genProps) + "," +
                              layer("Background", "") + "," + layer("Background_Details", genProps);
    // Gives both names for the ambient colour different values, so the result tells which one
    // wins.
    content.Level("both", SceneTesting::MapText(tiles, "", top + props(R"({"name":"AmbientLight","type":"color","value":"#ff010203"},)"
                                                                   R"({"name":"AmbientColor","type":"color","value":"#ff040506"},)"
                                                                   R"({"name":"SkyColor","type":"color","value":"#ff070809"})")));
    content.Level("empty", SceneTesting::MapText(tiles, "", top + props(R"({"name":"AmbientColor","type":"color","value":""})")));
    content.Level("light", SceneTesting::MapText(tiles, "", top + props(R"({"name":"AmbientLight","type":"color","value":"#ff010203"})")));

    const auto load = [&](const std::string& name, TestWorld& world, Level& level) {
        level.Initialize(world, false);
        // Inside a lambda a fatal assertion leaves only the lambda; the rest of the test still
        // runs.
        ASSERT_TRUE(level.Load(name, nullptr));
    };
    {
        TestWorld world(content.Files());
        Level level;
        load("both", world, level);
        // "AmbientColor" wins over "AmbientLight", which would have given 1, 2, 3. The file writes
        // alpha first, while Color takes it last.
        EXPECT_EQ(world.ambient, Color(4, 5, 6, 255));
        EXPECT_EQ(world.sky, Color(7, 8, 9, 255));
        // Starts from the defaults and changes just the five settings given. "NoiseScaleY" must
        // therefore leave X and Z of the noise scale alone.
        GeneratorConfig expected;
        expected.texture = "Bricks";
        expected.seed = 7;
        expected.noiseScale.Y = 0.5f;
        expected.stirTextures = false;
        expected.hue = 0.25f;
        EXPECT_EQ(level.GeneralForegroundGeneratorConfig(), expected);
        // The details layers carry no settings, so the background keeps the defaults.
        EXPECT_EQ(level.GeneralBackgroundGeneratorConfig(), GeneratorConfig::CreateDefault());
        EXPECT_EQ(level.GeneralBackgroundGenerator()->Config(), GeneratorConfig::CreateDefault());
        level.Dispose();
    }
    {
        TestWorld world(content.Files());
        Level level;
        load("empty", world, level);
        EXPECT_EQ(world.ambient, Color(0, 0, 0, 255));
        // There is no "SkyColor" in this map, so the sky takes the background colour #102030.
        EXPECT_EQ(world.sky, Color(0x10, 0x20, 0x30, 255));
        level.Dispose();
    }
    {
        TestWorld world(content.Files());
        Level level;
        load("light", world, level);
        // "AmbientLight" is used when "AmbientColor" is absent.
        EXPECT_EQ(world.ambient, Color(1, 2, 3, 255));
        level.Dispose();
    }
    // Pins the default values themselves, because the checks above only compare one default
    // configuration with another.
    const GeneratorConfig d = GeneratorConfig::CreateDefault();
    EXPECT_EQ(d.texture, "Whitebox");
    EXPECT_EQ(d.seed, 0u);
    EXPECT_EQ(d.noiseScale, Framework::Vector3(0.01f, 0.04f, 0.3f));
    EXPECT_EQ(d.noiseBias, Framework::Vector3(1.2f, 0.6f, 0.2f));
    EXPECT_TRUE(d.stirTextures);
}

TEST(Level, FadeBoxAndAssetName)
{
    LevelGeneratorConfig config;
    // The box is the rectangle widened by the fade distance on each side: with 8, the width of 32
    // runs from -8 to 40 and the height of 16 from -8 to 24.
    config.Initialize(Framework::Rectangle(0, 0, 32, 16), std::nullopt, GeneratorConfig{}, 8);
    EXPECT_EQ(config.aabb.minX, -8);
    EXPECT_EQ(config.aabb.minY, -8);
    EXPECT_EQ(config.aabb.maxX, 40);
    EXPECT_EQ(config.aabb.maxY, 24);
    config.fadeDistance = 1;
    // Changing the distance alone does not move the box; this call works it out again, and with 1
    // the left edge lands at -1.
    config.InitializeForLoad(nullptr);
    EXPECT_EQ(config.aabb.minX, -1);
    EXPECT_EQ(Level::GetLevelAssetName("lab"), "Levels/lab.json");
    // Backslashes become forward slashes, so both spellings lead to the same asset name.
    EXPECT_EQ(Level::GetLevelAssetName("sub\\lab"), "Levels/sub/lab.json");
}

TEST(Level, TileSetSizeComesFromThePictureAndMustBeAPowerOfTwo)
{
    SceneTesting::ScratchContent content;
    // At 16 pixels a tile, 100 × 40 pixels hold 6 whole columns and 2 whole rows. Two is a power
    // of two but six is not, so the set must be refused.
    SceneTesting::WriteText(content.dir.Path() / "TileSets/odd.json",
                            R"({"columns":6,"image":"odd.png","imagewidth":100,"imageheight":40,"tilewidth":16,"tileheight":16,"tilecount":12,"type":"tileset","tiles":[]})");
    content.Level("oddset", SceneTesting::MapText(SceneTesting::FourFixedLayers("0,0,0,0", 2, 2), "",
                                                  R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/odd.json"}])"));
    TestWorld world(content.Files());
    Level level;
    level.Initialize(world, false);
    // Caught by hand so that the message can be checked along with the type.
    try {
        level.Load("oddset", nullptr);
        ADD_FAILURE() << "a 6 x 2 tile set loaded";
    } catch (const LevelException& e) {
        EXPECT_STREQ(e.what(), "Tileset's dimensions must be power of 2.");
    }
    // The reader is let go even when Load ends in an exception.
    EXPECT_FALSE(level.HasReader());
    level.Dispose();
}

TEST(Level, TileArraysMustCoverTheLevelAndOddMapsArePadded)
{
    SceneTesting::ScratchContent content;
    using SceneTesting::FixedLayer;
    // The background repeats the foreground's arrays, so a wrong length occurs in both; the
    // messages expected below name the foreground's layer.
    const auto four = [](const std::string& fg, const std::string& fgd, int w = 2, int h = 2) {
        return FixedLayer("Foreground", w, h, fg) + "," + FixedLayer("Foreground_Details", w, h, fgd) + "," +
               FixedLayer("Background", w, h, fg) + "," + FixedLayer("Background_Details", w, h, fgd);
    };
    struct Case {
        std::string name, layers, message;
    };
    // A map of 2 × 2 needs exactly four entries per array; the cases give five or three.
    const std::vector<Case> cases = {
        {"longmain", four("1,1,1,1,1", "0,0,0,0"), "Data index is larger than the last tile index."},
        {"shortdetails", four("1,1,1,1", "0,0,0"), "Foreground_Details"},
        {"longdetails", four("1,1,1,1", "0,0,0,0,0"), "Foreground_Details"},
    };
    for (const Case& c : cases) {
        // The reader refuses short layers itself; a longer one reaches the level.
        content.Level(c.name, SceneTesting::MapText(c.layers));
        TestWorld world(content.Files());
        Level level;
        level.Initialize(world, false);
        try {
            level.Load(c.name, nullptr);
            // Reached only if nothing was thrown, which would otherwise go unnoticed.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
        // A failed load must not leave a half-built layer behind.
        EXPECT_EQ(level.Foreground(), nullptr) << c.name;
        level.Dispose();
    }

    // 3 × 3 tiles: padded to 4 × 4 with empty tiles.
    content.Level("odd3", SceneTesting::MapText(four("1,1,1, 1,1,1, 1,1,1", "0,0,0,0,0,0,0,0,0", 3, 3)));
    TestWorld world(content.Files());
    Level level;
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("odd3", nullptr));
    EXPECT_EQ(level.Foreground()->TotalArea(), Framework::Rectangle(0, 0, 4, 4));
    // Four tiles across make two buckets, as each is two tiles wide.
    EXPECT_EQ(level.Foreground()->BucketsW(), 2);
    EXPECT_EQ(level.foregroundSize, Framework::Rectangle(0, 0, 4, 4));
    // The empty tiles go in at the end of each row, followed by one empty row. Adding them all at
    // the end of the array would shift the second and third rows.
    EXPECT_EQ(level.rawForegroundData[0],
              (std::vector<uint32_t>{1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
    // With four tiles to a row, index 2 is the last original tile of the first row, 3 lies in the
    // added column and 12 starts the added row.
    EXPECT_TRUE(level.Foreground()->GetTileData(2).isOccupied);
    EXPECT_FALSE(level.Foreground()->GetTileData(3).isOccupied);
    EXPECT_FALSE(level.Foreground()->GetTileData(12).isOccupied);
    // The right wall of the block stands at x = 48, in the column that was added beside it.
    bool rightWall = false;
    // Bucket 1 covers x from 32 to 64, so it contains both the third column of tiles and the added
    // fourth one.
    for (const auto& w : level.Foreground()->GetBucketByIndex(1)->staticWalls)
        rightWall |= w.Start().X == 48 && w.End().X == 48;
    EXPECT_TRUE(rightWall);
    level.Dispose();
}

TEST(Level, TheRemovedTileHidesButIsNotIllegalAfterLoadAndAfterARestore)
{
    SceneTesting::ScratchContent content;
    // Replaces the scratch folder's tile set with the game's own, whose occlusion tile this test
    // needs; without the overwrite option an existing file would make the copy fail.
    std::filesystem::copy_file(TestSupport::SourceDir() / "Content/TileSets/tiles.json",
                               content.dir.Path() / "TileSets/tiles.json", std::filesystem::copy_options::overwrite_existing);
    // With the first id 1, the value 1 is tile 0, the full square, and 256 is tile 255, the
    // shapeless occlusion tile.
    const std::string fg = "1,256,0,0";
    content.Level("removed", SceneTesting::MapText(SceneTesting::FixedLayer("Foreground", 2, 2, fg) + "," +
                                                   SceneTesting::FixedLayer("Foreground_Details", 2, 2, "0,0,0,0") + "," +
                                                   SceneTesting::FixedLayer("Background", 2, 2, fg) + "," +
                                                   SceneTesting::FixedLayer("Background_Details", 2, 2, "0,0,0,0")));
    TestWorld world(content.Files());
    Level level;
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("removed", nullptr));
    TestWorld world2(content.Files());
    Level restored;
    restored.name = level.name;
    restored.tileSetPath = level.tileSetPath;
    restored.firstGID = level.firstGID;
    restored.rawForegroundData = level.rawForegroundData;
    restored.rawBackgroundData = level.rawBackgroundData;
    restored.foregroundSize = level.foregroundSize;
    restored.backgroundSize = level.backgroundSize;
    // Runs on the copied arrays alone, so the special treatment of the removed tile must also hold
    // when no map is read.
    restored.InitializeForLoad(world2);
    for (Level* l : {&level, &restored}) {
        const LayerTileData& square = l->Foreground()->GetTileData(0);
        // The full square both hides what is behind it and counts as illegal for physics; it is
        // the contrast to the tile checked next.
        EXPECT_TRUE(square.physicsIllegal);
        EXPECT_EQ(square.occlusion, 255);
        const LayerTileData& removed = l->Foreground()->GetTileData(1);
        EXPECT_TRUE(removed.isOccupied);
        EXPECT_EQ(removed.occlusion, 255);
        // This is the difference from the square: the tile is occupied and hides fully, yet
        // physics does not treat its place as illegal.
        EXPECT_FALSE(removed.physicsIllegal);
        EXPECT_EQ(removed.typeInt, static_cast<int32_t>(TileType::OCCLUSION));
    }
    level.Dispose();
    restored.Dispose();
}
