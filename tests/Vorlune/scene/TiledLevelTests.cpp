/*
 * Loads maps in Tiled's JSON form and checks what the level reader passes on, without a real
 * level: the processors get a null Level pointer and merely record. A recorder supplies the
 * processor callbacks, a loader runs the reader's constructor, then its tile pass, then its object
 * pass, and the tests compare the recorded layers, names and positions. Maps come either from the
 * fixture content or from text assembled in a scratch folder. Failures are compared by message
 * text, so a change of wording in the reader shows up here.
 */
#include "SceneTestSupport.h"

#include "scene/LevelException.h"
#include "scene/reader/TiledLevel.h"

#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using namespace Zividuz::Scene::Reader;
using namespace SceneTesting;
using Framework::Color;
using Framework::Rectangle;
using Framework::Vector2;

namespace {

// Records what each processor received.
struct Recorder {
    // One entry per processor call, in call order. Object processors add their kind and the
    // layer's name, or "none" for a null layer, so calls without a layer are visible too.
    std::vector<std::string> calls;
    // Copies taken during the callback, since the vectors passed in belong to the reader. A second
    // call would replace the first one's layers.
    std::vector<TiledTileLayer> foreground, background;
    // Keyed by layer name, not by processor kind, so two calls with layers of the same name append
    // to one list. Names and positions are pushed together and share their indices.
    std::map<std::string, std::vector<std::string>> objectNames;
    std::map<std::string, std::vector<Vector2>> objectPositions;

    // The callbacks capture this, so the recorder must stay at its address for as long as the
    // returned config can be called.
    LayerProcessorConfig Config()
    {
        LayerProcessorConfig c;
        c.foreground = [this](Level*, std::vector<TiledTileLayer>& layers) { calls.push_back("foreground"); foreground = layers; };
        c.background = [this](Level*, std::vector<TiledTileLayer>& layers) { calls.push_back("background"); background = layers; };
        // Makes one callback per kind. The inner lambda keeps the bare pointer to the kind, which
        // works because the callers pass string literals.
        auto objects = [this](const char* kind) {
            return [this, kind](Level*, TiledObjectLayer* layer, LevelObjectSaveMode) {
                calls.push_back(std::string(kind) + ":" + (layer ? layer->name : "none"));
                if (layer)
                    for (const TiledObject& o : layer->objects) {
                        objectNames[layer->name].push_back(o.name);
                        objectPositions[layer->name].push_back(o.position);
                    }
            };
        };
        c.chambers = objects("chambers");
        c.decals = objects("decals");
        c.parallax = objects("parallax");
        c.parallaxFront = objects("parallaxFront");
        c.lights = objects("lights");
        c.water = objects("water");
        c.verlets = objects("verlets");
        c.fog = objects("fog");
        c.objects = objects("objects");
        c.ambientSounds = objects("ambientSounds");
        return c;
    }
};

// A map loaded through both passes. The recorder and files are declared before the level and so
// are destroyed after it. Don't move a Loaded: the callbacks would still point at the old
// recorder.
struct Loaded {
    Recorder recorder;
    LevelFiles files;
    std::unique_ptr<TiledLevel> level;
    Rectangle foregroundSize, backgroundSize;
    // The tile pass comes first, and the expected call list below relies on that order. Without a
    // completed callback the reader gets an empty function, which is the case of no overworld.
    Loaded(LevelFiles f, const std::string& name, TiledLevel::LevelCompleted completed = {}) : files(std::move(f))
    {
        level = std::make_unique<TiledLevel>(files, nullptr, name, recorder.Config(), std::move(completed));
        level->ReadTileLayers(foregroundSize, backgroundSize);
        level->ReadObjectLayers(LevelObjectSaveMode::SAVE_ALL);
    }
};

// Gives the message a map fails with. Every map is stored under the same level name, which is why
// messages that cite the file say broken.json.
std::string LoadError(const ScratchContent& content, const std::string& mapText)
{
    content.Level("broken", mapText);
    try {
        // Covers the constructor and both passes, so an error from any of the three is caught
        // here.
        Loaded loaded(content.Files(), "broken");
    } catch (const std::exception& e) {
        return e.what();
    }
    // Equals no expected message, so a broken map that loads after all fails its case.
    return "(no error)";
}

} // namespace

