/*
 * Exercises chambers from the map's object layer up to the level's merged update view. Small Tiled
 * maps are assembled as text and loaded through a real Level, and noting systems, places and pools
 * write each call into a shared list, so the tests can compare exact call order. Activating a
 * chamber, which marks it active and tells its systems, is separate from PrepareChamber, which
 * merges its systems into the view and binds its masks. Tests that run updates or read masks
 * therefore need the second step as well.
 */
#include "LevelTestSupport.h"

#include "scene/Chamber.h"
#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Vector2;
using Zividuz::Engine::AABB;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::GameSystem;
using ::testing::ElementsAre;

namespace {

// One Tiled object of the chamber layer.
std::string ChamberObject(int id, const std::string& rect, const std::string& properties = "",
                          const std::string& type = "Chamber")
{
    // The rectangle and the properties are spliced in as ready JSON text. With no properties the
    // key is left out altogether.
    return R"({"id":)" + std::to_string(id) + R"(,"name":"","type":")" + type + R"(","rotation":0,"visible":true,)" + rect +
           (properties.empty() ? "" : R"(,"properties":[)" + properties + "]") + "}";
}

std::string Rect(double x, double y, double w, double h)
{
    const auto n = [](double v) {
        // Writes six decimals, so 15.7 becomes 15.700000 and fractions reach the map reader.
        std::string s = std::to_string(v);
        return s;
    };
    return R"("x":)" + n(x) + R"(,"y":)" + n(y) + R"(,"width":)" + n(w) + R"(,"height":)" + n(h);
}

// The value goes in raw: strings and colours must bring their own quotes, while numbers and
// booleans go without.
std::string Prop(const std::string& name, const std::string& type, const std::string& value)
{
    return R"({"name":")" + name + R"(","type":")" + type + R"(","value":)" + value + "}";
}

// A 640 × 320 map (20 × 10 buckets) with the given chamber objects.
std::string ChamberMap(const std::vector<std::string>& objects)
{
    std::string zeros;
    // One zero for each of the 40 × 20 tiles of 16 pixels; only the first has no comma before it.
    for (int i = 0; i < 40 * 20; ++i)
        zeros += i ? ",0" : "0";
    std::string list;
    for (const std::string& o : objects)
        list += (list.empty() ? "" : ",") + o;
    std::string layers = SceneTesting::FourFixedLayers(zeros, 40, 20);
    // The chamber layer comes before the object layer, so chambers already exist when objects are
    // read.
    layers += R"(,{"name":"Chambers","type":"objectgroup","objects":[)" + list + "]}";
    for (const char* name : {"Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
        layers += std::string(R"(,{"name":")") + name + R"(","type":"objectgroup","objects":[]})";
    return SceneTesting::MapText(layers, "", R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])",
                                 false);
}

// Writes the map, loads it and disposes of the level at the end of the test. The member order
// matters: the world uses the content's files and the level uses the world, so they are destroyed
// in reverse.
struct ChamberLevel {
    SceneTesting::ScratchContent content;
    TestWorld world{content.Files()};
    Level level;
    explicit ChamberLevel(const std::vector<std::string>& objects, ILevelProgress* progress = nullptr)
    {
        content.Level("rooms", ChamberMap(objects));
        // A level with a progress record is initialised as a restored one.
        level.Initialize(world, progress != nullptr);
        // Throws because googletest's fatal assertions cannot be used in a constructor.
        if (!level.Load("rooms", progress))
            throw std::runtime_error("rooms did not load");
    }
    ~ChamberLevel() { level.Dispose(); }
    Chamber& At(std::size_t i) { return *level.chambers.at(i); }
};

struct NotedThing;

// A system that notes the chamber calls it gets, in one shared list.
class NotingSystem : public ObjectSystemOf<NotedThing> {
public:
    // Keeps a reference to the list, so the list must outlive the system. The type order is fixed,
    // which leaves the subtype alone to tell one kind from another.
    NotingSystem(std::vector<std::string>& calls, std::string name, uint32_t subtype)
        : ObjectSystemOf<NotedThing>(ObjectTypeOrder::TURRET, subtype), calls(calls), name(std::move(name))
    {
        // Puts the system into the update pass, whose size and calls the merged view tests check.
        SetLayer(ObjectLayers::UPDATE);
    }
    // Holds no objects: Add drops them and the count stays zero. What gets noted therefore depends
    // on the system being in a container or view, not on its contents.
    int32_t EntitiesCount() const override { return 0; }
    void Add(NotedThing&) override {}
    void InitializeForLoad(GameSystem&) override {}
    void Update() override { calls.push_back(name + ".Update"); }
    void OnChamberActivate() override { calls.push_back(name + ".Activate"); }
    void OnChamberDeactivate() override { calls.push_back(name + ".Deactivate"); }
    void PostLevelLoad() override { calls.push_back(name + ".PostLevelLoad"); }
    void ReloadLocale() override { calls.push_back(name + ".ReloadLocale"); }
    void TakeOverIntersectingObjects(Chamber& from, Chamber& to) override
    {
        calls.push_back(name + ".TakeOver " + std::to_string(from.Id()) + "->" + std::to_string(to.Id()));
    }

private:
    std::vector<std::string>& calls;
    std::string name;
};

// Brings its own kind of system with it. The system takes the name of the object that caused it,
// so a later object of the same kind leaves no name in the list.
struct NotedThing : GameObject {
    std::vector<std::string>* calls;
    std::string name;
    NotedThing(std::vector<std::string>& calls, std::string name) : calls(&calls), name(std::move(name)) {}
    ObjectSystem* CreateParentObjectSystem(GameSystem*, uint32_t) override;
};

ObjectSystem* NotedThing::CreateParentObjectSystem(GameSystem*, uint32_t subtype)
{
    // Nothing here keeps the pointer; the new system belongs to the caller.
    return new NotingSystem(*calls, name, subtype);
}

// A hive place and a pool of water that note what their chamber and level ask of them.
struct NotedPlace : LevelHivePlace {
    std::vector<std::string>& calls;
    std::string name;
    NotedPlace(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void OnChamberActivate() override { calls.push_back(name + ".Activate"); }
    void OnChamberDeactivate() override { calls.push_back(name + ".Deactivate"); }
    void Update() override { calls.push_back(name + ".Update"); }
    void Draw(Zividuz::Graphics::BatchManager&) override { calls.push_back(name + ".Draw"); }
    void DrawPendingCorruption() override { calls.push_back(name + ".DrawPendingCorruption"); }
};

struct NotedWater : LevelWater {
    std::vector<std::string>& calls;
    std::string name;
    NotedWater(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void Update() override { calls.push_back(name + ".Update"); }
    void PrecomputeSwells() override { calls.push_back(name + ".PrecomputeSwells"); }
    const Zividuz::Engine::AABB& Box() const override { return box; }
    void Draw(Zividuz::Graphics::BatchManager&) override { calls.push_back(name + ".Draw"); }
    // Stays an empty box at the origin; the tests look at calls, not at where the water is.
    Zividuz::Engine::AABB box{};
};

} // namespace

TEST(ChamberLayer, PropertiesBecomeChambersAndSubChambers)
{
    // Overrides the foreground only, and sets both the specific and the plain texture name to show
    // which one wins.
    const std::string fgOnly = Prop("IsSubChamber", "bool", "true") + "," + Prop("OverrideFgGenerator", "bool", "true") +
                               "," + Prop("OverrideBgGenerator", "bool", "false") + "," +
                               Prop("FgTexture", "string", R"("Rock")") + "," + Prop("Texture", "string", R"("Plain")") +
                               "," + Prop("SubChamberFadeDistance", "float", "4");
    ChamberLevel rooms({
        ChamberObject(1, Rect(15.7, 32.2, 100.9, 50.5),
                      Prop("Music", "string", R"("calm;; ;deep")") + "," + Prop("WindX", "float", "500") + "," +
                          Prop("MarginL", "float", "1") + "," + Prop("MarginD", "float", "4") + "," +
                          Prop("AmbientColor", "color", R"("#ff010203")") + "," + Prop("CopyMusicFromPrevious", "bool", "true") +
                          "," + Prop("AreaName", "string", R"("AREA_LAB")") + "," + Prop("AreaIsDisplayed", "bool", "true") +
                          "," + Prop("AreaParam", "string", R"("2")")),
        ChamberObject(2, Rect(200, 0, 64, 64), fgOnly),
        ChamberObject(3, Rect(300, 0, 64, 64), Prop("IsSubChamber", "bool", "true")),
        ChamberObject(4, Rect(400, 0, 64, 64), Prop("SkyColor", "color", R"("")")),
    });
    ASSERT_EQ(rooms.level.chambers.size(), 3u);
    Chamber& first = rooms.At(0);
    EXPECT_EQ(first.Id(), 1u);
    // Position and size are cut to whole numbers before they are added: 15 + 100 = 115, where 15.7
    // + 100.9 would have given 116.
    EXPECT_EQ(first.aabb.minX, 15);
    EXPECT_EQ(first.aabb.minY, 32);
    EXPECT_EQ(first.aabb.maxX, 115);
    EXPECT_EQ(first.aabb.maxY, 82);
    // Split at each semicolon. Empty and blank entries keep their place and get no prefix, so the
    // list has four entries.
    EXPECT_THAT(first.backgroundMusic, ElementsAre("music/calm", "", " ", "music/deep"));
    EXPECT_THAT(first.actionMusic, ElementsAre(""));
    // The map's value is divided by 10000: 500 becomes 0.05.
    EXPECT_FLOAT_EQ(first.wind, 0.05f);
    EXPECT_EQ(first.Margin().left, 1);
    // Once loaded from a map, a side without a property has margin 0, not the constructor's 140.
    EXPECT_EQ(first.Margin().right, 0);
    EXPECT_EQ(first.Margin().up, 0);
    EXPECT_EQ(first.Margin().down, 4);
    EXPECT_TRUE(first.overrideAmbientColor);
    // The text has alpha first: ff is the alpha, and 01, 02 and 03 are red, green and blue.
    EXPECT_EQ(first.ambientColor, Framework::Color(1, 2, 3, 255));
    EXPECT_FALSE(first.overrideSkyColor);
    EXPECT_TRUE(first.copyMusicFromPrevious);
    EXPECT_EQ(first.areaName, "AREA_LAB");
    EXPECT_TRUE(first.isAreaDisplayed);
    EXPECT_EQ(first.areaParameter, "2");

    // A sub-chamber without overrides is an ordinary chamber; empty colour text is no override.
    EXPECT_EQ(rooms.At(1).Id(), 3u);
    EXPECT_EQ(rooms.At(2).Id(), 4u);
    EXPECT_FALSE(rooms.At(2).overrideSkyColor);
    EXPECT_FALSE(rooms.At(2).overrideAmbientColor);
    EXPECT_FALSE(rooms.At(1).overrideAmbientColor); // no colour property anywhere
    EXPECT_EQ(rooms.At(1).Margin().left, 0);

    ASSERT_EQ(rooms.level.subChambers.size(), 1u);
    const LevelGeneratorConfig& sub = *rooms.level.subChambers[0];
    // An override set to false counts as none, so only the foreground gets a configuration.
    EXPECT_FALSE(sub.backgroundConfig.has_value());
    ASSERT_TRUE(sub.foregroundConfig.has_value());
    // FgTexture wins over the plain Texture.
    EXPECT_EQ(sub.foregroundConfig->texture, "Rock");
    // The box grows by the fade distance of 4 on both sides: 200 - 4 = 196 and 264 + 4 = 268.
    EXPECT_EQ(sub.aabb.minX, 196);
    EXPECT_EQ(sub.aabb.maxX, 268);
}

TEST(ChamberLayer, ForeignTypesFailAndARestoredLevelSkipsTheLayer)
{
    try {
        ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 64, 64), "", "Marker")});
        FAIL() << "a marker in the chamber layer loaded";
    } catch (const LevelException& e) {
        // The whole message is compared, because the id, name, layer and file are what a map
        // author needs to find the object.
        EXPECT_STREQ(e.what(), "Unsupported object type \"Marker\" of object 1 \"\" in layer Chambers of rooms.json.");
    }

