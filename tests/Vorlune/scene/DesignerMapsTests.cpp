// Maps as a level designer makes them in Tiled, each refused by name or loaded with a word in the log.
#include "LevelTestSupport.h"

#include "scene/reader/TiledLevel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Zividuz::Scene;
using namespace Zividuz::Scene::Reader;
using namespace LevelTesting;
using namespace SceneTesting;

namespace {

// What loading a level gives: the error it stops with, if any, then every console line.
std::string Outcome(const LevelFiles& files, const std::string& name)
{
    // Declared outside the block below, so it outlives the level and the world and also catches
    // lines written while they are torn down.
    LineRecorder lines;
    std::string text;
    {
        TestWorld world(files);
        Level level;
        level.Initialize(world, false);
        try {
            // Load can fail in two ways, by returning false or by throwing. Both end up as text,
            // so callers only search one string.
            if (!level.Load(name, nullptr))
                text += "(not loaded)\n";
        } catch (const std::exception& e) {
            text += std::string(e.what()) + "\n";
        }
        // Stands after the catch, so it runs whether or not Load threw a standard exception, and
        // while the world is still alive.
        level.Dispose();
    }
    for (const std::string& line : lines.lines)
        text += line + "\n";
    return text;
}

// Read in binary, so line breaks reach the multi-line patterns below exactly as stored. A file
// that can't be opened gives an empty string, on which Replaced throws.
std::string FixtureText(const std::string& name)
{
    std::ifstream in(FixtureContent() / "Levels" / (name + ".json"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Changes the first match only. A missing match throws, because a test running on the unchanged
// fixture could pass or fail for the wrong reason.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("no " + from + " in the fixture");
    return text.replace(at, from.size(), to);
}

// Holds a map that is opened but whose layers are read only on request, through CreateObjectLayer.
// The level is built from the member files, as f has been moved from by then, and the member order
// destroys the level before files.
struct NoProcessors {
    LevelFiles files;
    std::unique_ptr<TiledLevel> level;
    NoProcessors(LevelFiles f, const std::string& name) : files(std::move(f))
    {
        LayerProcessorConfig processors;
        level = std::make_unique<TiledLevel>(files, nullptr, name, processors);
    }
};

} // namespace

TEST(DesignerMaps, EachMapGivesItsMessageOrItsLogLine)
{
    // The expected text is a part of the outcome, not the whole of it. That lets "flipped" appear
    // twice, once for each layer's line, and lets "tileset_syntax" leave out the parser's own
    // wording.
    const struct Case {
        const char* fixture;
        const char* expected;
    } cases[] = {
        {"unknown_type", "Unsupported object type \"Turet\" of object 7 \"gun\" in layer Objects of designer/unknown_type.json."},
        {"wrong_float",
         "Property Radius of object 3 \"lamp\" in layer Lights of designer/wrong_float.json is \"big\", no float: 0 is used instead."},
        {"wrong_bool",
         "Property IsCastingShadows of object 3 \"lamp\" in layer Lights of designer/wrong_bool.json is \"1\", no bool: false is "
         "used instead."},
        {"gid_past_set",
         "Layer Foreground of designer/gid_past_set.json holds 1 tile ids past its tile set of 16 tiles (the first: 9999): they "
         "are no tile."},
        {"class_property",
         "Object 7 \"gun\" in layer Objects of designer/class_property.json has the property Colors of type class: the game "
         "reads no class properties, give it properties of plain types instead."},
        {"embedded_tileset",
         "The tile set of designer/embedded_tileset.json is embedded in the map: the tile set must be an external .json/.tsj file."},
        {"grouped_layers",
         "Can't find layer: Objects (it is inside the group Stuff: required layers must be at the top level of the map)"},
        {"flipped", "Layer Foreground of designer/flipped.json holds 1 flipped or rotated tiles: the game draws and collides with "
                    "them unflipped."},
        {"flipped", "Layer Background of designer/flipped.json holds 1 flipped or rotated tiles"},
        {"huge_chamber", "The chamber box of object 1 \"west_room\" in layer Chambers of designer/huge_chamber.json (0, 0, "
                         "100000 x 100000) lies outside the level's 32 x 16 pixels."},
        {"tileset_syntax", "Tile set ../TileSets/broken_syntax.json: "},
    };
    // Every case gets a new world and recorder inside Outcome, so no line of one map can satisfy
    // another. EXPECT lets the remaining cases run after a failure.
    for (const Case& c : cases) {
        const std::string outcome = Outcome(FixtureFiles(), std::string("designer/") + c.fixture);
        EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.fixture << " gave:\n" << outcome;
    }
}

TEST(DesignerMaps, OversizedAndDamagedValuesAreRefusedBeforeAnythingIsAllocated)
{
    ScratchContent content;
    const std::string base = FixtureText("designer/huge_chamber");
    // One chunk at the origin and one 4080 tiles away in each layer: a small file that would span 2^24 tiles.
    std::string far = base;
    for (const char* name : {"Foreground", "Foreground_Details", "Background", "Background_Details"}) {
        std::string zeros;
        // 16 x 16 = 256 ids per chunk, written as "1,1,...,1" with no leading comma, which JSON
        // would not accept.
        for (int i = 0; i < 256; ++i)
            zeros += i ? ",1" : "1";
        // The second chunk covers tiles 4080 to 4095, so together with the one at 0 the layer
        // spans 4096 tiles each way, though it stores only 512 ids.
        const std::string chunks = R"("chunks":[{"x":0,"y":0,"width":16,"height":16,"data":[)" + zeros +
                                   R"(]},{"x":4080,"y":4080,"width":16,"height":16,"data":[)" + zeros + "]}]";
        // The chunks go in right behind the layer's name. The closing quote is part of the
        // pattern, so "Foreground" can't match "Foreground_Details".
        far = Replaced(far, std::string("\"name\": \"") + name + "\"", std::string("\"name\": \"") + name + "\", " + chunks);
    }
    content.Level("far_chunk", far);
    // 1e30 is a valid JSON number but far beyond any 32-bit or 64-bit integer, so it tests the
    // range check rather than the parser.
    content.Level("vast_chamber", Replaced(base, "\"width\": 100000", "\"width\": 1e30"));
    // The pattern spans three lines with their exact indentation, to hit the x of the chamber and
    // not another "x": 0. Infinity is not part of JSON's grammar, so the case below asks only that
    // the outcome name the file.
    content.Level("infinite_x", Replaced(base, "\"x\": 0,\n     \"y\": 0,\n     \"width\": 100000", "\"x\": Infinity,\n     \"y\": 0,\n     \"width\": 10"));
    // The first message is cut off before the limit it reports, so the test doesn't depend on that
    // number.
    const std::pair<const char*, const char*> cases[] = {
        {"far_chunk", "The tile layers of far_chunk.json span 4096 x 4096 tiles, more than its "},
        {"vast_chamber", "The box of object 1 \"west_room\" in layer Chambers of vast_chamber.json lies outside any level: 1e+30 pixels."},
        {"infinite_x", "infinite_x.json"},
    };
    for (const auto& [name, expected] : cases) {
        const std::string outcome = Outcome(content.Files(), name);
        EXPECT_NE(outcome.find(expected), std::string::npos) << name << " gave:\n" << outcome;
    }
}

TEST(DesignerMaps, AMapSavedWithClassLoadsLikeTheSameMapWithType)
{
    ScratchContent content;
    std::string typed = FixtureText("designer/class_objects");
    // Each pass removes one "class": key, 8 characters with its quotes and colon, so the search
    // runs out and the loop ends.
    for (auto at = typed.find("\"class\":"); at != std::string::npos; at = typed.find("\"class\":"))
        typed.replace(at, 8, "\"type\":");
    content.Level("typed", typed);
    // The untouched fixture goes into the same Levels folder as the rewritten one, so both maps
    // are loaded from the same content root and differ in that key alone.
    std::filesystem::copy_file(FixtureContent() / "Levels/designer/class_objects.json", content.dir.Path() / "Levels/classed.json");
    const NoProcessors classed(content.Files(), "classed"), withType(content.Files(), "typed");
    for (const char* layer : {"Chambers", "Objects"}) {
        const auto a = classed.level->CreateObjectLayer(layer, false);
        const auto b = withType.level->CreateObjectLayer(layer, false);
        // The loop indexes b with a's positions, so the sizes have to agree first. The check for
        // an empty layer keeps the loop from passing without comparing anything.
        ASSERT_EQ(a->objects.size(), b->objects.size());
        ASSERT_FALSE(a->objects.empty());
        for (std::size_t i = 0; i < a->objects.size(); ++i) {
            // Two maps whose types were both left unresolved would still compare equal, so NONE is
            // ruled out first.
            EXPECT_NE(a->objects[i].type->order, ObjectTypeOrder::NONE) << layer;
            EXPECT_EQ(a->objects[i].type->order, b->objects[i].type->order) << layer;
            EXPECT_EQ(a->objects[i].typeName, b->objects[i].typeName) << layer;
        }
    }
}

// The fixture carries both spellings with different colours: green has to win while both are
// there, and red has to appear once the camel-case key is gone.
TEST(DesignerMaps, BackgroundColorWinsOverTiledsBackgroundcolor)
{
    const NoProcessors both(FixtureFiles(), "designer/both_colours");
    EXPECT_EQ(both.level->backgroundColor, Framework::Color(0, 255, 0, 255));
    ScratchContent content;
    // The search is case-sensitive, so this renames only "backgroundColor" and leaves Tiled's
    // lower-case key in place.
    content.Level("lower_only", Replaced(FixtureText("designer/both_colours"), "\"backgroundColor\"", "\"unused\""));
    const NoProcessors lower(content.Files(), "lower_only");
    EXPECT_EQ(lower.level->backgroundColor, Framework::Color(255, 0, 0, 255));
}

TEST(DesignerMaps, ALevelThatLeadsOutOfContentSaysSo)
{
    ScratchContent content;
    TestSupport::TempDir outside;
    WriteText(outside.Path() / "elsewhere.json", FixtureText("designer/huge_chamber"));
    // The link itself lies inside Levels, but its target is in another temporary folder, so only
    // resolving the link shows that the level leads outside.
    std::filesystem::create_symlink(outside.Path() / "elsewhere.json", content.dir.Path() / "Levels/linked.json");
    const std::string outcome = Outcome(content.Files(), "linked");
    EXPECT_NE(outcome.find("The file name \"linked.json\" named by the level name must stay inside"), std::string::npos)
        << outcome;
    // The target does exist, so a message about a missing level would send the designer looking
    // for the wrong mistake.
    EXPECT_EQ(outcome.find("Level doesn't exist"), std::string::npos) << outcome;
}
