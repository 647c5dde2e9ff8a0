/*
 * Turns short object descriptions into Tiled map text, loads that text through a real Level and
 * keeps a log of what came out. A test builds Obj values, FactoryMap wraps them into a map, and
 * FactoryLevel writes the files, installs the recording creators and managers, and loads while it
 * is being constructed. The Recorder's list of calls is shared by the creators, the made objects
 * and the managers, so a single list shows the order of events across them. That list must outlive
 * the objects writing to it, which is why FactoryLevel disposes its level before its members go.
 */
#pragma once
// A level whose objects layers hold a test's Tiled objects, read by the real factory with
// recording creators and managers.
#include "LevelTestSupport.h"

#include "scene/objects/ObjectCreationArguments.h"

#include <any>
#include <cstdio>
#include <string>
#include <vector>

namespace FactoryTesting {

using namespace Zividuz::Scene;
using Framework::Vector2;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::GameSystem;
using Zividuz::Engine::MakeOwned;
using Zividuz::Engine::Owned;

// --- Tiled text -------------------------------------------------------------------------------

inline std::string Num(double v)
{
    // Nine significant digits bring a float back unchanged from its text: 12.5 is written as 12.5
    // and 0.1f as 0.100000001.
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}
// Nothing is escaped here, so a text with a quote or a backslash must arrive in its JSON form
// already; the Lua source test doubles its backslashes for that reason.
inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
// The value goes in as raw JSON, which lets numbers and booleans stay bare, while the text helpers
// send theirs through Quoted first. I("Depth", 5) gives {"name":"Depth","type":"int","value":5}.
inline std::string Prop(const std::string& name, const std::string& type, const std::string& value)
{
    return R"({"name":")" + name + R"(","type":")" + type + R"(","value":)" + value + "}";
}
inline std::string B(const std::string& n, bool v) { return Prop(n, "bool", v ? "true" : "false"); }
inline std::string I(const std::string& n, int v) { return Prop(n, "int", std::to_string(v)); }
inline std::string F(const std::string& n, double v) { return Prop(n, "float", Num(v)); }
inline std::string T(const std::string& n, const std::string& v) { return Prop(n, "string", Quoted(v)); }
// Alpha leads in the color text: the creation table reads "#80ff0000" back as red 255, green 0,
// blue 0 and alpha 128.
inline std::string C(const std::string& n, const std::string& argb) { return Prop(n, "color", Quoted(argb)); }

// Points are written as given, relative to the x and y of their object; adding that position is
// left to whoever reads the map. The points (0, 0) and (0, 20) give
// [{"x":0,"y":0},{"x":0,"y":20}], and an empty list gives [].
inline std::string PointList(const std::vector<Vector2>& points)
{
    std::string s = "[";
    for (std::size_t i = 0; i < points.size(); ++i)
        s += (i ? "," : "") + std::string(R"({"x":)") + Num(points[i].X) + R"(,"y":)" + Num(points[i].Y) + "}";
    return s + "]";
}

// RECTANGLE adds no key to the JSON, so position and size alone describe the object; the other two
// write their points under "polygon" or "polyline".
enum class Shape { RECTANGLE, POLYGON, POLYLINE };

// One Tiled object named "o<id>" (unless a name is given).
struct Obj {
    // The points are written just for a polygon or polyline; given together with RECTANGLE they
    // are dropped without notice.
    Obj(int id, std::string type, float x, float y, float w, float h, std::vector<std::string> props = {},
        Shape shape = Shape::RECTANGLE, std::vector<Vector2> points = {}, std::string name = "-", float rotation = 0)
        : id(id), type(std::move(type)), x(x), y(y), w(w), h(h), props(std::move(props)), shape(shape),
          points(std::move(points)), name(std::move(name)), rotation(rotation)
    {
    }
    int id;
    std::string type;
    float x, y, w, h;
    std::vector<std::string> props;
    Shape shape;
    std::vector<Vector2> points;
    std::string name;
    float rotation;