    // An empty record will do: its presence alone makes this a restored level.
    struct Record : ILevelProgress {} record;
    ChamberLevel restored({ChamberObject(1, Rect(0, 0, 64, 64))}, &record);
    EXPECT_TRUE(restored.level.chambers.empty());
}

TEST(Chamber, ConstructionMarginsTilesAndBuckets)
{
    ChamberLevel rooms({ChamberObject(1, Rect(20, 40, 80, 50)), ChamberObject(2, Rect(600, 300, 200, 100))});
    Chamber& a = rooms.At(0);
    // The box is widened to whole tiles. Across, 20 goes down to 16 and 100 up to 112, so the
    // width is 96; down, 40 becomes 32 and 90 becomes 96, so the height is 64.
    EXPECT_EQ(a.tileAdjustedOffset, Framework::Point(16, 32));
    EXPECT_EQ(a.tileAdjustedSize, Framework::Point(96, 64));
    EXPECT_EQ(a.foregroundCollision->width, 96);
    // The masks are made when the chamber is first shown, not with the map.
    EXPECT_TRUE(a.foregroundCollision->mask.empty());
    rooms.level.PrepareChamber(&a);
    // One entry for each pixel of the tile-adjusted size.
    EXPECT_EQ(a.foregroundCollision->mask.size(), 96u * 64u);
    EXPECT_EQ(a.backgroundCollision->mask.size(), 96u * 64u);
    EXPECT_TRUE(rooms.At(1).foregroundCollision->mask.empty());

    // The far chamber's span is clamped to the 20 × 10 grid.
    EXPECT_EQ(rooms.At(1).span.minX, 18);
    EXPECT_EQ(rooms.At(1).span.maxX, 19);
    EXPECT_EQ(rooms.At(1).span.minY, 9);
    EXPECT_EQ(rooms.At(1).span.maxY, 9);

    // The constructor alone keeps its margins of 140; an empty music string is one unprefixed entry.
    Chamber made(9, nullptr, rooms.level, AABB(0, 0, 40, 40), std::nullopt, std::nullopt, "", "", "", false, "");
    EXPECT_EQ(made.Margin().left, 140);
    EXPECT_EQ(made.Margin().down, 140);
    EXPECT_THAT(made.backgroundMusic, ElementsAre(""));
    // It listed itself after the loaded one in the buckets they share.
    EXPECT_THAT(rooms.level.Foreground()->GetBucket(1, 1)->chambers, ElementsAre(&a, &made));
    // The level's buckets hold the address of this local chamber, so it is disposed of while both
    // still exist.
    made.Dispose();
}

