/*
 * Checks how Tiled objects get their values: property text is converted to typed views, and
 * whatever an object leaves out is looked up in its template, then that template's own template,
 * then its type's defaults. Most tests build objects from short JSON texts against the fixture's
 * types and templates. The fixture reads the types first, because objects and templates refer to
 * them. Templates are cached and can come from a mod folder, which is searched before the game's
 * own.
 */
#include "SceneTestSupport.h"

#include "scene/LevelException.h"
#include "scene/reader/TiledObject.h"

#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using namespace Zividuz::Scene::Reader;
using namespace SceneTesting;
using Framework::Color;
using Framework::Vector2;

namespace {

// The name is irrelevant to the conversion, so every property is called "p".
TiledObjectProperty Convert(const char* type, const char* value) { return TiledObjectProperty({"p", type, value}); }

// Returns the message of whatever the action throws, or a text that matches no expected message if
// it throws nothing.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The types and templates of the fixture content, optionally with a mod folder.
struct Assets {
    // The order of these members matters: types is built from files, and templates from all three
    // before it.
    LevelFiles files = FixtureFiles();
    Zividuz::Engine::JsonUtils json;
    ObjectTypes types{files};
    TiledTemplates templates{files, json, types};
    // Types must be read before any object or template is made, since both look theirs up by name.
    Assets() { types.ReadObjectTypes(json); }
    // The delegated constructor runs first, so the types come from the game's content. The mod
    // folder is set afterwards, and templates has to pick up that later change.
    explicit Assets(std::filesystem::path mod) : Assets() { files.modRoot = std::move(mod); }
    TiledObject Object(const std::string& text, Vector2 offset = {})
    {
        return TiledObject(templates, types, json.ReadJson<RawTiledObject>(text), offset);
    }
};

} // namespace

TEST(TiledProperties, EachTypeGivesItsViewsWhateverTheLocale)
{
    // The expected float, int and bool views of one text. A float is cut towards zero for the int
    // view, so 2.9 gives 2, and a comma counts as a thousands separator: -1,250.5e1 is -12505.
    // Text that doesn't fit its type gives zero in all views instead of an error: "5.5" as an int
    // is 0, not 5, and 99999999999 exceeds 32 bits. A string is never parsed as a number.
    struct Case {
        const char* type;
        const char* value;
        float f;
        int32_t i;
        bool b;
    } cases[] = {
        {"float", "2.9", 2.9f, 2, true},   {"float", "abc", 0, 0, false},     {"float", " -1,250.5e1 ", -12505, -12505, true},
        {"float", "", 0, 0, false},        {"int", "5", 5, 5, true},          {"int", "5.5", 0, 0, false},
        {"int", " -7 ", -7, -7, true},     {"int", "99999999999", 0, 0, false}, {"bool", "True", 1, 1, true},
        {"bool", " FALSE ", 0, 0, false},  {"bool", "yes", 0, 0, false},      {"string", "12", 0, 0, false},
    };
    for (const Case& c : cases) {
        const TiledObjectProperty p = Convert(c.type, c.value);
        EXPECT_FLOAT_EQ(p.floatValue, c.f) << c.type << " " << c.value;
        EXPECT_EQ(p.intValue, c.i) << c.type << " " << c.value;
        EXPECT_EQ(p.boolValue, c.b) << c.type << " " << c.value;
        EXPECT_EQ(p.stringValue, c.value);
    }
    // Tiled writes alpha first: 80 is alpha 128, FF is red. The int view is 128 as well, and being
    // non-zero it makes the bool view true.
    const TiledObjectProperty colour = Convert("color", "#80FF0000");
    EXPECT_EQ(colour.colorValue, Color(255, 0, 0, 128));
    EXPECT_EQ(colour.intValue, 128);
    EXPECT_TRUE(colour.boolValue);
    EXPECT_TRUE(TiledObjectProperty().IsEmpty());
}