    // "-" marks that no name was given, so other text, even an empty one, reaches the map as it
    // is. Object 7 then becomes "o7", the name tests use to look it up or to target it from a
    // portal.
    std::string Name() const { return name == "-" ? "o" + std::to_string(id) : name; }
    std::string Json() const
    {
        std::string s = R"({"id":)" + std::to_string(id) + R"(,"name":)" + Quoted(Name()) + R"(,"type":)" +
                        Quoted(type) + R"(,"x":)" + Num(x) + R"(,"y":)" + Num(y) + R"(,"width":)" + Num(w) +
                        R"(,"height":)" + Num(h) + R"(,"rotation":)" + Num(rotation) + R"(,"visible":true)";
        if (shape == Shape::POLYGON)
            s += R"(,"polygon":)" + PointList(points);
        if (shape == Shape::POLYLINE)
            s += R"(,"polyline":)" + PointList(points);
        // Without properties the key is left out altogether, and the object relies on what its
        // type supplies: a DOOR with no "Mode" takes CLOSE_TO_CEILING from the object-type file.
        if (!props.empty()) {
            s += R"(,"properties":[)";
            for (std::size_t i = 0; i < props.size(); ++i)
                s += (i ? "," : "") + props[i];
            s += "]";
        }
        return s + "}";
    }
};

inline std::string Objects(const std::vector<Obj>& objects)
{
    // Whether a comma is due is judged by the text so far, which works because Json never returns
    // an empty string.
    std::string s;
    for (const Obj& o : objects)
        s += (s.empty() ? "" : ",") + o.Json();
    return s;
}

// A 640 × 320 map whose one chamber covers (0, 0)-(320, 320); objects further right lie in no
// chamber. Each entry of layers is (layer name, objects).
inline std::string FactoryMap(const std::vector<std::pair<std::string, std::vector<Obj>>>& layers)
{
    // 40 × 20 tiles of 16 pixels make up the 640 × 320 map. In Tiled a tile number of 0 means no
    // tile, so these 800 entries describe blank layers.
    std::string zeros;
    for (int i = 0; i < 40 * 20; ++i)
        zeros += i ? ",0" : "0";
    std::string text = SceneTesting::FourFixedLayers(zeros, 40, 20);
    // Each piece starts with its own comma and so has to follow text that already holds a layer.
    // The chamber ends at x = 320, half the map's width: a test chooses an x below or above that
    // to put an object in the room or outside it.
    text += R"(,{"name":"Chambers","type":"objectgroup","objects":[{"id":1000,"name":"","type":"CHAMBER","x":0,"y":0,"width":320,"height":320,"visible":true}]})";
    for (const char* name : {"Parallax", "Lights", "Water", "Verlets", "Fog"})
        text += std::string(R"(,{"name":")") + name + R"(","type":"objectgroup","objects":[]})";
    // Without an "Objects" layer from the caller an empty one is added at the end, so the map has
    // a layer of that name either way. The match is exact: "Objects+" does not stand in for it.
    bool hasObjects = false;
    for (const auto& [name, objects] : layers) {
        hasObjects = hasObjects || name == "Objects";
        text += R"(,{"name":")" + name + R"(","type":"objectgroup","objects":[)" + Objects(objects) + "]}";
    }
    if (!hasObjects)
        text += R"(,{"name":"Objects","type":"objectgroup","objects":[]})";
    return SceneTesting::MapText(text, "",
                                 R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])",
                                 false);
}