TEST(Chamber, LookUpsByPosition)
{
    ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 128, 128)), ChamberObject(2, Rect(128, 0, 128, 128)),
                        ChamberObject(3, Rect(0, 160, 320, 64))});
    Level& level = rooms.level;
    // Edges are inclusive, so x = 128 lies in both chambers and the first in the list wins. At 129
    // only the second matches.
    EXPECT_EQ(level.GetChamber({128, 64}), &rooms.At(0));
    EXPECT_EQ(level.GetChamber({129, 64}), &rooms.At(1));
    // Between the first row, which ends at 128, and the third chamber, which starts at 160.
    EXPECT_EQ(level.GetChamber({64, 140}), nullptr);
    EXPECT_EQ(level.GetChamber({-5, 10}), nullptr);
    EXPECT_EQ(level.GetNewOrCurrentChamber({128, 64}), &rooms.At(0));
    rooms.At(1).Activate();
    // On the shared edge the active chamber is preferred over the first in the list; without an
    // active one the plain look-up decides again.
    EXPECT_EQ(level.GetNewOrCurrentChamber({128, 64}), &rooms.At(1));
    rooms.At(1).Deactivate();
    EXPECT_EQ(level.GetNewOrCurrentChamber({128, 64}), &rooms.At(0));

    // Starts with an old entry to prove that the call replaces the list's contents. Otherwise the
    // third chamber would appear twice, or first.
    std::vector<Chamber*> found{&rooms.At(2)};
    level.GetOverlappingChambers(AABB(100, 100, 300, 170), found);
    EXPECT_THAT(found, ElementsAre(&rooms.At(0), &rooms.At(1), &rooms.At(2)));
    level.GetOverlappingChambers(AABB(1000, 1000, 1100, 1100), found);
    EXPECT_TRUE(found.empty());

    // An odd value that shows the normal is left alone when no side is near.
    Vector2 normal(7, 7);
    EXPECT_FALSE(rooms.At(0).IsNearSide({64, 64}, normal));
    EXPECT_EQ(normal, Vector2(7, 7));
    // Both sides are 10 away, and the tie goes to the left. Normals point out of the chamber, with
    // y growing downwards, so the bottom side gives (0, 1).
    EXPECT_TRUE(rooms.At(0).IsNearSide({10, 10}, normal)); // as near the left as the top
    EXPECT_EQ(normal, Vector2(-1, 0));
    EXPECT_TRUE(rooms.At(0).IsNearSide({64, 125}, normal));
    EXPECT_EQ(normal, Vector2(0, 1));
    EXPECT_TRUE(rooms.At(0).IsNearSide({125, 64}, normal));
    EXPECT_EQ(normal, Vector2(1, 0));
    EXPECT_EQ(rooms.At(0).GetCenter(), Vector2(64, 64));
}

