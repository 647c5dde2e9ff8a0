// The decal, parallax, light, water, verlet, fog and ambient-sound layers of a map.
#include "LevelTestSupport.h"

#include "scene/Chamber.h"
#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Vector2;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::GameSystem;
using Zividuz::Engine::MakeOwned;
using Zividuz::Engine::Owned;
using Zividuz::Physics::CollisionMask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Declared ahead because the two types need each other: MadeSystem keeps pointers to Made, and
// Made::CreateParentObjectSystem constructs a MadeSystem.
struct Made;

// The objects a creator made, by kind, in one system per kind.
class MadeSystem : public ObjectSystemOf<Made> {
public:
    // The order is FOG whatever kind of object the system will hold, so two of these systems can
    // differ by subtype alone. In() checks that the subtype is 0.
    MadeSystem(uint32_t subtype) : ObjectSystemOf<Made>(ObjectTypeOrder::FOG, subtype) {}
    int32_t EntitiesCount() const override { return static_cast<int32_t>(objects.size()); }
    // Keeps the bare address and takes no ownership, so an entry is good while the object itself
    // lives. The list keeps the order of joining, which In() passes on to the tests.
    void Add(Made& object) override { objects.push_back(&object); }
    void InitializeForLoad(GameSystem&) override {}
    std::vector<Made*> objects;
};

// The water layer needs a LevelWater of its creator.
struct Made : GameObject, LevelWater {
    void Update() override {}
    void PrecomputeSwells() override {}
    const Zividuz::Engine::AABB& Box() const override { return box; }
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    // Nothing here sets it, so Box() reports an empty box at the origin. It has to be a member
    // because Box() returns a reference that outlives the call.
    Zividuz::Engine::AABB box{};
    std::string kind;
    // A creation fills the one argument member that fits its kind, and the other four keep their
    // defaults. Check the kind, as the tests do through Kinds(), before reading one of them.
    WaterArguments water;
    FogArguments fog;
    VerletArguments verlet;
    LampStripArguments lampStrip;
    TreeArguments tree;
    // Returning a MadeSystem is what lets In() tell the systems of these fakes from the chamber's
    // others by their type.
    ObjectSystem* CreateParentObjectSystem(GameSystem*, uint32_t subtype) override { return new MadeSystem(subtype); }
};

// Records every creation in order.
struct Recorder {
    // The Owned handle goes to the caller of the creator, so these pointers are valid while the
    // level keeps its objects. The tests read them while the fixture still stands.
    std::vector<Made*> made;
    // Each creator captures this Recorder, so it must stay at its address for as long as the level
    // may create objects. The inner lambdas hold the arguments by reference, which works because
    // Note runs them before it returns.
    void Install(ObjectCreators& c)
    {
        c.Set<WaterArguments>([this](GameSystem*, const WaterArguments& a) { return Note("water", [&](Made& m) { m.water = a; }); });
        c.Set<FogArguments>([this](GameSystem*, const FogArguments& a) { return Note("fog", [&](Made& m) { m.fog = a; }); });
        c.Set<VerletArguments>(
            [this](GameSystem*, const VerletArguments& a) { return Note("verlet", [&](Made& m) { m.verlet = a; }); });
        c.Set<LampStripArguments>([this](GameSystem*, const LampStripArguments& a) {
            return Note("lamp", [&](Made& m) { m.lampStrip = a; });
        });
        c.Set<TreeArguments>([this](GameSystem*, const TreeArguments& a) { return Note("tree", [&](Made& m) { m.tree = a; }); });
    }
    // Makes the object, lets fill copy the arguments into it and records its address before
    // ownership passes to the caller. Taken any later, the address would come from a handle that
    // has already been moved from.
    Owned<GameObject> Note(const char* kind, const std::function<void(Made&)>& fill)
    {
        auto m = MakeOwned<Made>();
        m->kind = kind;
        fill(*m);
        made.push_back(m.get());
        return m;
    }
    // Gives the kinds in creation order, so one comparison checks how many objects were made, of
    // which kind and in which sequence.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> out;
        for (const Made* m : made)
            out.push_back(m->kind);
        return out;
    }
};

// A property that a map object leaves out takes the value given for its type here: a Chamber_Decal
// without a Sprite gets "decal" and a Parallax without a Type is "single". A type with an empty
// list supplies nothing, so there the outcome rests with the reader alone.
const char* objectTypes = R"([
 {"name": "Chamber", "properties": []}, {"name": "Marker", "properties": []},
 {"name": "Chamber_Decal", "properties": [{"name": "Sprite", "type": "string", "value": "decal"}]},
 {"name": "Parallax", "properties": [{"name": "Type", "type": "string", "value": "single"},
                                     {"name": "Texture", "type": "string", "value": "sky"}]},
 {"name": "Light", "properties": []}, {"name": "Water", "properties": []}, {"name": "Fog", "properties": []},
 {"name": "Eternal_Fog", "properties": [{"name": "ScaleX", "type": "float", "value": 1},
                                        {"name": "ScaleY", "type": "float", "value": 1}]},
 {"name": "Ambient_Sound", "properties": []}, {"name": "Verlet", "properties": []},
 {"name": "Verlet_Plant", "properties": []}, {"name": "Tree", "properties": []},
 {"name": "Verlet_Lamp_Strip", "properties": []}
])";