TEST(TiledLevel, AFixedMapGivesItsLayersObjectsAndPropertiesInOrder)
{
    Loaded loaded(FixtureFiles(), "fixed");
    TiledLevel& level = *loaded.level;
    EXPECT_EQ(level.firstGID, 1u);
    EXPECT_EQ(level.tileSet, "../TileSets/tiles.json");
    EXPECT_EQ(level.backgroundColor, Color(255, 0, 0, 128)); // Tiled's "backgroundcolor"
    EXPECT_EQ(level.GetProperty("SkyColor").colorValue, Color(16, 32, 48, 255));
    EXPECT_FLOAT_EQ(level.GetProperty("Gravity").floatValue, 9.5f);
    EXPECT_EQ(loaded.foregroundSize, Rectangle(0, 0, 4, 3));

    ASSERT_EQ(loaded.recorder.foreground.size(), 2u);
    EXPECT_EQ(loaded.recorder.foreground[0].name, "Foreground");
    EXPECT_EQ(loaded.recorder.background[1].name, "Background_Details");
    // The layer is 4 tiles wide, so index 5 is column 1 of row 1. The value is tile 1 with the top
    // bit set, which a signed 32-bit read would turn negative.
    EXPECT_EQ(loaded.recorder.foreground[0].data[5], 0x80000001u); // flip flags kept, read unsigned

    // Processors run even when their layer is missing, and then get null. Parallax, front
    // parallax, fog and objects are called three times each, so a map with one such layer gives
    // one name and two "none" entries, or three "none" entries if it has no such layer.
    const std::vector<std::string> expected = {
        "foreground", "background", "chambers:Chambers", "decals:none", "parallax:Parallax", "parallax:none",
        "parallax:none", "parallaxFront:none", "parallaxFront:none", "parallaxFront:none", "lights:Lights",
        "water:Water", "verlets:Verlets", "fog:Fog", "fog:none", "fog:none", "objects:Objects", "objects:none",
        "objects:none", "ambientSounds:none"};
    EXPECT_EQ(loaded.recorder.calls, expected);
    // "secret" needs a completed level that no overworld has.
    EXPECT_EQ(loaded.recorder.objectNames["Objects"], (std::vector<std::string>{"door1", "door2", "gun", "path"}));
    // Index 1 is "door2", as in the list of names above.
    EXPECT_EQ(loaded.recorder.objectPositions["Objects"][1], Vector2(32, 1));

    // The callback is asked about a level by name. Answering yes for "intro" lets the fifth object
    // through, and it comes last.
    Loaded completed(FixtureFiles(), "fixed", [](const std::string& name) { return name == "intro"; });
    EXPECT_EQ(completed.recorder.objectNames["Objects"].back(), "secret");
    // Another level being completed is not enough: the list stays at the four objects above.
    Loaded otherCompleted(FixtureFiles(), "fixed", [](const std::string& name) { return name == "other"; });
    EXPECT_EQ(otherCompleted.recorder.objectNames["Objects"].size(), 4u);
}

TEST(TiledLevel, AnInfiniteMapIsFlattenedOverTheWholeSpan)
{
    Loaded loaded(FixtureFiles(), "infinite");
    const TiledRect& span = loaded.level->levelSpan;
    // The minimum is inclusive and the maximum exclusive. The width is 48 - (-16) = 64 and the
    // height 16 - (-32) = 48, the size reported below.
    EXPECT_EQ(span.minX, -16);
    EXPECT_EQ(span.minY, -32);
    EXPECT_EQ(span.maxX, 48);
    EXPECT_EQ(span.maxY, 16);
    EXPECT_EQ(loaded.foregroundSize, Rectangle(-16, -32, 64, 48));
    const TiledTileLayer& fg = loaded.recorder.foreground[0];
    ASSERT_EQ(fg.data.size(), 64u * 48u);
    EXPECT_EQ(fg.data[0], 1u); // the chunk at (-16, -32) starts at index 0
    // The other chunk's last tile: (47, 15) in tiles, (63, 47) over the span.
    EXPECT_EQ(fg.data[47u * 64u + 63u], 2u);
    // Cells that no chunk covers are filled with zero: of 3072 entries, two hold a tile.
    EXPECT_EQ(std::count(fg.data.begin(), fg.data.end(), 0u), 64 * 48 - 2);
    // The fixed-size layer beside them keeps its own size.
    EXPECT_EQ(loaded.recorder.background[1].data.size(), 12u);
    // With 16-pixel tiles the span starts 256 pixels left of and 512 above the map's origin. An
    // object at the origin lands here once positions count from the span's corner.
    EXPECT_EQ(loaded.recorder.objectPositions["Objects"][0], Vector2(256, 512));
}