TEST(Chamber, RandomPositionOfALevelWithoutChambersIsTheOrigin)
{
    // The map loads with an empty chamber layer, so the random choice has nothing to pick from.
    ChamberLevel rooms({});
    EXPECT_EQ(rooms.level.RandomizeChamberPosition(), Vector2(0, 0));
}

TEST(Chamber, GeneratorsAreOwnSharedOrBuiltFromTheGeneralSettings)
{
    const std::string sub = Prop("IsSubChamber", "bool", "true") + "," + Prop("OverrideBgGenerator", "bool", "true") +
                            "," + Prop("BgTexture", "string", R"("Moss")");
    ChamberLevel rooms({
        ChamberObject(1, Rect(0, 0, 64, 64), Prop("OverrideFgGenerator", "bool", "true") + "," + Prop("FgSeed", "int", "5")),
        ChamberObject(2, Rect(100, 0, 64, 64)),
        ChamberObject(3, Rect(200, 0, 64, 64)),
        ChamberObject(4, Rect(230, 10, 20, 20), sub), // listed after the chamber it overlaps
    });
    Level& level = rooms.level;
    Chamber& own = rooms.At(0);
    // One override gives the chamber its own generator for that layer only; the background still
    // comes from the level.
    EXPECT_NE(own.ForegroundGenerator(), level.GeneralForegroundGenerator());
    EXPECT_EQ(own.ForegroundGenerator()->Config().seed, 5u);
    EXPECT_EQ(own.BackgroundGenerator(), level.GeneralBackgroundGenerator());

    EXPECT_EQ(rooms.At(1).ForegroundGenerator(), level.GeneralForegroundGenerator());
    EXPECT_EQ(rooms.At(1).BackgroundGenerator(), level.GeneralBackgroundGenerator());

    Chamber& covered = rooms.At(2);
    // The sub-area at 230 to 250 lies inside this chamber's 200 to 264, so the chamber needs its
    // own generator to carry it. Its settings still equal the general ones.
    ASSERT_NE(covered.BackgroundGenerator(), level.GeneralBackgroundGenerator());
    EXPECT_EQ(covered.BackgroundGenerator()->Config(), level.generalBackgroundGeneratorConfig);
    EXPECT_EQ(&covered.BackgroundGenerator()->TargetLayer(), level.Background());
    EXPECT_THAT(covered.BackgroundGenerator()->SubChambers(), ElementsAre(level.subChambers[0].get()));

    // A second run (the decal reader's) lists each sub-area once and replaces the chamber's own.
    covered.CreateGenerators(level.subChambers);
    EXPECT_THAT(covered.subChambers, ElementsAre(level.subChambers[0].get()));
    // The sub-area overrides only the background, yet the foreground generator lists it too.
    EXPECT_THAT(covered.ForegroundGenerator()->SubChambers(), ElementsAre(level.subChambers[0].get()));
    rooms.At(1).CreateGenerators(level.subChambers);
    // The second chamber ends at 164 and misses the sub-area, so a second run still leaves it with
    // the shared generator.
    EXPECT_EQ(rooms.At(1).ForegroundGenerator(), level.GeneralForegroundGenerator());
}