// The value is pasted in as raw JSON, so a string must bring its own quotes. That is why the
// colour properties in the tests are written with escaped quotes inside the C++ literal.
std::string Prop(const std::string& name, const std::string& type, const std::string& value)
{
    return R"({"name":")" + name + R"(","type":")" + type + R"(","value":)" + value + "}";
}
// Adds the quotes but escapes nothing. A backslash followed by n in the value therefore reaches
// the JSON as an escape and is read as a line break, which the Texture tests use to give several
// lines.
std::string Text(const std::string& name, const std::string& value) { return Prop(name, "string", "\"" + value + "\""); }
// std::to_string writes six decimals and no exponent: 0.25 becomes 0.250000, and a value below a
// millionth would come out as zero.
std::string Float(const std::string& name, double value) { return Prop(name, "float", std::to_string(value)); }
std::string Int(const std::string& name, int value) { return Prop(name, "int", std::to_string(value)); }
// Written as the bare JSON words true and false; in quotes they would be strings.
std::string Bool(const std::string& name, bool value) { return Prop(name, "bool", value ? "true" : "false"); }

// One Tiled object; extra holds further keys (rotation, polyline).
std::string Obj(int id, const std::string& name, const std::string& type, double x, double y, double w, double h,
                const std::vector<std::string>& properties = {}, const std::string& extra = "")
{
    std::string props;
    for (const std::string& p : properties)
        props += (props.empty() ? "" : ",") + p;
    // The comma before extra is added here, so extra must be bare "key":value text without one of
    // its own. An object with no properties still gets an empty properties array.
    return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","type":")" + type + R"(","x":)" +
           std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" + std::to_string(w) + R"(,"height":)" +
           std::to_string(h) + (extra.empty() ? "" : "," + extra) + R"(,"properties":[)" + props + "]}";
}

// Three chambers on a 640 × 320 map: A (0, 0)-(192, 160), B (208, 0)-(400, 160) and
// C (0, 200)-(96, 300).
using Layers = std::map<std::string, std::vector<std::string>>;

// Builds the map, loads it and keeps everything the load touched. The order of the members
// matters: world is constructed from content, and since members are destroyed in reverse, level
// goes before the recorder its creators point to and before the world it was initialised with.
struct LayerLevel {
    SceneTesting::ScratchContent content;
    TestWorld world{content.Files()};
    Recorder recorder;
    Level level;
    // Constructed before the constructor's body runs, so the messages of the load in that body are
    // caught too.
    LineRecorder lines;

    // The whole load happens here, so a test finds a finished level or gets an exception. The
    // adjust function sees the level when it is initialised and has its creators but has read
    // nothing yet, which makes it the place to swap a layer processor or a creator.
    explicit LayerLevel(const Layers& layers, const std::function<void(Level&)>& adjust = {},
                        const std::vector<std::string>& chamberProperties = {})
    {
        SceneTesting::WriteText(content.dir.Path() / "ObjectTypes/object_types.json", objectTypes);
        std::string zeros;
        // 40 × 20 tiles of 16 pixels give the 640 × 320 map. Every id is 0, so the chambers hold
        // no tiles.
        for (int i = 0; i < 40 * 20; ++i)
            zeros += i ? ",0" : "0";
        std::string text = SceneTesting::FourFixedLayers(zeros, 40, 20);
        // Works on a copy because the caller's map is const and some tests load the same layers
        // twice, fresh and restored.
        Layers all = layers;
        // Assigned, not inserted, so a Chambers entry passed in by a test would be replaced. The
        // order of the three objects is what A(), B() and C() index by.
        all["Chambers"] = {Obj(1, "A", "Chamber", 0, 0, 192, 160, chamberProperties),
                           Obj(2, "B", "Chamber", 208, 0, 192, 160), Obj(3, "C", "Chamber", 0, 200, 96, 100)};
        // try_emplace leaves a layer given by the test as it is and adds an empty one where the
        // name is absent. Decals and AmbientSounds are not in the list, so they appear in the map
        // just when a test supplies them.
        for (const char* required : {"Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
            all.try_emplace(required);
        // std::map walks its keys in sorted order, so the layers stand in the file by name and not
        // as the test wrote them. AmbientSounds thus comes before Chambers, and its sounds must
        // find their chamber all the same.
        for (const auto& [name, objects] : all) {
            std::string list;
            for (const std::string& o : objects)
                list += (list.empty() ? "" : ",") + o;
            // Each object layer starts with a comma because it follows the four fixed layers, or
            // another object layer, in the same array.
            text += R"(,{"name":")" + name + R"(","type":"objectgroup","objects":[)" + list + "]}";
        }
        const char* header = R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])";
        content.Level("rooms", SceneTesting::MapText(text, "", header, false));
        // The sequence is Initialize, Install, adjust, Load. Since adjust comes after Install it
        // can remove or replace a recording creator, as the water test does, and Load then meets
        // the changed set.
        level.Initialize(world, false);
        recorder.Install(level.objectCreators);
        if (adjust)
            adjust(level);
        // A load that returns false is turned into an exception too, so Failure() reports it with
        // this text and does not mistake it for a success.
        if (!level.Load("rooms", nullptr))
            throw std::runtime_error("rooms did not load");
    }
    // Disposes the level while the world, the content and the recorder still exist, as members are
    // destroyed after the destructor's body.
    ~LayerLevel() { level.Dispose(); }
    // at() throws if the chamber was not read, so a broken load shows as an exception and not as a
    // wild reference.
    Chamber& A() { return *level.chambers.at(0); }
    Chamber& B() { return *level.chambers.at(1); }
    Chamber& C() { return *level.chambers.at(2); }
    // Collects the recorded objects that joined this chamber, system by system and in joining
    // order. Systems of other types fail the cast and are passed over.
    std::vector<Made*> In(Chamber& chamber)
    {
        std::vector<Made*> out;
        for (const auto& system : chamber.AllSystems())
            if (auto* made = dynamic_cast<MadeSystem*>(system.get())) {
                EXPECT_EQ(made->objectType.subtype, 0u);
                out.insert(out.end(), made->objects.begin(), made->objects.end());
            }
        return out;
    }
};