TEST(TiledLevel, OverlappingChunksAndTheLightWorldExtension)
{
    ScratchContent content;
    // Two chunks over one cell: the later start wins, its zero too; the extension never writes zeros.
    auto chunked = [](const char* name, const std::string& chunks) {
        return std::string(R"({"name":")") + name + R"(","type":"tilelayer","chunks":[)" + chunks + "]}";
    };
    // The first chunk covers columns 0 and 1, the second columns 1 and 2. Column 1 goes from 6 to
    // 0, which gives 5, 0, 7.
    const std::string chunks = R"({"x":0,"y":0,"width":2,"height":1,"data":[5,6]},{"x":1,"y":0,"width":2,"height":1,"data":[0,7]})";
    std::string layers;
    for (const char* name : {"Foreground", "Foreground_Details", "Background", "Background_Details"})
        layers += std::string(layers.empty() ? "" : ",") + chunked(name, chunks);
    const std::string extension = R"({"name":"Light_World","type":"group","layers":[)" +
                                  chunked("Foreground", R"({"x":0,"y":0,"width":3,"height":1,"data":[9,0,8]},{"x":5,"y":5,"width":1,"height":1,"data":[4]})") +
                                  "]}";
    content.Level("overlap", MapText(layers, extension));
    Loaded loaded(content.Files(), "overlap");
    // The base is 5, 0, 7. The extension puts 9 over 5 and 8 over 7, and its own zero is skipped.
    // Its chunk at (5, 5) lies outside the base's 3 by 1 span and is dropped, so the length stays
    // 3.
    EXPECT_EQ(loaded.recorder.foreground[0].data, (std::vector<uint32_t>{9, 0, 8}));
    // The extension has no layer of this name, so the plain merge of the two chunks remains.
    EXPECT_EQ(loaded.recorder.foreground[1].data, (std::vector<uint32_t>{5, 0, 7}));

    Loaded world(FixtureFiles(), "lightworld");
    EXPECT_EQ(world.recorder.foreground[0].data, (std::vector<uint32_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    // The extension's objects are appended after the main layer's, so index 1 below is "lw".
    EXPECT_EQ(world.recorder.objectNames["Objects"], (std::vector<std::string>{"main", "lw"}));
    EXPECT_EQ(world.recorder.objectPositions["Objects"][1], Vector2(1, 1));
}

TEST(TiledLevel, OnlyTheFirstTileSetAndTheGamesObjectTypesCount)
{
    ScratchContent content;
    // The first set has the higher firstgid, so choosing by lowest id instead of by place in the
    // list would give 1 and fail.
    content.Level("two_sets", MapText(FourFixedLayers(), "",
                                      R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":5,"source":"../TileSets/tiles.json"},)"
                                      R"({"firstgid":1,"source":"../TileSets/other.json"}])"));
    // A mod's own object types are never read: a broken file there changes nothing.
    TestSupport::TempDir mod;
    WriteText(mod.Path() / "ObjectTypes/object_types.json", "not json");
    LevelFiles files = content.Files();
    // Must be set before the level is loaded, because Loaded does all its reading in the
    // constructor.
    files.modRoot = mod.Path();
    Loaded loaded(files, "two_sets");
    EXPECT_EQ(loaded.level->firstGID, 5u);
    EXPECT_EQ(loaded.level->tileSet, "../TileSets/tiles.json");
    EXPECT_EQ(loaded.level->Types().GetType("Door")->order, ObjectTypeOrder::DOOR);
}

TEST(TiledLevel, AGroupGivesOneLayerPerChildWithTheExtensionAtTheSamePlace)
{
    Loaded loaded(FixtureFiles(), "groups");
    // The group's two children take the place of one layer, and the details layer follows them.
    ASSERT_EQ(loaded.recorder.foreground.size(), 3u);
    EXPECT_EQ(loaded.recorder.foreground[0].name, "fg_a");
    EXPECT_EQ(loaded.recorder.foreground[0].data, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(loaded.recorder.foreground[1].name, "fg_b");
    EXPECT_EQ(loaded.recorder.foreground[1].extensionLayer, nullptr);
    EXPECT_EQ(loaded.recorder.foreground[2].name, "Foreground_Details");
}

TEST(TiledLevel, EveryBrokenMapFailsWithItsMessage)
{
    ScratchContent content;
    const std::string four = FourFixedLayers();
    // Changes the first match only. The searched text must occur exactly as written, otherwise
    // find gives npos and replace throws outside LoadError, ending the test.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string objectForeground = R"({"name":"Foreground","type":"objectgroup","objects":[]})";
    // Each case departs from a loadable map in one respect, so that its own check is the one that
    // fires.
    struct Case {
        // Two cases probe the limits of 32-bit coordinates. A chunk at 2147483640 with width 16
        // would end beyond 2147483647; its data is empty too, so the span must be checked before
        // the tile count. A chunk at -2000000000 is fine alone, but together with layers ending at
        // 2 the level spans 2000000002 tiles.
        std::string map;
        std::string message;
    } cases[] = {
        {MapText(four, "", R"("tilewidth":16,"tileheight":16,"tilesets":[])"), "No tilesets available in this level."},
        {MapText(four, "", R"("tilewidth":32,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])"),
         "Tile size must be 16x16"},
        {MapText(replaced(four, R"("name":"Foreground",)", R"("name":"Other",)")), "Can't find layer: Foreground"},
        {MapText(four, "", R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])", false),
         "Can't find layer: Chambers"},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"), objectForeground)),
         "Expected 'tilelayer' type for layer: Foreground"},
        {MapText(four, R"({"name":"Light_World","type":"group","layers":[)" + objectForeground + "]}"),
         "Extension layer type mismatch for Foreground: expected \"tilelayer\"."},
        {MapText(four, R"({"name":"Light_World","type":"group","layers":[)" + FixedLayer("Foreground", 1, 1, "1") + "]}"),
         "World extension tile map Foreground is of wrong dimensions."},
        {MapText(four + "," + FixedLayer("Foreground", 2, 1, "1,2")),
         "An item with the same key has already been added. Key: Foreground"},
        {MapText(four, R"({"name":"Light_World","type":"group","layers":[)" + FixedLayer("Foreground", 2, 1, "1,2") + "," +
                           FixedLayer("Foreground", 2, 1, "1,2") + "]}"),
         "An item with the same key has already been added. Key: Foreground"},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"), FixedLayer("Foreground", 2, 2, "1,2"))),
         "Layer Foreground holds fewer tiles than its size."},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"),
                          R"({"name":"Foreground","type":"tilelayer","chunks":[{"x":0,"y":0,"width":4,"height":4,"data":[1]}]})")),
         "Layer Foreground has a chunk at (0, 0) with fewer tiles than its size."},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"),
                          R"({"name":"Foreground","type":"tilelayer","chunks":[{"x":2147483640,"y":0,"width":16,"height":1,"data":[]}]})")),
         "Layer Foreground spans more tiles than a level can hold."},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"),
                          R"({"name":"Foreground","type":"tilelayer","chunks":[{"x":-2000000000,"y":0,"width":1,"height":1,"data":[1]}]})")),
         "The tile layers of broken.json span 2000000002 tiles, more than a level can hold."},
        {MapText(four, R"({"name":"Light_World","type":"group","layers":[{"name":"Foreground","type":"tilelayer","chunks":[]}]})"),
         "Layer Foreground is of fixed size but its world extension is infinite: both must be of one kind."},
        {MapText(replaced(four, FixedLayer("Foreground", 2, 1, "1,2"),
                          R"({"name":"Foreground","type":"tilelayer","encoding":"base64","compression":"zlib","data":"eJxjZGBgAAAABQAC"})")),
         "Layer Foreground of broken.json stores its tiles in another format: the layer format must be CSV."},
    };
    // Compares whole messages, punctuation included, and prints the map's text when one differs.
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(content, c.map), c.message) << c.map;
    // A level name may not leave the levels folder.
    const std::string outside = [&] {
        try {
            // The constructor alone has to refuse the name, as neither pass is run here. A
            // different exception type would escape the lambda and fail the test.
            TiledLevel(content.Files(), nullptr, "../Templates/door", {});
        } catch (const LevelException& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    }();
    EXPECT_NE(outside.find("must stay inside"), std::string::npos) << outside;
}