TEST(Chamber, LoadActivationAndHandOver)
{
    std::vector<std::string> calls;
    // Declared before the level so that the objects outlive it. Each is held by pointer, so its
    // address stays fixed while the vector grows.
    std::vector<std::unique_ptr<NotedThing>> things;
    SceneTesting::ScratchContent content;
    content.Level("rooms", ChamberMap({ChamberObject(1, Rect(0, 0, 128, 128)), ChamberObject(2, Rect(128, 0, 128, 128)),
                                       ChamberObject(3, Rect(0, 160, 128, 64))}));
    TestWorld world(content.Files());
    Level level;
    level.Initialize(world, false);
    // Stands in for the object layer's reader and gives each chamber one object during the load,
    // so the systems are there for the calls that end it.
    level.layerProcessors.objects = [&](Level* l, Reader::TiledObjectLayer*, LevelObjectSaveMode) {
        for (std::size_t i = 0; i < l->chambers.size(); ++i) {
            things.push_back(std::make_unique<NotedThing>(calls, "c" + std::to_string(i + 1)));
            l->chambers[i]->AddObject(*things.back(), 0, 0);
        }
    };
    ASSERT_TRUE(level.Load("rooms", nullptr));
    // Loading finishes chamber by chamber: each is deactivated and then told that the level is
    // ready, so none is active afterwards.
    EXPECT_THAT(calls, ElementsAre("c1.Deactivate", "c1.PostLevelLoad", "c2.Deactivate", "c2.PostLevelLoad",
                                   "c3.Deactivate", "c3.PostLevelLoad"));
    EXPECT_EQ(level.activeChamber, nullptr);

    // The camera's hand-over from the first chamber to the second.
    calls.clear();
    level.chambers[0]->Deactivate();
    level.chambers[1]->TakeOverIntersectingObjects();
    level.chambers[1]->Activate();
    // The systems of the other chambers do the handing over, not those of the new one. Chamber 3
    // is asked as well, although it was not the active one and does not touch chamber 2.
    EXPECT_THAT(calls, ElementsAre("c1.Deactivate", "c1.TakeOver 1->2", "c3.TakeOver 3->2", "c2.Activate"));
    EXPECT_EQ(level.activeChamber, level.chambers[1].get());

    // Hive places follow their chamber's systems; every pool of the level readies its swells.
    NotedPlace hive(calls, "hive");
    NotedWater pool(calls, "pool"), lake(calls, "lake");
    level.chambers[1]->hiveCheckpoints.push_back(&hive);
    level.water = {&pool, &lake};
    calls.clear();
    level.chambers[1]->Deactivate();
    level.chambers[1]->Activate();
    // Each chamber calls its systems before its hive places, and the swells are readied last and
    // only on activation.
    EXPECT_THAT(calls, ElementsAre("c2.Deactivate", "hive.Deactivate", "c2.Activate", "hive.Activate",
                                   "pool.PrecomputeSwells", "lake.PrecomputeSwells"));
    calls.clear();
    level.chambers[1]->UpdateObjects();
    level.chambers[1]->DrawPendingHivesCorruption();
    level.chambers[0]->UpdateObjects();
    // The chamber itself updates only its hive places. Its systems are missing here because they
    // run from the level's merged view, and the first chamber has no place to update.
    EXPECT_THAT(calls, ElementsAre("hive.Update", "hive.DrawPendingCorruption"));
    // Takes the local pools out, so the calls below run without them.
    level.water.clear();

    calls.clear();
    level.ReloadControls();
    // Chambers that are not active get the new locale as well.
    EXPECT_THAT(calls, ElementsAre("c1.ReloadLocale", "c2.ReloadLocale", "c3.ReloadLocale"));
    level.Dispose();
}

namespace {
struct Wired : GameObject {
    Zividuz::Gameplay::Logic::CircuitNode* node;
    Wired(uint32_t interfaces, Zividuz::Gameplay::Logic::CircuitNode* node) : GameObject(interfaces), node(node) {}
    Zividuz::Gameplay::Logic::CircuitNode* get_CircuitNode() override { return node; }
};
} // namespace