// The message a load fails with.
std::string Failure(const Layers& layers, const std::function<void(Level&)>& adjust = {})
{
    try {
        // The constructor does the load, so nothing needs to be called on the object; it is
        // destroyed at once if the load succeeds.
        LayerLevel failing(layers, adjust);
    } catch (const std::exception& e) {
        // The text is copied into the returned string while the exception is still alive.
        return e.what();
    }
    // An empty string means that the load went through, so a comparison with an expected message
    // fails as it should.
    return "";
}

// Runs one reader of the level as on a restored level (the chambers still come from the map).
std::function<void(Level&)> Restored(Reader::LayerProcessorConfig::ObjectLayerProcessor Reader::LayerProcessorConfig::*entry)
{
    // The member pointer picks which processor to wrap, so only that layer is read as restored.
    // Calls for different processors can be combined on one level, as the light test does.
    return [entry](Level& level) {
        // The original has to be copied out before the slot is overwritten. Looked up later, the
        // slot would hold the wrapper, which would then call itself without end.
        auto reader = level.layerProcessors.*entry;
        // The mode passed in by the level is ignored and SAVE_PROGRESS handed on in its place.
        level.layerProcessors.*entry = [reader](Level* l, Reader::TiledObjectLayer* layer, LevelObjectSaveMode) {
            reader(l, layer, LevelObjectSaveMode::SAVE_PROGRESS);
        };
    };
}

} // namespace

TEST(DecalLayer, DecalsJoinTheChamberOfTheirCentreAndTheGeneratorsAreBuiltAgain)
{
    const std::vector<std::string> overriding = {Bool("OverrideBgGenerator", true)};
    // Shared by both loads below: each run of watch overwrites it with the count of chamber A as
    // it stood right after the Chambers layer was read.
    uint32_t afterChambers = 0;
    const auto watch = [&](Level& level) {
        auto chambers = level.layerProcessors.chambers;
        // The old processor is captured by value because the local copy is gone when watch
        // returns, while the wrapper runs later, during Load. The count outlives the load, so a
        // reference is enough for it.
        level.layerProcessors.chambers = [&, chambers](Level* l, Reader::TiledObjectLayer* layer, LevelObjectSaveMode m) {
            chambers(l, layer, m);
            afterChambers = l->chambers[0]->GeneratorBuilds();
        };
    };
    // Decal 5 lies in A. Decal 6 has its centre at (504, 304), beyond every chamber, and decal 7
    // has it at (200, 12), in the 16 pixel gap between A's right side at 192 and B's left side at
    // 208. Both are dropped with a log line.
    LayerLevel rooms({{"Decals",
                       {Obj(5, "moss", "Chamber_Decal", 40, 50, 20, 10, {Prop("Color", "color", "\"#ff102030\"")},
                            R"("rotation":90)"),
                        Obj(6, "", "Chamber_Decal", 500, 300, 8, 8), Obj(7, "lost", "Chamber_Decal", 198, 10, 4, 4)}}},
                     watch, overriding);
    ASSERT_EQ(rooms.A().decals.size(), 1u);
    const ChamberDecal& decal = rooms.A().decals[0];
    EXPECT_EQ(decal.sprite, "decal"); // from the object type
    // The map writes colours with alpha first, so #ff102030 is alpha ff, red 10, green 20 and blue
    // 30, while the Color constructor takes alpha last.
    EXPECT_EQ(decal.color, Framework::Color(0x10, 0x20, 0x30, 0xff));
    // About the turned object's centre (35, 60), a quarter turn: 10 wide, 20 high.
    EXPECT_NEAR(decal.aabb.minX, 30, 1e-4);
    EXPECT_NEAR(decal.aabb.maxX, 40, 1e-4);
    EXPECT_NEAR(decal.aabb.minY, 50, 1e-4);
    EXPECT_NEAR(decal.aabb.maxY, 70, 1e-4);
    EXPECT_TRUE(rooms.B().decals.empty());
    EXPECT_THAT(rooms.lines.lines, Contains(HasSubstr("Decal object 6 \"\" lies in no chamber")));
    EXPECT_THAT(rooms.lines.lines, Contains(HasSubstr("Decal object 7 \"lost\" lies in no chamber")));
    ASSERT_GT(afterChambers, 0u);
    // The decals arrive after the chamber has built its generators, so a chamber that overrides
    // the background generator must build once more to take them in.
    EXPECT_EQ(rooms.A().GeneratorBuilds(), afterChambers + 1); // built a second time

    LayerLevel plain({}, watch, overriding);
    // The count was taken anew during this second load. Without a Decals layer nothing may build
    // again after the chambers, even with the override set.
    EXPECT_EQ(plain.A().GeneratorBuilds(), afterChambers); // only once

    // The object at (900, 900) is outside every chamber and still stops the load, so this layer
    // tests the type before it looks for a chamber.
    EXPECT_EQ(Failure({{"Decals", {Obj(8, "", "Light", 900, 900, 4, 4)}}}), "Unsupported object type \"Light\" of object 8 \"\" in layer Decals of rooms.json.");
}