// The object-type file: every member by its own name; MONSTER has a default "Depth" of 5, DOOR
// a default "Mode" of CLOSE_TO_CEILING.
inline std::string AllObjectTypes()
{
    std::string s = "[";
    // Counting from 1 leaves the enum's zero value out of the file. A type that is no member, such
    // as the "Gizmo" of a test, has no entry either.
    for (int32_t v = 1; v < objectTypeOrderCount; ++v) {
        const std::string name(ObjectTypeOrderTools::Name(static_cast<ObjectTypeOrder>(v)));
        s += (v > 1 ? "," : "") + std::string(R"({"name":")") + name + R"(","color":"#ffffff","properties":[)" +
             (name == "MONSTER" ? I("Depth", 5) : name == "DOOR" ? T("Mode", "CLOSE_TO_CEILING") : "") + "]}";
    }
    return s + "]";
}

// --- Recording objects, creators and managers ----------------------------------------------------

struct Made;

// Lists the objects added to it without owning them, so that FactoryLevel::Holds can ask whether a
// certain Made landed here. Nothing takes entries out again, so the pointers are good just as long
// as the level keeps its objects.
class MadeSystem : public ObjectSystemOf<Made> {
public:
    MadeSystem(ObjectTypeOrder order, uint32_t subtype) : ObjectSystemOf<Made>(order, subtype) {}
    int32_t EntitiesCount() const override { return static_cast<int32_t>(objects.size()); }
    void Add(Made& object) override { objects.push_back(&object); }
    void InitializeForLoad(GameSystem&) override {}
    std::vector<Made*> objects;
};

// What a creator made: its type and arguments. It is also a portal and a hive place, as the
// factory needs of those rows.
struct Made : GameObject, LevelPortal, LevelHivePlace {
    // The index equals the object's position in Recorder::made and is how the log refers to it.
    // The list of calls is kept by address, not copied.
    Made(ObjectTypeOrder type, std::any arguments, std::vector<std::string>& calls, GameSystem* game, std::size_t index)
        : type(type), arguments(std::move(arguments)), calls(&calls), game(game), index(index)
    {
    }
    ObjectSystem* CreateParentObjectSystem(GameSystem*, uint32_t subtype) override
    {
        return new MadeSystem(type, subtype);
    }
    // The name is logged unresolved: the first object made, told to connect to "o2", leaves
    // "ConnectTo 0 o2".
    void ConnectTo(const std::string& portalName) override
    {
        calls->push_back("ConnectTo " + std::to_string(index) + " " + portalName);
    }
    void DisposeManaged() override { calls->push_back("Dispose " + std::to_string(index)); }
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    // Counted instead of logged, so a test can check that it ran once while the order in the call
    // log stays undisturbed.
    void OnLevelLoad() override { ++levelLoads; }
    int levelLoads = 0;
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}
    // The pointer form of any_cast answers null instead of throwing when the stored arguments are
    // not an A, so callers can test for the type and read the value in one step.
    template <class A>
    const A* As() const
    {
        return std::any_cast<A>(&arguments);
    }

    ObjectTypeOrder type;
    std::any arguments;
    std::vector<std::string>* calls;
    GameSystem* game;
    std::size_t index; // in creation order
};

// The creators registered below capture its address, so it has to stay in place for as long as
// they may be called.
struct Recorder {
    std::vector<Made*> made; // in creation order; the level owns them
    std::vector<std::string> calls;

    template <class A>
    void Register(ObjectCreators& creators)
    {
        // The arguments are copied into the std::any, since the reference is good just for the
        // duration of the call. made.size() is read before the push and so is the index the object
        // is about to take. The raw pointer is noted before ownership moves on to the caller.
        creators.Set<A>([this](GameSystem* game, const A& a) {
            auto object = MakeOwned<Made>(A::objectType, std::any(a), calls, game, made.size());
            made.push_back(object.get());
            calls.push_back("Create " + std::string(ObjectTypeOrderTools::Name(A::objectType)));
            return Owned<GameObject>(std::move(object));
        });
    }
    template <class... A>
    void RegisterAll(ObjectCreators& creators)
    {
        (Register<A>(creators), ...);
    }
    void RegisterEveryRow(ObjectCreators& creators)
    {
        // An argument struct has to be in this list for its type to be recorded; otherwise the
        // type keeps whatever creator the level started with, or has none.
        RegisterAll<ExitSignArguments, GenericInteractionArguments, SequenceCodeArguments, LightningBoltArguments,
                    TilemapMorphArguments, LevelSummaryArguments, GrowingTentacleArguments, TilemapMorphMaskArguments,
                    BlockDoorArguments, JammerReceiverArguments, PortalArguments, SequenceEntranceArguments, C4Arguments,
                    DotMatrixDisplayArguments, GoalArguments, HivePlaceArguments, DestructiblePropArguments,
                    PalmScannerArguments, PalmReaderArguments, PlainDoorArguments, LaserBeamArguments,
                    PowerSwitchArguments, PowerNodeArguments, NuclearGeneratorArguments, NuclearCoreDispenserArguments,
                    UpgradeContainerArguments, LampArguments, ObstacleArguments, JammerArguments, GlassWallArguments,
                    RivetObstacleArguments, DoorArguments, FloodGateArguments, NuclearCoreArguments, TurretArguments,
                    StickyBombArguments, MechArguments, MissileTankArguments, ElevatorArguments, SimplePlantArguments,
                    SentrySeatingArguments, ScoutDroneArguments, TurbineArguments, RainSplashesArguments,
                    TooltipTriggerArguments, InstakillGridArguments, FogArguments>(creators);
    }
    // Keeps the order of creation and answers an empty list when nothing of the type was made,
    // which the tests of refused objects rely on.
    std::vector<Made*> OfType(ObjectTypeOrder type) const
    {
        std::vector<Made*> out;
        for (Made* m : made)
            if (m->type == type)
                out.push_back(m);
        return out;
    }
};