TEST(LevelNames, ObjectsNodesMarkersAndPolygons)
{
    ChamberLevel rooms({});
    Level& level = rooms.level;
    int anchor = 0;
    auto* node = reinterpret_cast<Zividuz::Gameplay::Logic::CircuitNode*>(&anchor); // only compared
    // The crate has a node but not the circuit interface, the door has both, and the last has
    // neither.
    Wired door(Zividuz::Engine::Interface::CIRCUIT_OBJECT, node), crate(0, node), other(0, nullptr);

    // An empty name is ignored, so the crate is stored once, under its real name.
    level.TryAddNamedObject("", &crate);
    level.TryAddNamedObject("door", &door);
    level.TryAddNamedObject("crate", &crate);
    level.TryAddNamedObject("door", &other);
    EXPECT_EQ(level.namedObjects.size(), 2u);
    EXPECT_EQ(level.FindObject("door"), &door);
    EXPECT_EQ(level.FindObject("nothing"), nullptr);
    // A name that is taken keeps its first object, and the clash goes to the script errors instead
    // of throwing.
    EXPECT_THAT(rooms.world.calls, ::testing::Contains("ScriptError Object already exists: door"));
    EXPECT_EQ(level.FindNode("door"), node);
    // The interface flag decides, not the node: without it the crate's node is not offered.
    EXPECT_EQ(level.FindNode("crate"), nullptr);
    EXPECT_EQ(level.FindNode("nothing"), nullptr);

    level.namedMarkers["spawn"] = Vector2(3, 4);
    Vector2 marker(9, 9);
    // A failed search leaves the caller's value as it was, while the form without an output gives
    // (0, 0).
    EXPECT_FALSE(level.FindMarker("exit", marker));
    EXPECT_EQ(marker, Vector2(9, 9));
    EXPECT_TRUE(level.FindMarker("spawn", marker));
    EXPECT_EQ(marker, Vector2(3, 4));
    EXPECT_EQ(level.FindMarker("exit"), Vector2(0, 0));
    EXPECT_EQ(level.FindMarker("spawn"), Vector2(3, 4));

    level.namedPolygons["pool"] = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)};
    std::vector<Vector2> polygon;
    EXPECT_FALSE(level.FindPolygon("lake", polygon));
    EXPECT_TRUE(level.FindPolygon("pool", polygon));
    EXPECT_EQ(polygon.size(), 3u);
}

TEST(MergedView, UpdateOrderPendingSystemsAndMerges)
{
    ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 128, 128)), ChamberObject(2, Rect(128, 0, 128, 128))});
    Level& level = rooms.level;
    // Shares the world's own list, so the noted calls can be ordered against those of the players,
    // humans and cocoons.
    std::vector<std::string>& calls = rooms.world.calls;
    NotedThing global(calls, "global"), inFirst(calls, "first"), inSecond(calls, "second"), late(calls, "late"),
        late2(calls, "late2"), again(calls, "again");
    // Each object gets a subtype of its own, because a kind present in both containers cannot be
    // merged.
    level.GlobalSystems()->AddObject(global, 0, 0);
    level.chambers[0]->AddObject(inFirst, 0, 1);
    level.chambers[1]->AddObject(inSecond, 0, 2);

    // Without a chamber the view holds the global systems alone.
    level.MergeSystemContainers(*level.GlobalSystems(), nullptr);
    EXPECT_EQ(level.MergedSystems().size(), 1u);
    level.MergeSystemContainers(*level.GlobalSystems(), level.chambers[0].get());
    ASSERT_EQ(level.MergedSystems().size(), 2u);
    EXPECT_EQ(level.Pass(ObjectLayers::UPDATE).size(), 2u);

    // Two level-wide objects of a new kind in one step make one system, inserted at the step's end.
    calls.clear();
    // The first object of the kind creates the system and the second joins it, so a single system
    // waits to be inserted.
    ObjectSystem& made = level.AddObject(late, 0, 5);
    EXPECT_EQ(&level.AddObject(late2, 0, 5), &made);
    level.AddObject(again, 0, 0); // its kind is in the view already
    EXPECT_THAT(level.SystemsToSync(), ElementsAre(&made));
    // The pass is unchanged until the step ends, so a system added in the middle of it cannot
    // disturb the walk through the list.
    EXPECT_EQ(level.Pass(ObjectLayers::UPDATE).size(), 2u);
    NotedWater pool(calls, "pool"), lake(calls, "lake");
    level.water = {&pool, &lake};
    level.UpdateObjects();
    level.water.clear();
    // Water moves between the players' two calls, and the merged systems come last. The late
    // system is absent because it joins only after this step, and the second chamber's because it
    // was not merged.
    EXPECT_THAT(calls, ElementsAre("players.PreUpdate", "pool.Update", "lake.Update", "players.Update",
                                   "humans.Update", "cocoons.Update", "global.Update", "first.Update"));
    EXPECT_TRUE(level.SystemsToSync().empty());
    // The global and first systems, plus the late one that the finished step has inserted.
    EXPECT_EQ(level.Pass(ObjectLayers::UPDATE).size(), 3u);
    calls.clear();
    level.PostPhysicsUpdateObjects();
    EXPECT_THAT(calls, ElementsAre("humans.PostPhysicsUpdate"));

    // A chamber's new system joins only while the chamber is the active one.
    NotedThing roomLate(calls, "roomLate");
    level.chambers[1]->AddObject(roomLate, 0, 6);
    // Merging with the first chamber did not activate it, so at this point no chamber is active
    // and the new system goes to its own chamber alone.
    EXPECT_TRUE(level.SystemsToSync().empty());
    level.chambers[0]->Activate();
    NotedThing roomLate2(calls, "roomLate2");
    level.chambers[0]->AddObject(roomLate2, 0, 7);
    EXPECT_EQ(level.SystemsToSync().size(), 1u);

    // Merging rebuilds the view from scratch.
    level.MergeSystemContainers(*level.GlobalSystems(), level.chambers[1].get());
    EXPECT_TRUE(level.SystemsToSync().empty());
    // The first chamber's systems drop out, including the one still waiting, and roomLate comes in
    // with its chamber.
    EXPECT_EQ(level.MergedSystems().size(), 4u); // global, late, second, roomLate
}