TEST(ParallaxLayer, ImagesAreSharedByTheChambersTheyOverlapAndTheSideIsTheirOwn)
{
    // Object 11 spans x 150 to 250 and so meets both A, which ends at 192, and B, which starts at
    // 208. Object 12 is dropped for its empty texture and object 13 for meeting no chamber. The
    // second layer shows that the name ParallaxFront+ is read as parallax too.
    LayerLevel rooms({{"Parallax",
                       {Obj(10, "first", "Parallax", 10, 10, 50, 50, {Text("Texture", "hills")}),
                        Obj(11, "shared", "Parallax", 150, 20, 100, 40,
                            {Text("Texture", " far/a \\n far/b\\n"), Float("Depth", 0.5), Bool("FlipX", true),
                             Bool("FlipY", true), Text("Type", "repeat_x"), Int("OffsetX", 3), Int("OffsetY", -2)}),
                        Obj(12, "empty", "Parallax", 10, 10, 50, 50, {Text("Texture", "")}),
                        Obj(13, "nowhere", "Parallax", 600, 300, 10, 10)}},
                      {"ParallaxFront+",
                       {Obj(14, "behind", "Parallax", 220, 30, 10, 10,
                            {Bool("IsBackground", true), Text("Type", "sideways"), Bool("FlipY", true)}),
                        Obj(15, "turned", "Parallax", 100, 170, 100, 10, {}, R"("rotation":90)")}}});
    ASSERT_EQ(rooms.A().foregroundParallax.size(), 2u);
    ASSERT_EQ(rooms.B().foregroundParallax.size(), 1u);
    // This image is second in A's list and first in B's. It holds one n for both, and the chamber
    // that took it last, B, has set it to 0.
    const auto& shared = rooms.A().foregroundParallax[1];
    EXPECT_EQ(shared, rooms.B().foregroundParallax[0]); // one object
    EXPECT_EQ(shared->n, 0);                            // its index in the second chamber's list
    EXPECT_EQ(rooms.A().foregroundParallax[0]->n, 0);
    EXPECT_EQ(shared->type, ParallaxType::REPEAT_X);
    // The two flips add up as bits: 1 for FlipX and 2 for FlipY. Object 14, with FlipY alone,
    // gives 2 below.
    EXPECT_EQ(shared->spriteEffects, 3);
    EXPECT_EQ(shared->depth, 0.5f);
    EXPECT_EQ(shared->offset, Framework::Point(3, -2));
    EXPECT_EQ(shared->rect, Framework::Rectangle(150, 20, 100, 40));
    // The texture text is split at line breaks, each line is trimmed, the empty piece after the
    // last break is left out, and the folder is put in front.
    EXPECT_THAT(shared->FramePaths(), ElementsAre("Textures/Parallaxes/far/a", "Textures/Parallaxes/far/b"));
    EXPECT_EQ(shared->textureName, "Textures/Parallaxes/far/b");
    EXPECT_EQ(rooms.A().foregroundParallax[0]->type, ParallaxType::SINGLE); // the type's default

    ASSERT_EQ(rooms.B().backgroundParallax.size(), 1u);
    // The type "sideways" is not a known name and becomes NONE without failing the load; a missing
    // type would have been filled in as "single".
    EXPECT_EQ(rooms.B().backgroundParallax[0]->type, ParallaxType::NONE);
    EXPECT_EQ(rooms.B().backgroundParallax[0]->spriteEffects, 2);
    EXPECT_THAT(rooms.B().backgroundParallax[0]->FramePaths(), ElementsAre("Textures/Parallaxes/sky"));
    // Turned about its top-left corner it reaches down into C; unturned it would meet no chamber.
    ASSERT_EQ(rooms.C().foregroundParallax.size(), 1u);
    // Turned by 90 degrees about (100, 170), the 100 × 10 image covers x 90 to 100 and y 170 to
    // 270, so it meets C at x 90 to 96. Unturned it would lie at y 170 to 180, between A's bottom
    // at 160 and C's top at 200.
    EXPECT_NEAR(rooms.C().foregroundParallax[0]->rotation, 1.5707963f, 1e-5);

    EXPECT_EQ(Failure({{"Parallax", {Obj(16, "", "Light", 900, 900, 4, 4)}}}),
              "Unsupported object type \"Light\" of object 16 \"\" in layer Parallax of rooms.json.");
    // A box this far out is refused with an error. It is not treated like object 13, which merely
    // meets no chamber and is left out.
    EXPECT_EQ(Failure({{"Parallax", {Obj(18, "far", "Parallax", 1e12, 10, 5, 5)}}}),
              "The box of object 18 \"far\" in layer Parallax of rooms.json lies outside any level: 1e+12 pixels.");
    // A texture may not leave its folder: parent steps are refused at the start and in the middle
    // of a path, and so is a leading slash. The last case has a good first line and a bad second
    // one, so each line must be tested.
    for (const char* line : {"../secret", "/etc/passwd", "a/../../b", "ok\\n.."})
        EXPECT_THAT(Failure({{"Parallax", {Obj(17, "bad", "Parallax", 10, 10, 5, 5, {Text("Texture", line)})}}}),
                    HasSubstr("of object object 17 \"bad\""))
            << line;
}