// A pooled thing a manager hands out (a monster, a cocoon).
struct Pooled : GameObject {};

// A human that notes how the level poses it.
struct TestHuman : GameObject, LevelHuman {
    // Writes to the same list as the manager that made it, so the steps of a pose land right
    // behind their "GetNewHuman" line.
    explicit TestHuman(std::vector<std::string>& calls) : calls(&calls) {}
    void set_IsPlatformerPhysics(bool value) override
    {
        calls->push_back(std::string("PlatformerPhysics ") + (value ? "on" : "off"));
    }
    void TeleportCorpsePart(CorpsePart part, Vector2 p) override
    {
        // Indexed by the enum's value, so the names have to follow the order of CorpsePart's
        // members.
        static const char* names[] = {"upper", "middle", "lower"};
        calls->push_back(std::string("Teleport ") + names[static_cast<int>(part)] + " " + Num(p.X) + "," + Num(p.Y));
    }
    void DieQuietly() override { calls->push_back("DieQuietly"); }
    void SetEnabled(bool value) override { calls->push_back(std::string("SetEnabled ") + (value ? "on" : "off")); }
    std::vector<std::string>* calls;
};

class Players : public LevelPlayerManager {
public:
    explicit Players(std::vector<std::string>& calls) : calls(calls) {}
    // The two overloads log "class" or "biomass", which is how a test sees which of the two ways
    // the factory chose.
    GameObject* SpawnMonster(Zividuz::Gameplay::Objects::MonsterClass c, Vector2 p, bool jar) override
    {
        return Spawn("SpawnMonster class " + std::to_string(static_cast<int>(c)), p, jar);
    }
    GameObject* SpawnMonster(int32_t biomass, Vector2 p, bool jar) override
    {
        return Spawn("SpawnMonster biomass " + std::to_string(biomass), p, jar);
    }
    void set_Player(GameObject* monster) override
    {
        // Monsters are logged by their place in the list, counted from 0, so the third one spawned
        // shows as "set_Player 2". A pointer that was not spawned here leaves no line.
        for (std::size_t i = 0; i < monsters.size(); ++i)
            if (monsters[i].get() == monster)
                calls.push_back("set_Player " + std::to_string(i));
    }
    // Held through unique_ptr so that the addresses already handed out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Pooled>> monsters;

private:
    GameObject* Spawn(const std::string& what, Vector2 p, bool jar)
    {
        calls.push_back(what + " at " + Num(p.X) + "," + Num(p.Y) + (jar ? " in a jar" : ""));
        monsters.push_back(std::make_unique<Pooled>());
        return monsters.back().get();
    }
    std::vector<std::string>& calls;
};

class Humans : public LevelHumanManager {
public:
    explicit Humans(std::vector<std::string>& calls) : calls(calls) {}
    // The config is copied for a later comparison, one entry for each call, so corpses are found
    // among the configs too.
    GameObject* GetNewHuman(Vector2 feet, const Zividuz::Gameplay::Objects::HumanConfig& config) override
    {
        calls.push_back("GetNewHuman at " + Num(feet.X) + "," + Num(feet.Y));
        configs.push_back(config);
        humans.push_back(std::make_unique<TestHuman>(calls));
        return humans.back().get();
    }
    std::vector<Zividuz::Gameplay::Objects::HumanConfig> configs;
    std::vector<std::unique_ptr<TestHuman>> humans;

private:
    std::vector<std::string>& calls;
};

class Cocoons : public LevelCocoonManager {
public:
    explicit Cocoons(std::vector<std::string>& calls) : calls(calls) {}
    GameObject* CreateCocoon(Vector2 p) override
    {
        calls.push_back("CreateCocoon at " + Num(p.X) + "," + Num(p.Y));
        cocoons.push_back(std::make_unique<Pooled>());
        return cocoons.back().get();
    }
    std::vector<std::unique_ptr<Pooled>> cocoons;

private:
    std::vector<std::string>& calls;
};