TEST(MergedView, AKindHeldByTheGlobalSystemsAndTheChamberIsAnError)
{
    ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 128, 128))});
    std::vector<std::string> calls;
    NotedThing a(calls, "a"), b(calls, "b");
    rooms.level.GlobalSystems()->AddObject(a, 0, 3);
    // The same subtype as the global object, which makes the two systems one kind.
    rooms.level.chambers[0]->AddObject(b, 0, 3);
    try {
        rooms.level.MergeSystemContainers(*rooms.level.GlobalSystems(), rooms.level.chambers[0].get());
        FAIL() << "merged";
    } catch (const LevelException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("of chamber 1 in level rooms is also one of the level's global systems"));
    }
}

TEST(CurrentChamber, PreparationMergesBindsAndPrunes)
{
    ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 128, 128)), ChamberObject(2, Rect(128, 0, 128, 128)),
                        ChamberObject(3, Rect(1300, 0, 100, 100))});
    Level& level = rooms.level;
    // Collects the log lines, which is how the test sees whether chambers were pruned.
    LineRecorder lines;
    NotedThing global(rooms.world.calls, "global"), inFirst(rooms.world.calls, "first");
    level.GlobalSystems()->AddObject(global, 0, 0);
    level.chambers[0]->AddObject(inFirst, 0, 1);

    level.PrepareChamber(level.chambers[0].get());
    EXPECT_EQ(level.CurrentChamber(), level.chambers[0].get());
    EXPECT_EQ(level.MergedSystems().size(), 2u);
    EXPECT_THAT(level.VisitedChambers(), ElementsAre(level.chambers[0].get()));
    // The layer points straight at the chamber's mask rather than at a copy, so the binding has to
    // change before that mask is given back.
    EXPECT_EQ(level.Foreground()->CollisionMask(), level.chambers[0]->foregroundCollision->mask.data());
    EXPECT_EQ(level.Background()->CollisionMask(), level.chambers[0]->backgroundCollision->mask.data());

    // The same chamber again: no merge (the pending system stays pending), no pruning.
    NotedThing late(rooms.world.calls, "late");
    level.AddObject(late, 0, 9);
    level.PrepareChamber(level.chambers[0].get());
    // A merge would have emptied this list, so the waiting system proves that none took place.
    EXPECT_EQ(level.SystemsToSync().size(), 1u);

    level.PrepareChamber(level.chambers[1].get());
    EXPECT_TRUE(level.SystemsToSync().empty());
    // The neighbour stays in the list, in the order of visits, and keeps its textures and masks.
    EXPECT_THAT(level.VisitedChambers(), ElementsAre(level.chambers[0].get(), level.chambers[1].get()));
    EXPECT_EQ(level.Foreground()->CollisionMask(), level.chambers[1]->foregroundCollision->mask.data());
    EXPECT_TRUE(lines.lines.empty());

    // The far chamber's keep area misses both others.
    level.PrepareChamber(level.chambers[2].get());
    EXPECT_THAT(level.VisitedChambers(), ElementsAre(level.chambers[2].get()));
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0], "Chambers pruned: 2");
    // Pruned chambers give their masks back with their textures; the current one holds its own.
    for (int i : {0, 1})
        EXPECT_FALSE(level.chambers[i]->foregroundCollision->IsAllocated() || level.chambers[i]->backgroundCollision->IsAllocated());
    EXPECT_EQ(level.Foreground()->CollisionMask(), level.chambers[2]->foregroundCollision->mask.data());
    EXPECT_TRUE(level.chambers[2]->backgroundCollision->IsAllocated());

    level.PrepareChamber(nullptr);
    EXPECT_TRUE(level.VisitedChambers().empty());
    // With no chamber the merge still runs: the global systems remain, now including the one that
    // had been waiting.
    EXPECT_EQ(level.MergedSystems().size(), 2u); // global and late
    EXPECT_EQ(level.Foreground()->CollisionMask(), nullptr);
    EXPECT_EQ(level.Background()->CollisionMask(), nullptr);
}