TEST(LightLayer, TheTypeIsTestedBeforeTheChamberAndLightsOutsideAreDropped)
{
    // Both lights have no size, so the point itself decides: (50, 50) is in A, and (600, 300) is
    // in no chamber and adds no seed.
    LayerLevel rooms({{"Lights",
                       {Obj(20, "lamp", "Light", 50, 50, 0, 0,
                            {Prop("Color", "color", "\"#ff808080\""), Float("Radius", 120), Float("Bleeding", 0.25),
                             Float("Intensity", 2), Bool("IsCastingShadows", true)}),
                        Obj(21, "outside", "Light", 600, 300, 0, 0, {Float("Radius", 9)})}}});
    ASSERT_EQ(rooms.A().staticLights.size(), 1u);
    const StaticLightSeed& light = rooms.A().staticLights[0];
    EXPECT_EQ(light.position, Vector2(50, 50));
    EXPECT_EQ(light.radius, 120);
    EXPECT_EQ(light.bleeding, 0.25f);
    EXPECT_EQ(light.intensity, 2);
    EXPECT_TRUE(light.isCastingShadows);
    EXPECT_EQ(light.color, Framework::Color(0x80, 0x80, 0x80, 0xff));
    EXPECT_EQ(light.initialVertices, 63);
    EXPECT_EQ(light.mode, StaticLightSeed::MeshMode::UPDATE_MESH_ON_INIT);
    // Rules out that the dropped light was given to another chamber.
    for (Chamber* c : {&rooms.B(), &rooms.C()})
        EXPECT_TRUE(c->staticLights.empty());

    // The Water object is outside every chamber, yet its type is still reported. The fog and sound
    // layers look for the chamber first and would skip it.
    EXPECT_EQ(Failure({{"Lights", {Obj(22, "", "Water", 900, 900, 4, 4)}}}), "Unsupported object type \"Water\" of object 22 \"\" in layer Lights of rooms.json.");

    // Neither lights nor parallax images are kept with a level's progress.
    LayerLevel restored({{"Lights", {Obj(20, "lamp", "Light", 50, 50, 0, 0)}},
                         {"Parallax", {Obj(10, "p", "Parallax", 10, 10, 50, 50)}}},
                        [](Level& level) {
                            // Each call replaces a different processor, so the two wrappers do not
                            // disturb each other and both layers are read as restored.
                            Restored(&Reader::LayerProcessorConfig::lights)(level);
                            Restored(&Reader::LayerProcessorConfig::parallax)(level);
                        });
    EXPECT_EQ(restored.A().staticLights.size(), 1u);
    EXPECT_EQ(restored.A().foregroundParallax.size(), 1u);
}

TEST(WaterLayer, WaterNeedsNoChamberIsNamedAndARestoredLevelReadsNone)
{
    // The pool at (600, 300) lies in none of the three chambers; it must be made nevertheless,
    // listed in level.water and found by its name.
    LayerLevel rooms({{"Water",
                       {Obj(30, "pool", "Water", 600, 300, 30, 12,
                            {Float("LevelChangeOnReceive", 16), Float("LevelChangeSpeed", 0.5), Bool("HotSpring", true),
                             Float("WindMultiplier", 2)})}}});
    ASSERT_THAT(rooms.recorder.Kinds(), ElementsAre("water"));
    const Made* pool = rooms.recorder.made[0];
    EXPECT_EQ(pool->water.position, Vector2(600, 300));
    EXPECT_EQ(pool->water.width, 30);
    EXPECT_EQ(pool->water.height, 12);
    EXPECT_EQ(pool->water.levelChangeOnReceive, 16);
    EXPECT_EQ(pool->water.levelChangeSpeed, 0.5f);
    EXPECT_TRUE(pool->water.hotSpring);
    EXPECT_EQ(pool->water.windMultiplier, 2);
    EXPECT_THAT(rooms.level.water, ElementsAre(pool));
    EXPECT_EQ(rooms.level.FindObject("pool"), pool);

    // This pool stands inside A, so its absence comes from the restored mode and not from its
    // position.
    LayerLevel restored({{"Water", {Obj(30, "pool", "Water", 10, 10, 30, 12)}}},
                        Restored(&Reader::LayerProcessorConfig::water));
    EXPECT_TRUE(restored.recorder.made.empty());
    EXPECT_TRUE(restored.level.water.empty());

    EXPECT_EQ(Failure({{"Water", {Obj(31, "", "Fog", 10, 10, 4, 4)}}}), "Unsupported object type \"Fog\" of object 31 \"\" in layer Water of rooms.json.");
    // Adjust runs after the recorder's creators are installed, so removing the one for water
    // leaves the reader with nothing to call.
    EXPECT_EQ(Failure({{"Water", {Obj(32, "w", "Water", 10, 10, 4, 4)}}},
                      [](Level& level) { level.objectCreators.Remove(ObjectTypeOrder::WATER); }),
              "No creator is registered for object type WATER (object 32 \"w\" in layer Water).");
    EXPECT_THAT(Failure({{"Water", {Obj(33, "w", "Water", 10, 10, 4, 4)}}},
                        [](Level& level) {
                            // A plain GameObject is not a LevelWater. The reader must notice this
                            // and fail, because it could not add the object to level.water.
                            level.objectCreators.Set<WaterArguments>(
                                [](GameSystem*, const WaterArguments&) { return MakeOwned<GameObject>(); });
                        }),
                HasSubstr("in layer Water is no water."));
}