// restored makes the load receive a progress object, as when continuing from a save. Turning
// registerCreators off leaves the level with the creators it started from, which shows how a type
// without one fails.
struct Options {
    bool restored = false;
    bool continuingFromPreviousLevel = false;
    bool registerCreators = true;
};

// The level after loading its layers; a failed load keeps its message.
struct FactoryLevel {
    SceneTesting::ScratchContent content;
    // Built from the files of content, which therefore has to be declared, and with it
    // constructed, first.
    LevelTesting::TestWorld world{content.Files()};
    Level level;
    Recorder recorder;
    Players* players = nullptr;
    Humans* humans = nullptr;
    Cocoons* cocoons = nullptr;
    std::string error;

    FactoryLevel(const std::vector<std::pair<std::string, std::vector<Obj>>>& layers, Options options)
    {
        SceneTesting::WriteText(content.dir.Path() / "ObjectTypes/object_types.json", AllObjectTypes());
        content.Level("objects", FactoryMap(layers));
        world.continuingFromPreviousLevel = options.continuingFromPreviousLevel;
        // The raw pointers are noted before ownership goes to the level, so players, humans and
        // cocoons stay null until the level asks for that manager. A kind other than PLAYERS and
        // HUMANS gets a Cocoons.
        world.makeManager = [this](LevelManager::Kind kind, Level&) -> Owned<LevelManager> {
            switch (kind) {
            case LevelManager::Kind::PLAYERS: {
                auto m = MakeOwned<Players>(recorder.calls);
                players = m.get();
                return m;
            }
            case LevelManager::Kind::HUMANS: {
                auto m = MakeOwned<Humans>(recorder.calls);
                humans = m.get();
                return m;
            }
            default: {
                auto m = MakeOwned<Cocoons>(recorder.calls);
                cocoons = m.get();
                return m;
            }
            }
        };
        level.Initialize(world, false);
        // A restored level's chambers come from its save; here the map stands in for it.
        if (options.restored)
            level.layerProcessors.chambers = [](Level* l, Reader::TiledObjectLayer* layer, LevelObjectSaveMode) {
                Level::CreateChamberLayer(l, layer, LevelObjectSaveMode::SAVE_ALL);
            };
        if (options.registerCreators)
            recorder.RegisterEveryRow(level.objectCreators);
        // Both ways of failing end up in error: a false return becomes "not loaded" and an
        // exception leaves its message. An empty error therefore means that the load went through.
        try {
            if (!level.Load("objects", options.restored ? &progress : nullptr))
                error = "not loaded";
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    FactoryLevel(const std::vector<Obj>& objects, Options options = {}) : FactoryLevel({{"Objects", objects}}, options) {}
    // Disposing the objects adds lines to recorder.calls, and recorder, declared after level, is
    // destroyed before it. Doing it here, while the members still live, keeps the list valid for
    // those lines.
    ~FactoryLevel() { level.Dispose(); }

    Chamber* Room() const { return level.chambers.empty() ? nullptr : level.chambers[0].get(); }
    // Systems of another class fail the cast and are passed over. The answer is yes or no, so an
    // object listed twice looks the same as one listed once.
    static bool Holds(const ObjectSystemContainer& container, const Made* made)
    {
        for (const auto& system : container.AllSystems())
            if (auto* s = dynamic_cast<MadeSystem*>(system.get()))
                for (const Made* m : s->objects)
                    if (m == made)
                        return true;
        return false;
    }
    // Where the object was registered: "C" chamber, "G" level-wide systems, "N" by its name.
    std::string Registrations(const Made* made, const std::string& name) const
    {
        // The letters come in the fixed order C, G, N with a space between them: an object in the
        // chamber that is also found by name gives "C N".
        std::string out;
        if (Room() && Holds(*Room(), made))
            out += "C";
        if (level.GlobalSystems() && Holds(*level.GlobalSystems(), made))
            out += out.empty() ? "G" : " G";
        if (level.FindObject(name) == made)
            out += out.empty() ? "N" : " N";
        return out;
    }

    ILevelProgress progress;
};

} // namespace FactoryTesting