TEST(CurrentChamber, TexturesCoverTheTileAdjustedSizeIn256Pieces)
{
    ChamberTextureGraphics graphics(nullptr, 256, 257);
    EXPECT_EQ(graphics.TextureCols(), 1);
    // Rounded up: 256 fits one piece exactly, while 257 needs a second row for its last pixel.
    EXPECT_EQ(graphics.TextureRows(), 2);
    EXPECT_EQ(graphics.Textures().size(), 2u);
    EXPECT_FALSE(graphics.IsAllocated());
    // There is no graphics device here. The failure must leave the object unallocated, not half
    // made.
    EXPECT_THROW(graphics.Allocate(), LevelException);
    EXPECT_FALSE(graphics.IsAllocated());
}

TEST(CurrentChamber, TheDemoUpdatesOnlyTheCurrentChambersObjects)
{
    TestWorld world;
    Level level;
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("demo", nullptr));
    ASSERT_GE(level.chambers.size(), 2u);
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<NotedThing>> things;
    for (std::size_t i = 0; i < level.chambers.size(); ++i) {
        // Added after the load, so the list starts empty: the calls that end a load have already
        // gone by.
        things.push_back(std::make_unique<NotedThing>(calls, "room" + std::to_string(i + 1)));
        level.chambers[i]->AddObject(*things.back(), 0, 0);
    }
    Chamber* first = level.GetChamber({16, 16});
    Chamber* second = level.GetChamber({1000, 16});
    // Pins the two points to the chambers whose objects are named room1 and room2, which the
    // expected lists rely on.
    ASSERT_EQ(first, level.chambers[0].get());
    ASSERT_EQ(second, level.chambers[1].get());

    first->Activate();
    // Activation alone does not change the merged view. Without this step the update below would
    // not reach the chamber's systems.
    level.PrepareChamber(first);
    level.UpdateObjects();
    EXPECT_THAT(calls, ElementsAre("room1.Activate", "room1.Update"));

    calls.clear();
    first->Deactivate();
    second->TakeOverIntersectingObjects();
    second->Activate();
    level.PrepareChamber(second);
    level.UpdateObjects();
    // Room 1 gets no Update any more, because preparing the second chamber rebuilt the view
    // without its system.
    EXPECT_THAT(calls, ElementsAre("room1.Deactivate", "room1.TakeOver 1->2", "room3.TakeOver 3->2", "room2.Activate",
                                   "room2.Update"));
    // The objects and the list were declared after the level and would be destroyed first, so the
    // level is taken down by hand while they still exist.
    level.Dispose();
}

TEST(Chamber, FlashesAddUpPerChannelAndTransitionsReachEveryParallax)
{
    ChamberLevel rooms({ChamberObject(1, Rect(0, 0, 128, 128))});
    Chamber& room = rooms.At(0);
    room.AddSkyColor(Framework::Color(255, 0, 51), 0.5f);
    room.AddSkyColor(Framework::Color(255, 255, 0), 0.25f);
    room.AddAmbientColor(Framework::Color(0, 102, 255), 2.0f);
    // Each channel is scaled to 0..1, multiplied by the strength and added up: red is 0.5 + 0.25,
    // blue is 51 / 255 × 0.5 = 0.1.
    EXPECT_FLOAT_EQ(room.addedSkyColor.X, 0.75f);
    EXPECT_FLOAT_EQ(room.addedSkyColor.Y, 0.25f);
    EXPECT_FLOAT_EQ(room.addedSkyColor.Z, 0.1f);
    EXPECT_FLOAT_EQ(room.addedAmbientColor.X, 0.0f);
    EXPECT_FLOAT_EQ(room.addedAmbientColor.Y, 0.8f);
    // Not capped at 1: full blue at strength 2 stays 2.
    EXPECT_FLOAT_EQ(room.addedAmbientColor.Z, 2.0f);

    // The pictures differ only in their offset, so any difference in the results comes from that.
    const auto picture = [](Framework::Point offset) {
        auto layer = std::make_shared<ParallaxLayer>();
        layer->Initialize(nullptr, "hills", 0, Framework::Rectangle(0, 0, 64, 32), offset, 0, 0, false,
                          ParallaxType::SINGLE, 0, Framework::Color(0, 0, 0, 255), Framework::Color(200, 100, 0, 255),
                          Vector2(10, -20), true, Vector2(0, 0));
        return layer;
    };
    room.backgroundParallax = {picture({0, 0})};
    room.foregroundParallax = {picture({4, 2}), picture({8, 8})};
    room.SetParallaxTransition(0.5f);
    EXPECT_EQ(room.backgroundParallax[0]->displayPosition, Framework::Point(5, -10));
    // Half of the transition (10, -20) is (5, -10), added to the picture's own offset (4, 2).
    EXPECT_EQ(room.foregroundParallax[0]->displayPosition, Framework::Point(9, -8));
    EXPECT_EQ(room.foregroundParallax[1]->displayPosition, Framework::Point(13, -2));
    // Halfway between the two colours given above, channel by channel.
    EXPECT_EQ(room.foregroundParallax[1]->displayColor, Framework::Color(100, 50, 0, 255));
}