TEST(FogLayer, FogAndEternalFogJoinTheirChamberAndARestoredLevelReadsBoth)
{
    // Objects 40 and 42 fall in A, 41 and 44 in B. The layer name Fog++ is read as fog too, or B
    // would have no eternal fog.
    const Layers layers{
        {"Fog",
         {Obj(40, "mist", "Fog", 20, 30, 40, 20,
              {Text("Type", "snow"), Prop("Color", "color", "\"#80ffffff\""), Int("SpeedPowerX", 2), Int("SpeedPowerY", -1),
               Int("SpeedDirectionX", 1), Int("SpeedDirectionY", 3), Float("OffsetX", 1.5), Float("OffsetY", -2)}),
          Obj(41, "", "Fog", 250, 30, 10, 10, {Text("Type", "drizzle")}),
          Obj(42, "", "Eternal_Fog", 10, 20, 100, 50, {Float("ScaleX", 2), Prop("Color", "color", "\"#ff00ff00\"")}),
          Obj(43, "", "Light", 600, 300, 4, 4)}}, // outside every chamber: skipped before its type is tested
        {"Fog++", {Obj(44, "", "Eternal_Fog", 220, 10, 10, 10)}}};
    // The same expectations run for both modes, which is how the test shows that fog is read from
    // the map again on a restored level.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restored" : "fresh");
        // The fresh case passes an empty std::function, spelled out so that both branches of the
        // conditional have one type.
        LayerLevel rooms(layers, restore ? Restored(&Reader::LayerProcessorConfig::fog) : std::function<void(Level&)>());
        ASSERT_THAT(rooms.recorder.Kinds(), ElementsAre("fog", "fog"));
        const Made* mist = rooms.recorder.made[0];
        EXPECT_EQ(mist->fog.type, FogType::SNOW);
        EXPECT_EQ(mist->fog.rect.position, Vector2(20, 30));
        EXPECT_EQ(mist->fog.rect.size, Vector2(40, 20));
        // Alpha comes first in the map, so the 80 of #80ffffff is the last argument here.
        EXPECT_EQ(mist->fog.color, Framework::Color(0xff, 0xff, 0xff, 0x80));
        EXPECT_EQ(mist->fog.speed, Framework::Point(2, -1));
        EXPECT_EQ(mist->fog.speedDirection, Framework::Point(1, 3));
        EXPECT_EQ(mist->fog.offset, Vector2(1.5f, -2));
        // The type "drizzle" is not a known name and falls back to LAYERS.
        EXPECT_EQ(rooms.recorder.made[1]->fog.type, FogType::LAYERS);
        EXPECT_THAT(rooms.In(rooms.A()), ElementsAre(mist));
        EXPECT_THAT(rooms.In(rooms.B()), ElementsAre(rooms.recorder.made[1]));
        EXPECT_EQ(rooms.level.FindObject("mist"), nullptr); // fog is not named

        ASSERT_EQ(rooms.A().eternalFogs.size(), 1u);
        const EternalFog& fog = rooms.A().eternalFogs[0];
        // The object covers x 10 to 110 with its centre at 60. ScaleX 2 makes it 200 wide, so it
        // starts at 60 - 100 = -40, left of the chamber's own edge. ScaleY keeps its default of 1,
        // so y and height are unchanged.
        EXPECT_EQ(fog.rectangle.position, Vector2(-40, 20)); // grown about its centre
        EXPECT_EQ(fog.rectangle.size, Vector2(200, 50));
        EXPECT_EQ(fog.pivotPosition, Vector2(60, 45)); // the centre
        EXPECT_EQ(fog.color, Framework::Color(0, 0xff, 0, 0xff));
        EXPECT_TRUE(rooms.A().eternalFogsRenderer->IsOccupied());
        // One eternal fog is one quad, drawn as two triangles of three vertices.
        EXPECT_EQ(rooms.A().eternalFogsRenderer->VertexBuffers().Vertices().size(), 6u);
        EXPECT_EQ(rooms.B().eternalFogs.size(), 1u);
        EXPECT_FALSE(rooms.C().eternalFogsRenderer->IsOccupied());
    }
    // Inside a chamber the same type does stop the load, in contrast to object 43 above.
    EXPECT_EQ(Failure({{"Fog", {Obj(45, "", "Light", 10, 10, 4, 4)}}}), "Unsupported object type \"Light\" of object 45 \"\" in layer Fog of rooms.json.");
}