TEST(TiledProperties, ColoursFromTiledText)
{
    // Six digits mean full alpha. A missing hash sign, a non-hex digit or empty text gives all
    // zeros. The last case has the right length, eight characters after the hash, but a sign among
    // them, which a lenient number parser would accept.
    const std::pair<const char*, Color> cases[] = {
        {"#80FF0000", Color(255, 0, 0, 128)}, {"#FF0000", Color(255, 0, 0, 255)}, {"#ff102030", Color(16, 32, 48, 255)},
        {"FF0000", Color(0, 0, 0, 0)},        {"#GG000000", Color(0, 0, 0, 0)},   {"", Color(0, 0, 0, 0)},
        {"#-1000000", Color(0, 0, 0, 0)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TiledUtils::ConvertFromTiledColor(text), expected) << text;
    EXPECT_EQ(TiledUtils::SwapBytes(0x11223344u), 0x44332211u);
    // A repeated name within one list is an error; neither value wins silently.
    EXPECT_EQ(MessageOf([] { TiledObjectProperty::TranslateProperties({{"a", "", "1"}, {"a", "", "2"}}); }),
              "An item with the same key has already been added. Key: a");
}

TEST(TiledObjects, TypeNamesMatchTheOrderUpperCased)
{
    EXPECT_EQ(ObjectType(RawObjectType{"turret", "", {}}).order, ObjectTypeOrder::TURRET);
    EXPECT_EQ(ObjectType(RawObjectType{"Plain_Door", "", {}}).order, ObjectTypeOrder::PLAIN_DOOR);
    // Upper-casing gives PLAINDOOR, which lacks the underscore of PLAIN_DOOR and so matches
    // nothing.
    EXPECT_EQ(MessageOf([] { ObjectType(RawObjectType{"PlainDoor", "", {}}); }), "Unknown type: PlainDoor");
    Assets assets;
    EXPECT_EQ(assets.types.GetType("Door")->order, ObjectTypeOrder::DOOR);
    // Looking up an unknown name gives the shared empty type, whereas constructing a type with an
    // unknown name throws.
    EXPECT_EQ(assets.types.GetType("Nothing"), assets.types.EmptyType());
}

TEST(TiledObjects, ObjectThenTemplateThenTypeDefaults)
{
    Assets assets;
    // The type says Locked true, the template false, the object itself true.
    TiledObject fromTemplate = assets.Object(R"({"template":"../Templates/door.json","x":16})");
    // Starts as the opposite of the expected value, so the false below must have been written by
    // the lookup.
    bool locked = true;
    EXPECT_TRUE(fromTemplate.GetProperty("Locked", locked));
    EXPECT_FALSE(locked);
    // HasProperty asks about the object's own list only, while GetProperty also searches templates
    // and the type.
    EXPECT_FALSE(fromTemplate.HasProperty("Locked"));
    float speed = 0;
    EXPECT_TRUE(fromTemplate.GetProperty("Speed", speed));
    EXPECT_FLOAT_EQ(speed, 2.5f); // the type's default
    EXPECT_EQ(fromTemplate.type->order, ObjectTypeOrder::DOOR);
    EXPECT_EQ(fromTemplate.name, "template_door");
    EXPECT_EQ(fromTemplate.position, Vector2(16, 0));
    EXPECT_EQ(fromTemplate.size, Vector2(32, 48));
    EXPECT_TRUE(fromTemplate.visible);

    TiledObject own = assets.Object(
        R"({"template":"../Templates/nested.json","properties":[{"name":"Locked","type":"bool","value":true}]})");
    // The variable still holds false from the first object, so true shows that the object's own
    // value beat the template's.
    EXPECT_TRUE(own.GetProperty("Locked", locked));
    EXPECT_TRUE(locked);
    EXPECT_TRUE(own.HasProperty("Locked"));
    EXPECT_TRUE(own.GetProperty("Speed", speed));
    EXPECT_FLOAT_EQ(speed, 4.0f); // the nested template's
    EXPECT_EQ(own.position, Vector2(5, 0)); // no "x": the template's
    Color colour;
    EXPECT_TRUE(own.GetProperty("Color", colour)); // two templates down
    EXPECT_EQ(colour.A, 128);
    // A failed lookup returns false and must leave the caller's value alone, so callers can preset
    // a default.
    int32_t untouched = 42;
    EXPECT_FALSE(own.GetProperty("Missing", untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_TRUE(own.GetProperty("Missing").IsEmpty());
    // Both objects share one cached template.
    EXPECT_EQ(own.templateObject->templateObject, fromTemplate.templateObject);

    TiledObject bare = assets.Object(R"({"type":"Marker"})");
    // With no template and no "visible" key the flag is false; the first object above got its true
    // from the template.
    EXPECT_FALSE(bare.visible);
    EXPECT_EQ(bare.position, Vector2(0, 0));
}

TEST(TiledObjects, PlacementRotationAndPoints)
{
    Assets assets;
    // The offset is added before rounding to whole pixels: 10.7 + 0.5 = 11.2 gives 11.
    TiledObject rotated = assets.Object(R"({"x":10.7,"y":3,"width":32,"height":16,"rotation":90})", Vector2(0.5f, 0));
    EXPECT_EQ(rotated.position, Vector2(11, 3));
    // A quarter turn takes (1, 0) to (0, 1). Floating-point cosine isn't exactly zero, hence the
    // tolerance.
    EXPECT_NEAR(rotated.direction.X, 0, 1e-6);
    EXPECT_NEAR(rotated.direction.Y, 1, 1e-6);
    // Half the size is (16, 8), and the turn maps (x, y) to (-y, x), giving (-8, 16). The centre's
    // X is then 11 - 8 = 3.
    EXPECT_NEAR(rotated.pivotOffset.X, -8, 1e-5);
    EXPECT_NEAR(rotated.pivotOffset.Y, 16, 1e-5);
    EXPECT_NEAR(rotated.Center().X, 3, 1e-5);

    TiledObject line = assets.Object(R"({"x":1,"y":2,"polyline":[{"x":0,"y":0},{"x":8.5,"y":4}]})");
    EXPECT_TRUE(line.isPolyline);
    EXPECT_FALSE(line.isPolygon);
    // Points stay relative to the object: its position (1, 2) is not added.
    EXPECT_EQ(*line.points, (std::vector{Vector2(0, 0), Vector2(8.5f, 4)}));
    EXPECT_EQ(line.direction, Vector2(1, 0));
}

TEST(TiledObjects, TemplatesRefuseCyclesAndNamesThatLeaveTheirFolder)
{
    Assets assets;
    EXPECT_EQ(MessageOf([&] { assets.Object(R"({"template":"../Templates/self.json"})"); }),
              "Templates name each other in a cycle: ../Templates/self.json \u2192 ../Templates/self.json");
    // The message gives the whole chain and ends with the name that closed it, here after two
    // steps.
    EXPECT_EQ(MessageOf([&] { assets.Object(R"({"template":"../Templates/cycle_a.json"})"); }),
              "Templates name each other in a cycle: ../Templates/cycle_a.json \u2192 ../Templates/cycle_b.json "
              "\u2192 ../Templates/cycle_a.json");
    // Covers climbing out after entering the folder, an absolute path, a sibling folder and
    // climbing far up. The message must quote the name as it was given.
    for (const char* name : {"../Templates/../../x.json", "/etc/passwd", "../Levels/fixed.json", "../../../../x.json"}) {
        const std::string message = MessageOf([&] { assets.templates.LoadTemplate(name); });
        EXPECT_NE(message.find(std::string("\"") + name + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("must stay inside"), std::string::npos) << message;
    }
    // After a failure the cache still works.
    EXPECT_EQ(assets.templates.LoadTemplate("../Templates/door.json")->name, "template_door");
}

TEST(TiledObjects, AModLoadsItsOwnTemplatesFirstAndOnlyFromTheTemplatesFolder)
{
    TestSupport::TempDir mod;
    WriteText(mod.Path() / "Templates/door.json", R"({"object":{"name":"mod_door","type":"Door"}})");
    Assets assets(mod.Path());
    // Names need the "../Templates/" prefix, even though this file exists in the mod.
    EXPECT_EQ(MessageOf([&] { assets.templates.LoadTemplate("Templates/door.json"); }),
              "Wrong template path: Templates/door.json");
    EXPECT_EQ(assets.templates.LoadTemplate("../Templates/door.json")->name, "mod_door");
    EXPECT_EQ(assets.templates.LoadTemplate("../Templates/nested.json")->name, "nested_door"); // the game's
    // The nested template comes from the game, but its reference to the door is resolved mod
    // first, so a mod can replace a part of a game template.
    EXPECT_EQ(assets.templates.LoadTemplate("../Templates/nested.json")->templateObject->name, "mod_door");
}

TEST(TiledTemplates, EveryObjectTemplateOfTheUploadToolsNewProjectLoads)
{
    // Treats the project folder as a mod, so its templates are found before any of the game's with
    // the same name.
    Assets assets(TestSupport::SourceDir() / "Oskvell" / "Resources" / "Template");
    const std::filesystem::path root = TestSupport::SourceDir() / "Oskvell" / "Resources" / "Template" / "Templates";
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        // Template names use forward slashes, which generic_string gives on Windows too.
        // Subfolders stay part of the name.
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        const auto loaded = assets.templates.LoadTemplate("../Templates/" + relative);
        ASSERT_NE(loaded, nullptr) << relative;
        // Every template here must carry its file's name without the extension.
        EXPECT_EQ(loaded->name, entry.path().stem().string()) << relative;
        ++count;
    }
    // Guards against an empty folder, where the loop would pass without checking anything. Adding
    // or removing a template means changing this number.
    EXPECT_EQ(count, 97);
}