TEST(AmbientSoundLayer, SoundsGetTheirRadiusAndAnEmptyPathMakesNone)
{
    // Object 51 is in A but has an empty path, so it adds nothing. Object 52 has a type this layer
    // does not know but is outside every chamber, so it is passed over before the type matters.
    LayerLevel rooms({{"AmbientSounds",
                       {Obj(50, "hum", "Ambient_Sound", 20, 40, 64, 32,
                            {Text("SoundPath", "machines/hum"), Float("MaxDistanceScale", 2), Float("Depth", 3),
                             Float("Volume", 0.75), Float("Occlusion", 0.5), Float("MinDistanceRatio", 0.25),
                             Int("TimelineMilliseconds", 1500)}),
                        Obj(51, "quiet", "Ambient_Sound", 20, 40, 64, 32, {Text("SoundPath", "")}),
                        Obj(52, "", "Light", 600, 300, 4, 4)}}});
    ASSERT_EQ(rooms.A().ambientSounds.size(), 1u);
    const AmbientSound& hum = rooms.A().ambientSounds[0];
    EXPECT_EQ(hum.soundPath, "machines/hum");
    EXPECT_EQ(hum.radius, 48);
    // 20 + 64 / 2 = 52 and 40 + 32 / 2 = 56; Z is the Depth property as given.
    EXPECT_EQ(hum.position.X, 52); // the centre
    EXPECT_EQ(hum.position.Y, 56);
    EXPECT_EQ(hum.position.Z, 3);
    EXPECT_EQ(hum.volume, 0.75f);
    EXPECT_EQ(hum.occlusion, 0.5f);
    EXPECT_EQ(hum.minDistanceRatio, 0.25f);
    EXPECT_EQ(hum.timeline, 1500);
    EXPECT_EQ(hum.soundDescription, nullptr); // no sound system without a game
    // The same type at (10, 10), inside A, is an error.
    EXPECT_EQ(Failure({{"AmbientSounds", {Obj(53, "", "Light", 10, 10, 4, 4)}}}),
              "Unsupported object type \"Light\" of object 53 \"\" in layer AmbientSounds of rooms.json.");
}

TEST(VerletLayer, RopesPlantsTreesAndLampStrips)
{
    // Points are offsets from the object's position. For an object at (10, 20) the ends are (10,
    // 20) and (40, 120), and the length along the line is 50 + 60 = 110, more than the straight
    // distance between the ends.
    const std::string rope = R"("polyline":[{"x":0,"y":0},{"x":30,"y":40},{"x":30,"y":100}])";
    const std::vector<std::string> settings = {Int("SegmentLength", 6), Float("Hardness", 0.5), Float("LeafProbability", 0.1),
                                               Float("SpringForce", 2), Bool("EqualWeightDistribution", true),
                                               Text("Sprite", "cord"), Text("LeafSprite", "leaf"),
                                               Float("MassMultiplier", 3), Float("BuoyancyMultiplier", 4),
                                               Float("WindMultiplier", 5), Bool("FixA", true)};
    // The plant takes all the rope's settings and adds a seed, so any other difference between the
    // two results comes from the reader.
    auto plant = settings;
    plant.push_back(Int("Seed", 9));
    const Layers layers{{"Verlets",
                         {Obj(60, "rope", "Verlet", 10, 20, 0, 0, settings, rope),
                          Obj(61, "plant", "Verlet_Plant", 10, 20, 0, 0, plant, rope),
                          Obj(62, "oak", "Tree", 50, 100, 0, 0,
                              {Text("CrownBaseSprite", "crown"), Text("CrownSprite2", "two"), Int("TrunkSegmentLength", 7),
                               Int("SegmentLength", 99), Text("TrunkSprite", "bark")},
                              R"("polyline":[{"x":0,"y":0},{"x":0,"y":-40}])"),
                          Obj(63, "strip", "Verlet_Lamp_Strip", 220, 10, 0, 0,
                              {Bool("IsOn", true), Bool("FixB", true), Prop("ColorC", "color", "\"#ff0000ff\"")},
                              R"("polyline":[{"x":0,"y":0},{"x":50,"y":0}])"),
                          Obj(64, "", "Light", 20, 20, 4, 4),
                          Obj(65, "away", "Verlet", 600, 300, 0, 0, {}, rope)}}};
    LayerLevel rooms(layers);
    // Object 64, a Light without a polyline, makes nothing and does not stop the load; object 65
    // starts in no chamber and is only logged.
    ASSERT_THAT(rooms.recorder.Kinds(), ElementsAre("verlet", "verlet", "tree", "lamp"));
    const VerletArguments& r = rooms.recorder.made[0]->verlet;
    EXPECT_EQ(r.begin, Vector2(10, 20));
    EXPECT_EQ(r.end, Vector2(40, 120));
    EXPECT_EQ(r.settings.customLength, 110);
    EXPECT_EQ(r.settings.mode, VerletMode::ROPE);
    EXPECT_TRUE(r.settings.isCatenary);
    EXPECT_EQ(r.settings.seed, 0);
    EXPECT_EQ(r.settings.segmentLength, 6);
    EXPECT_EQ(r.settings.hardness, 0.5f);
    EXPECT_EQ(r.settings.leafProbability, 0.1f);
    EXPECT_EQ(r.settings.spring, 2);
    EXPECT_TRUE(r.settings.isWeightEquallyDistributed);
    EXPECT_EQ(r.settings.sprite, "cord");
    EXPECT_EQ(r.settings.leafSprite, "leaf");
    EXPECT_EQ(r.settings.massMultiplier, 3);
    EXPECT_EQ(r.settings.buoyancyMultiplier, 4);
    EXPECT_EQ(r.settings.windMultiplier, 5);
    EXPECT_TRUE(r.isFixedA);
    EXPECT_EQ(r.fixA, Vector2(10, 20));
    EXPECT_FALSE(r.isFixedB);
    EXPECT_TRUE(r.limitDisplayedLength);
    EXPECT_EQ(r.flags, CollisionMask::NONE);
    EXPECT_EQ(r.burnableFlags, CollisionMask::DESTRUCTIBLE_BG);
    // Compared as a plain number so that the exact set of bits is pinned, whatever names they
    // have.
    EXPECT_EQ(static_cast<uint64_t>(r.collideWith), 0x91001u);

    // The plant differs only where a plant must (and in the seed it was given).
    VerletArguments p = rooms.recorder.made[1]->verlet;
    EXPECT_FALSE(p.settings.isCatenary);
    EXPECT_EQ(p.settings.mode, VerletMode::PLANT);
    EXPECT_EQ(p.settings.seed, 9);
    p.settings.isCatenary = true;
    p.settings.mode = VerletMode::ROPE;
    p.settings.seed = 0;
    // Compares begin and end in one go, which relies on end following begin directly in the
    // struct.
    EXPECT_EQ(std::memcmp(&p.begin, &r.begin, sizeof(Vector2) * 2), 0);
    EXPECT_EQ(p.settings.customLength, r.settings.customLength);
    EXPECT_EQ(p.settings.sprite, r.settings.sprite);
    EXPECT_EQ(p.limitDisplayedLength, r.limitDisplayedLength);

    const TreeArguments& t = rooms.recorder.made[2]->tree;
    EXPECT_EQ(t.begin, Vector2(50, 100));
    // The offset (0, -40) from (50, 100) goes up, as y grows downwards; the trunk's length is
    // therefore 40.
    EXPECT_EQ(t.end, Vector2(50, 60));
    EXPECT_EQ(t.settings.crownBaseSprite, "crown");
    EXPECT_EQ(t.settings.crownSpriteLayer2, "two");
    EXPECT_EQ(t.settings.trunkSettings.segmentLength, 7); // the prefixed key, never the bare one
    EXPECT_EQ(t.settings.trunkSettings.sprite, "bark");
    EXPECT_EQ(t.settings.trunkSettings.customLength, 40);

    const LampStripArguments& l = rooms.recorder.made[3]->lampStrip;
    EXPECT_TRUE(l.isOn);
    EXPECT_FALSE(l.isFixedA);
    EXPECT_TRUE(l.isFixedB);
    // A fixed end is pinned at the matching end of the line: 220 + 50 = 270.
    EXPECT_EQ(l.fixB, Vector2(270, 10));
    // ColorC is the third colour and so has index 2.
    EXPECT_EQ(l.colors[2], Framework::Color(0, 0, 0xff, 0xff));

    // The rope, the plant and the tree all start in A.
    EXPECT_EQ(rooms.In(rooms.A()).size(), 3u);
    EXPECT_THAT(rooms.In(rooms.B()), ElementsAre(rooms.recorder.made[3]));
    EXPECT_EQ(rooms.level.FindObject("oak"), rooms.recorder.made[2]);
    EXPECT_EQ(rooms.level.FindObject("away"), nullptr);
    EXPECT_THAT(rooms.lines.lines, Contains(HasSubstr("Verlet object 65 \"away\" starts in no chamber")));

    // Lamp strips are kept with a level's progress; the rest comes from the map again.
    LayerLevel restored(layers, Restored(&Reader::LayerProcessorConfig::verlets));
    EXPECT_THAT(restored.recorder.Kinds(), ElementsAre("verlet", "verlet", "tree"));

    // A Verlet without a polyline is refused as if its type were unknown. The next case does the
    // same outside every chamber, so this is decided before the chamber is looked up.
    EXPECT_EQ(Failure({{"Verlets", {Obj(66, "", "Verlet", 10, 10, 4, 4)}}}), "Unsupported object type \"Verlet\" of object 66 \"\" in layer Verlets of rooms.json.");
    EXPECT_EQ(Failure({{"Verlets", {Obj(67, "", "Verlet_Plant", 600, 300, 4, 4)}}}),
              "Unsupported object type \"Verlet_Plant\" of object 67 \"\" in layer Verlets of rooms.json.");
}

TEST(ParallaxLayer, ActivationSortsEachSideByDepthThenCreation)
{
    // Shifts each image by its id so that no two share a position; all of them still lie inside A.
    const auto image = [](int id, double depth, bool background) {
        return Obj(id, "p" + std::to_string(id), "Parallax", 10 + id, 10, 20, 20,
                   {Float("Depth", depth), Bool("IsBackground", background)});
    };
    LayerLevel rooms({{"Parallax", {image(70, 0.5, false), image(71, 0.2, false), image(72, 0.5, false),
                                    image(73, 0.9, true), image(74, -0.3, true)}}});
    Chamber& a = rooms.A();
    // Each image as (depth, n).
    using Key = std::pair<float, int32_t>;
    // Copies depth and n out of the list, so each check compares both the order and the identity
    // of the images. Exact comparison works as depth is stored as float and the keys are float
    // literals.
    const auto keys = [](const std::vector<std::shared_ptr<ParallaxLayer>>& list) {
        std::vector<Key> out;
        for (const auto& layer : list)
            out.emplace_back(layer->depth, layer->n);
        return out;
    };
    // After the load the lists are in map order, and n counts from 0 for each side separately.
    EXPECT_THAT(keys(a.foregroundParallax), ElementsAre(Key(0.5f, 0), Key(0.2f, 1), Key(0.5f, 2)));
    a.Activate();
    // The two images of depth 0.5 keep n 0 before n 2. The tie must be settled by n, since sorting
    // by depth alone would leave their order open.
    EXPECT_THAT(keys(a.foregroundParallax), ElementsAre(Key(0.2f, 1), Key(0.5f, 0), Key(0.5f, 2)));
    EXPECT_THAT(keys(a.backgroundParallax), ElementsAre(Key(-0.3f, 1), Key(0.9f, 0)));
    // Undoes the activation before the fixture disposes the level.
    a.Deactivate();
}
