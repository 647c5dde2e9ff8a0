// The demo level saved whole through the save serializer, binary and text, and restored into a
// fresh level of the same world: tiles, walls, chambers and their scenery come back from the
// record alone.
#include "../../scene/gl/SceneHostGL.h"

#include "engine/camera/CameraSweep.h"
#include "engine/errors/EngineException.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "gameplay/objects/scenery/ScenerySavedTypes.h"
#include "gameplay/objects/scenery/Water.h"
#include "gameplay/sequences/SequenceCode.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/LevelData.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/look/LookGenerator.h"

#include "JsonSerializer.h"

#include <algorithm>
#include <functional>
#include <limits>

using namespace SceneGL;
using namespace Zividuz::Saves;
using Framework::Vector2;

namespace SaveTest {

// A system kept as progress (as doors are) and one a kept level rebuilds from its file (as
// trees are), each with a record.
template <Scene::ObjectTypeOrder order>
class System : public Scene::ObjectSystem {
public:
    // The type id is that of this instantiation, so the door-like and tree-like systems count as
    // two different types although they share one template.
    System() : ObjectSystem(order, typeid(System), 0) {}
    int32_t opened = 0;
    // Set when a load hands the system its game; a test compares it with the world to see that the
    // restored system was hooked up.
    Zividuz::Engine::GameSystem* game = nullptr;
    void DebugPrint(Scene::ObjectLayers) override {}
    void Add(Zividuz::Engine::GameObject&) override {}
    void InitializeForLoad(Zividuz::Engine::GameSystem& g) override { game = &g; }

    // The record of the system. It carries the counter and leaves out the game pointer, which
    // belongs to the running world and is set anew on load.
    struct Data : DataModel<System> {
        int32_t opened = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            // The order's number is part of the name because both instantiations are described:
            // without it two records would share one name, and a save looks types up by name.
            type.Name(std::string("SaveTest.System") + std::to_string(static_cast<int>(order)) + "+Data",
                      Zividuz::vorluneModule)
                .template Base<DataModel<>>();
            BoundMembers<Data>(type).Field("opened", &Data::opened);
        }
    };
    static void Describe(Reflection::TypeBuilder<System>& type)
    {
        // Built from the same order number as the record's name, so the two stay a pair: the
        // record's name is this one with "+Data" added.
        type.Name(std::string("SaveTest.System") + std::to_string(static_cast<int>(order)), Zividuz::vorluneModule)
            .template Base<Scene::ObjectSystem>();
        type.Field("opened", &System::opened);
    }
};
using DoorLike = System<Scene::ObjectTypeOrder::DOOR>;
using TreeLike = System<Scene::ObjectTypeOrder::TREE>;

// A hive place as the level reaches it; counts the level's load calls.
class Hive : public Zividuz::Engine::GameObject, public Scene::LevelHivePlace {
public:
    int32_t id = 0;
    // Not part of the record, so a restored place starts at 0 and the count shows just the calls
    // made on it by its own level.
    int32_t levelLoads = 0;
    void OnChamberActivate() override {}
    void OnChamberDeactivate() override {}
    void OnLevelLoad() override { ++levelLoads; }
    void Update() override {}
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    void DrawPendingCorruption() override {}

    // Holds the id alone, which is enough to tell two restored places apart and to check the order
    // of the lists they come back in.
    struct Data : DataModel<Hive> {
        int32_t id = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Hive+Data", Zividuz::vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("id", &Data::id);
        }
    };
    static void Describe(Reflection::TypeBuilder<Hive>& type)
    {
        type.Name("SaveTest.Hive", Zividuz::vorluneModule).Base<Zividuz::Engine::GameObject>();
        type.Field("id", &Hive::id);
    }
};

class Water : public Zividuz::Engine::GameObject, public Scene::LevelWater {
public:
    float depth = 0;
    void Update() override {}
    void PrecomputeSwells() override {}
    const Zividuz::Engine::AABB& Box() const override { return box; }
    void Draw(Zividuz::Graphics::BatchManager&) override {}
    Zividuz::Engine::AABB box{};

    struct Data : DataModel<Water> {
        float depth = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Water+Data", Zividuz::vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("depth", &Data::depth);
        }
    };
    static void Describe(Reflection::TypeBuilder<Water>& type)
    {
        type.Name("SaveTest.Water", Zividuz::vorluneModule).Base<Zividuz::Engine::GameObject>();
        type.Field("depth", &Water::depth);
    }
};

// The level's human manager, saved as one object with its humans' count.
class Humans : public Scene::LevelHumanManager {
public:
    int32_t count = 0;
    // Counts the request and makes nothing, so callers get null. The count is the state that has
    // to survive the save.
    Zividuz::Engine::GameObject* GetNewHuman(Vector2, const Zividuz::Gameplay::Objects::HumanConfig&) override
    {
        ++count;
        return nullptr;
    }
    // The manager goes into the table as a single object, and the index it gets there is what the
    // level's record keeps and later hands to the restoring callback.
    int32_t SaveTo(DataInstances& instances) override { return instances.Save(this); }

    struct Data : DataModel<Humans> {
        int32_t count = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Humans+Data", Zividuz::vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("count", &Data::count);
        }
    };
    static void Describe(Reflection::TypeBuilder<Humans>& type)
    {
        type.Name("SaveTest.Humans", Zividuz::vorluneModule);
        type.Field("count", &Humans::count);
    }
};

} // namespace SaveTest

namespace {

using SaveTest::DoorLike;
using SaveTest::Hive;
using SaveTest::Humans;
using SaveTest::TreeLike;
using SaveTest::Water;

// Holds one serializer for each form of the save, both set up with the same formatters and the
// same allow list, so that a difference between the forms comes from the form itself. The text one
// also leaves its keys unsorted.
struct SaveSerializers {
    explicit SaveSerializers(const DataModelCache& cache) : allowed(cache)
    {
        // Both serializers are already built here, since their default initializers run before the
        // constructor's body.
        for (auto* serializer : {&binary, &text}) {
            CopiedData::AddSaveFormatters(*serializer);
            allowed.Install(*serializer);
        }
    }
    // The table that comes back is not yet tied to a cache: the caller has to call UseCache, set
    // the save mode and call InitializeRead before loading from it.
    DataInstances RoundTrip(const DataInstances& table, bool asBinary)
    {
        return asBinary ? binary.DeserializeFromBinary<DataInstances>(binary.SerializeToBinary(table))
                        : text.Deserialize<DataInstances>(text.Serialize(table));
    }
    // Declared ahead of the serializers it is installed into, so it is built before them and
    // destroyed after them.
    SaveAllowList allowed;
    VorluneJson::JsonSerializer binary{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED};
    VorluneJson::JsonSerializer text{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS};
};

// Loads the demo level into a world and gives the tests a helper that saves that level and
// restores it beside the original, within the same world. The fixture owns the restored level; the
// original stays with the world as the thing to compare against.
class LevelRoundTripGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        // The order matters: the engine, scene, logic and scenery types register first, then the
        // list of records is read and extended with the test's own, then the cache is built from
        // it. A record added to the list after Initialize would not be in the cache.
        Zividuz::Engine::RegisterSavedTypes();
        Scene::RegisterSavedTypes();
        // The real pool's record and its node's.
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        Zividuz::Gameplay::Objects::RegisterScenerySavedTypes();
        std::vector<const Reflection::Type*> records = SavedTypes::Types();
        records.push_back(Reflection::TypeOf<DoorLike::Data>());
        records.push_back(Reflection::TypeOf<TreeLike::Data>());
        for (const Reflection::Type* record : {Reflection::TypeOf<Hive::Data>(), Reflection::TypeOf<Water::Data>(),
                                               Reflection::TypeOf<Humans::Data>()})
            records.push_back(record);
        cache.Initialize(records);
        // The world gets its manager callbacks before a test saves anything: one makes a manager
        // for a fresh level, the other rebuilds it from a table. Both answer for the human manager
        // and return an empty owner for other kinds.
        LoadDemo([](SceneGL::LevelWorld& w) {
            w.makeManager = [](Scene::LevelManager::Kind kind) -> Zividuz::Engine::Owned<Scene::LevelManager> {
                if (kind == Scene::LevelManager::Kind::HUMANS)
                    return Zividuz::Engine::MakeOwned<Humans>();
                return {};
            };
            w.restoreManager = [](Scene::LevelManager::Kind kind, DataInstances& instances,
                                  int32_t index) -> Zividuz::Engine::Owned<Scene::LevelManager> {
                if (kind != Scene::LevelManager::Kind::HUMANS)
                    return {};
                // The object leaves the table here. Its kind is checked while the reflected value
                // still owns it, so a failing check throws before ownership has been given up;
                // Release then passes the pointer on to the returned owner.
                Reflection::Value owned = instances.TakeOwnership(index, "the test's humans");
                auto* humans = static_cast<Humans*>(
                    DataInstances::CheckedCast(owned, Reflection::TypeOf<Humans>(), "the test's humans"));
                owned.Release();
                return Zividuz::Engine::Owned<Scene::LevelManager>(humans);
            };
        });
    }
    void TearDown() override
    {
        // The world's physics goes back to the world's own level before the restored one goes.
        if (world)
            world->physics.SetLevel(&world->level);
        // Done here and not left to the member's destructor, so that the restored level goes right
        // after the physics has let go of it.
        restored.reset();
    }

    // Saves the world's level and restores it from the payload into a new level it owns.
    Scene::Level& SaveAndRestore(bool binary, LevelObjectSaveMode mode = LevelObjectSaveMode::SAVE_ALL)
    {
        // Saving fills a table of records. The root gets index 1, which is also the index loaded
        // below, and its record sits at data[0]; a reference of 0 names no object.
        DataInstances table(&cache);
        table.saveMode = mode;
        EXPECT_EQ(table.Save(&world->level), 1);
        SaveSerializers serializers(cache);
        // The table is kept in the fixture, so it outlives this call and is replaced by the next
        // round trip. The write side is a local and ends with the call, which leaves the restored
        // level nothing of it to lean on.
        read = std::make_unique<DataInstances>(serializers.RoundTrip(table, binary));
        // Cache, mode and world have to be in place before Load. The mode is set to the one used
        // for writing, because it decides which members of the level take part.
        read->UseCache(cache);
        read->saveMode = mode;
        read->InitializeRead(world.get());
        Scene::Level* level = read->Load<Scene::Level>(1);
        EXPECT_NE(level, nullptr);
        // Moves the level from the table to the fixture. The object stays the same, so the
        // returned reference is valid until the next round trip or until restored is reset.
        Reflection::Value owned = read->TakeOwnership(1, "the test");
        restored.reset(static_cast<Scene::Level*>(owned.Release()));
        return *restored;
    }

    Scene::Level& level() { return world->level; }

    // These three are destroyed in reverse order: the restored level first, then the table it was
    // read from, and last the cache that the table points to.
    DataModelCache cache;
    std::unique_ptr<DataInstances> read;
    Zividuz::Engine::Owned<Scene::Level> restored;
};

} // namespace

TEST_F(LevelRoundTripGL, TheDemoLevelComesBackWholeFromItsRecordInBothForms)
{
    Scene::Level& level = world->level;
    // A run of wall tiles is destroyed before saving; it must stay destroyed.
    const int32_t w = level.Foreground()->TotalArea().Width;
    const Framework::Point o = chamber->tileAdjustedOffset;
    // Tiles are 16 pixels wide, so shifting by 4 turns the chamber's pixel offset into tiles: an
    // offset of 320 gives column 20, and the run starts 14 columns further, at 34.
    const int32_t x = (o.X >> 4) + 14, y = o.Y >> 4;
    // The run is four tiles long and is given both as a position and as a flat index: with a width
    // of 100, column 34 in row 3 is index 334.
    level.RemoveForegroundTiles(0, 0, {{x, y, 4, x + y * w}});
    // Brings the live level's collision up to date with the removal before it serves as the model
    // for the restored one. The buckets are handed over in a vector of their own, separate from
    // the level's container.
    level.Foreground()->RebuildCollisionBuckets(
        std::vector<Zividuz::Physics::CollisionBucket*>(level.processedCollisionBuckets.begin(),
                                                        level.processedCollisionBuckets.end()));
    // These members get values that differ from what an untouched level would be expected to hold,
    // so a member dropped on the way shows as a difference.
    level.namedPolygons["test_polygon"] = {{1, 2}, {30, 4}, {5, 60}};
    level.IsBeaten = true;
    level.NextLevel = "next";
    level.IsCompleted = true;

    // Each form gets its own round trip from the same live level, which the loop only reads, so
    // the second pass starts from the same state as the first.
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Scene::Level& back = SaveAndRestore(binary);

        EXPECT_EQ(back.name, "demo");
        EXPECT_EQ(back.tileSetPath, level.tileSetPath);
        EXPECT_EQ(back.firstGID, level.firstGID);
        EXPECT_EQ(back.width, level.width);
        EXPECT_EQ(back.height, level.height);
        EXPECT_EQ(back.foregroundSize, level.foregroundSize);
        EXPECT_EQ(back.backgroundSize, level.backgroundSize);
        EXPECT_EQ(back.rawForegroundData, level.rawForegroundData);
        EXPECT_EQ(back.rawBackgroundData, level.rawBackgroundData);
        EXPECT_EQ(back.generalForegroundGeneratorConfig, level.generalForegroundGeneratorConfig);
        EXPECT_TRUE(back.IsBeaten);
        EXPECT_TRUE(back.IsCompleted);
        EXPECT_EQ(back.NextLevel, "next");
        EXPECT_EQ(back.namedMarkers, level.namedMarkers);
        EXPECT_EQ(back.namedPolygons, level.namedPolygons);
        // A whole save has to bring back these parts ready for use, though the record holds the
        // raw tiles. The checks stop the test, as later lines call into the foreground without
        // asking again.
        ASSERT_NE(back.GlobalSystems(), nullptr);
        ASSERT_NE(back.Foreground(), nullptr);
        ASSERT_NE(back.GetPathfinder(), nullptr);

        // The walls of the shown chamber, the removed run included, answer as the saved level's do.
        Scene::Chamber* shown = back.GetChamber(Vector2(120, 180));
        // The point (120, 180) lies in the chamber the fixture shows; the lookup goes through the
        // restored level's own chambers, and the id check confirms it is the same one.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->id, chamber->id);
        // The restored level's chamber is prepared before its walls are questioned, so that the
        // comparison is with a chamber ready to be shown.
        back.PrepareChamber(shown);
        // Counts the solid samples in the live level. Two levels without walls would agree
        // everywhere, so a count above zero is needed for the comparison to mean something. A step
        // of 8 pixels takes two samples per tile in each direction.
        int32_t solid = 0;
        for (float py = chamber->aabb.minY; py < chamber->aabb.maxY; py += 8)
            for (float px = chamber->aabb.minX; px < chamber->aabb.maxX; px += 8) {
                const Vector2 p(px, py);
                solid += level.Foreground()->IsInsideCollision(p) ? 1 : 0;
                ASSERT_EQ(back.Foreground()->IsInsideCollision(p), level.Foreground()->IsInsideCollision(p)) << px << ", " << py;
            }
        EXPECT_GT(solid, 0);
        // The centre of the first removed tile: column 34, row 3 gives the point (552, 56).
        // Agreement alone would also hold if both levels had kept the tile, so this asks for it to
        // be open.
        EXPECT_FALSE(back.Foreground()->IsInsideCollision(Vector2(static_cast<float>(x * 16 + 8), static_cast<float>(y * 16 + 8))));
        // Equal grid sizes come first, since the loop below uses one index for both grids.
        ASSERT_EQ(back.Foreground()->BucketsW(), level.Foreground()->BucketsW());
        ASSERT_EQ(back.Foreground()->BucketsH(), level.Foreground()->BucketsH());
        // A fresh build also walls the sides the removal opened in the neighbouring buckets,
        // which the live removal leaves as they were: those buckets are left out.
        const int32_t runMinX = (x >> 1) - 1, runMaxX = ((x + 3) >> 1) + 1, runMaxY = (y >> 1) + 1;
        // A bucket covers two by two tiles, hence the shift by 1. For a run over columns 34 to 37
        // in row 3, the buckets left out are columns 16 to 19 in rows up to 2, the rows above the
        // run included.
        for (int32_t b = 0; b < level.Foreground()->BucketsW() * level.Foreground()->BucketsH(); ++b) {
            const auto* was = level.Foreground()->GetBucketByIndex(b);
            const auto* is = back.Foreground()->GetBucketByIndex(b);
            // Which chambers a bucket belongs to is compared for the left-out buckets too, as
            // removing tiles does not move chambers; just walls and edges are skipped there.
            ASSERT_EQ(is->chambers.size(), was->chambers.size()) << "bucket " << b;
            if (was->x >= runMinX && was->x <= runMaxX && was->y <= runMaxY)
                continue;
            ASSERT_EQ(is->staticWalls.size(), was->staticWalls.size()) << "bucket " << b;
            ASSERT_EQ(is->edges.size(), was->edges.size()) << "bucket " << b;
        }

        // Chambers are compared by position in the list, so their order has to survive as well.
        // The size check guards the indexing.
        ASSERT_EQ(back.chambers.size(), level.chambers.size());
        for (std::size_t i = 0; i < level.chambers.size(); ++i) {
            const Scene::Chamber& was = *level.chambers[i];
            const Scene::Chamber& is = *back.chambers[i];
            SCOPED_TRACE("chamber " + std::to_string(was.id));
            // The restored chamber must point to its new level; a pointer to the saved level would
            // still work here, as both are alive.
            EXPECT_EQ(&is.ParentLevel(), &back);
            EXPECT_EQ(is.id, was.id);
            EXPECT_EQ(is.aabb.ToVector4(), was.aabb.ToVector4());
            EXPECT_EQ(is.margin, was.margin);
            EXPECT_EQ(is.areaName, was.areaName);
            EXPECT_EQ(is.backgroundMusic, was.backgroundMusic);
            EXPECT_EQ(is.foregroundConfig, was.foregroundConfig);
            EXPECT_EQ(is.tileAdjustedSize, was.tileAdjustedSize);
            EXPECT_EQ(is.ambientColor, was.ambientColor);
            ASSERT_EQ(is.decals.size(), was.decals.size());
            for (std::size_t d = 0; d < was.decals.size(); ++d) {
                EXPECT_EQ(is.decals[d].sprite, was.decals[d].sprite);
                EXPECT_EQ(is.decals[d].a, was.decals[d].a);
                // The name alone would not show that the sprite was loaded again, so the loaded
                // one is compared too.
                EXPECT_EQ(is.decals[d].loadedSprite, was.decals[d].loadedSprite);
            }
            ASSERT_EQ(is.ambientSounds.size(), was.ambientSounds.size());
            for (std::size_t s = 0; s < was.ambientSounds.size(); ++s) {
                EXPECT_EQ(is.ambientSounds[s].soundPath, was.ambientSounds[s].soundPath);
                EXPECT_EQ(is.ambientSounds[s].position, was.ambientSounds[s].position);
            }
            ASSERT_EQ(is.staticLights.size(), was.staticLights.size());
            for (std::size_t l = 0; l < was.staticLights.size(); ++l) {
                EXPECT_EQ(is.staticLights[l].position, was.staticLights[l].position);
                EXPECT_EQ(is.staticLights[l].radius, was.staticLights[l].radius);
            }
            ASSERT_EQ(is.eternalFogs.size(), was.eternalFogs.size());
            // The renderer is not compared with the saved one: it has to hold something exactly
            // when the chamber has fogs.
            EXPECT_EQ(is.eternalFogsRenderer->IsOccupied(), !was.eternalFogs.empty());
            ASSERT_EQ(is.backgroundParallax.size(), was.backgroundParallax.size());
            ASSERT_EQ(is.foregroundParallax.size(), was.foregroundParallax.size());
            for (std::size_t p = 0; p < was.backgroundParallax.size(); ++p) {
                EXPECT_EQ(is.backgroundParallax[p]->textureName, was.backgroundParallax[p]->textureName);
                // Compared with the restored picture's own offset and color, not with the saved
                // picture's display values: the display state starts again from the base values.
                EXPECT_EQ(is.backgroundParallax[p]->displayPosition, is.backgroundParallax[p]->offset);
                EXPECT_EQ(is.backgroundParallax[p]->displayColor, is.backgroundParallax[p]->color);
            }
        }
        // The comparisons above also pass on empty lists. The product is above zero only if the
        // demo has at least one of each kind, which keeps them from passing for nothing.
        std::size_t decals = 0, sounds = 0, lights = 0, fogs = 0, pictures = 0;
        for (const auto& c : back.chambers) {
            decals += c->decals.size();
            sounds += c->ambientSounds.size();
            lights += c->staticLights.size();
            fogs += c->eternalFogs.size();
            pictures += c->backgroundParallax.size() + c->foregroundParallax.size();
        }
        EXPECT_GT(decals * sounds * lights * fogs * pictures, 0u) << "the demo holds each kind of scenery";
        // A picture shown in several chambers stays one object.
        for (std::size_t i = 0; i < level.chambers.size(); ++i)
            for (std::size_t j = i + 1; j < level.chambers.size(); ++j)
                for (std::size_t p = 0; p < level.chambers[i]->backgroundParallax.size(); ++p)
                    for (std::size_t q = 0; q < level.chambers[j]->backgroundParallax.size(); ++q)
                        EXPECT_EQ(level.chambers[i]->backgroundParallax[p] == level.chambers[j]->backgroundParallax[q],
                                  back.chambers[i]->backgroundParallax[p] == back.chambers[j]->backgroundParallax[q]);
        // The physics is moved off the restored level before that level is destroyed, and the next
        // pass starts with the world's own level in place.
        world->physics.SetLevel(&world->level);
        restored.reset();
    }
}

TEST_F(LevelRoundTripGL, AKeptLevelRemembersOnlyTheSystemsSavedAsProgress)
{
    Scene::Level& level = world->level;
    // Both kinds of system go into the chamber and into the global container, so in each place
    // there is one that has to be kept and one that has to be dropped.
    auto door = Zividuz::Engine::MakeOwned<DoorLike>();
    door->opened = 7;
    // Taken before the owner is moved into the chamber, since the test later needs the address to
    // find the system's index.
    DoorLike* doorSystem = door.get();
    chamber->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    chamber->AllSystems().push_back(std::move(door));
    level.GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    level.GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<DoorLike>());

    DataInstances table(&cache);
    table.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    // The chamber is the root of this table, so its record is the first one.
    table.Save(chamber);
    const auto& record = static_cast<const Scene::Chamber::Data&>(*table.data[0]);
    ASSERT_EQ(record.allSystems.size(), 1u);
    // Saving an object the table already holds gives back the index it has. Equality with the
    // record's reference therefore proves that the reference is to this very system, not just to
    // one of the same type.
    EXPECT_EQ(table.Save(doorSystem), record.allSystems[0].i) << "the door's system, and it alone";
    ASSERT_EQ(record.hiveCheckpoints.size(), chamber->hiveCheckpoints.size()) << "hive places are kept";
    // The places are listed by their interface, while the table saves game objects, hence the
    // cast. The same repeated save shows that each reference names the right place.
    for (std::size_t i = 0; i < chamber->hiveCheckpoints.size(); ++i)
        EXPECT_EQ(table.Save(dynamic_cast<Zividuz::Engine::GameObject*>(chamber->hiveCheckpoints[i])),
                  record.hiveCheckpoints[i].i);
    EXPECT_TRUE(record.decals.empty()) << "scenery comes from the level file";

    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // A second table, because here the global container is the root and must get index 1.
        DataInstances saved(&cache);
        saved.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
        ASSERT_EQ(saved.Save(level.GlobalSystems()), 1);
        SaveSerializers serializers(cache);
        DataInstances read = serializers.RoundTrip(saved, binary);
        read.UseCache(cache);
        read.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
        read.InitializeRead(world.get());
        auto* systems = read.Load<Scene::GlobalObjectSystems>(1);
        ASSERT_NE(systems, nullptr);
        // The door's system and the demo's sequence-code system, which is progress too.
        ASSERT_EQ(systems->AllSystems().size(), 2u);
        DoorLike* back = nullptr;
        int sequences = 0;
        for (const auto& system : systems->AllSystems()) {
            if (auto* door = dynamic_cast<DoorLike*>(system.get()))
                back = door;
            // The comparison adds 1 for a match and 0 otherwise, so a system restored twice would
            // be noticed.
            sequences += dynamic_cast<Zividuz::Gameplay::Sequences::SequenceCodeSystem*>(system.get()) != nullptr;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(sequences, 1);
        // Shows that loading called the system with the world given to InitializeRead.
        EXPECT_EQ(back->game, world.get());
        EXPECT_EQ(systems->Find(back->objectType), back) << "the container's map is rebuilt";
        EXPECT_EQ(systems->Game(), world.get());
        // The container is taken from the table and disposed by hand while the reflected value
        // still owns it; the value then frees it at the end of the pass.
        Reflection::Value owned = read.TakeOwnership(1, "the test");
        static_cast<Scene::GlobalObjectSystems*>(owned.Object())->Dispose();
    }
}

// Damages a saved record in memory and expects the load to name the field at fault. No serializer
// takes part: the table that was written is switched to reading.
TEST_F(LevelRoundTripGL, ASavedSystemNamedAsNoneFailsTheLoadAsCorrupted)
{
    DataInstances saved(&cache);
    saved.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    level().GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<DoorLike>());
    saved.Save(level().GlobalSystems());
    // Added behind the references that are valid, so one bad entry has to fail the load even when
    // the others can be restored.
    static_cast<Scene::GlobalObjectSystems::Data&>(*saved.data[0]).allSystems.push_back(Ref{99});
    saved.InitializeRead(world.get());
    try {
        saved.Load<Scene::GlobalObjectSystems>(1);
        FAIL() << "loaded";
    } catch (const Zividuz::Engine::EngineException& e) {
        // Searches for a part of the message, so the text may carry more detail after it.
        EXPECT_NE(std::string(e.what()).find("Corrupted save: Zividuz.Scene.GlobalObjectSystems+Data.allSystems names no system"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LevelRoundTripGL, AChamberWithAnImpossibleBoxFailsTheLoadAsCorrupted)
{
    // Three kinds of bad box: far too large, running from 100 back to 0, and holding a NaN. The
    // last needs its own case because comparisons with NaN are false, so a test for "minimum above
    // maximum" alone would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Zividuz::Engine::AABB box : {Zividuz::Engine::AABB(0, 0, 1e9f, 1e9f), Zividuz::Engine::AABB(100, 0, 0, 50),
                                            Zividuz::Engine::AABB(nan, 0, 10, 10)}) {
        DataInstances saved(&cache);
        saved.Save(chamber);
        // Just the box is replaced and the rest of the record stays as saved, so the failure can
        // be put down to the box.
        static_cast<Scene::Chamber::Data&>(*saved.data[0]).aabb = box;
        saved.InitializeRead(world.get());
        // The chamber is loaded here as a root and not through a level, so the test gives it its
        // parent. Peek reaches the object before Load fills it, which is the moment the parent has
        // to be known.
        saved.Peek<Scene::Chamber>(1)->SetParentLevel(level());
        try {
            saved.Load<Scene::Chamber>(1);
            // Records the failure without leaving the test, so the remaining boxes are still
            // tried.
            ADD_FAILURE() << "loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            EXPECT_NE(std::string(e.what()).find("has an impossible box"), std::string::npos) << e.what();
        }
    }
}

// Checks a kept level from both sides: what its record leaves out, and what a level restored from
// that record holds. Tiles, scenery and whole-save members have to stay empty, while progress,
// markers and chambers return.
TEST_F(LevelRoundTripGL, AKeptLevelRecordHoldsNoTilesAndRestoresItsProgressWithoutARebuild)
{
    Scene::Level& level = world->level;
    auto door = Zividuz::Engine::MakeOwned<DoorLike>();
    door->opened = 5;
    chamber->AllSystems().push_back(std::move(door));
    chamber->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    level.activatedCheckpoints = 2;
    level.IsBeaten = true;
    // Set on purpose to a text that must not come back, as an empty value on both sides would
    // prove nothing.
    level.NextLevel = "kept only in a whole save";

    DataInstances table(&cache);
    table.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    table.Save(&level);
    const auto& record = static_cast<const Scene::Level::Data&>(*table.data[0]);
    EXPECT_TRUE(record.bgBuf.empty());
    EXPECT_TRUE(record.fgBuf.empty());
    EXPECT_FALSE(record.varLength);
    EXPECT_TRUE(record.tileSetPath.empty()) << "whole-save members stay out";
    // The chambers are kept even though the tiles are not, because progress such as a door's state
    // hangs on them.
    EXPECT_EQ(record.chambers.size(), level.chambers.size());

    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Scene::Level& back = SaveAndRestore(binary, LevelObjectSaveMode::SAVE_PROGRESS);
        EXPECT_EQ(back.Foreground(), nullptr) << "the tiles come from the level file";
        EXPECT_TRUE(back.rawForegroundData.empty());
        EXPECT_EQ(back.activatedCheckpoints, 2);
        EXPECT_TRUE(back.IsBeaten);
        EXPECT_TRUE(back.NextLevel.empty());
        EXPECT_EQ(back.namedMarkers, level.namedMarkers);
        ASSERT_EQ(back.chambers.size(), level.chambers.size());
        for (std::size_t i = 0; i < level.chambers.size(); ++i) {
            const Scene::Chamber& is = *back.chambers[i];
            EXPECT_EQ(is.id, level.chambers[i]->id);
            EXPECT_TRUE(is.decals.empty()) << "scenery comes from the level file";
            EXPECT_TRUE(is.backgroundParallax.empty());
            // The chamber that got the test's systems is checked exactly, the others by kind.
            if (level.chambers[i].get() != chamber) {
                // Only what the level keeps as progress: the demo's jars and growing tentacle in
                // the east room.
                for (const auto& system : is.AllSystems())
                    EXPECT_TRUE(system->mainOrder == Zividuz::Scene::ObjectTypeOrder::UPGRADE_CONTAINER ||
                                system->mainOrder == Zividuz::Scene::ObjectTypeOrder::GROWING_TENTACLE)
                        << static_cast<int>(system->mainOrder);
                continue;
            }
            // The tree-like system pushed next to the door-like one is not restored, which leaves
            // a single entry to look at.
            ASSERT_EQ(is.AllSystems().size(), 1u);
            auto* kept = dynamic_cast<DoorLike*>(is.AllSystems()[0].get());
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->opened, 5);
        }
        // Physics first, then Dispose while the level is still whole, then the release of its
        // memory.
        world->physics.SetLevel(&world->level);
        restored->Dispose();
        restored.reset();
    }
}

// Hive places, water and the human manager reach the level's record through their seams: a whole
// save and a kept level both bring them back, each hive place one object in its level's list and
// its chamber's.
TEST_F(LevelRoundTripGL, HivePlacesWaterAndHumansComeBackInBothModes)
{
    Scene::Level& level = world->level;
    // These two live on the stack and the level's lists merely point to them, so the lists must
    // not keep them past the end of this test.
    Hive first, second;
    first.id = 11;
    second.id = 12;
    const std::vector<Scene::LevelHivePlace*> demoChamberHives = chamber->hiveCheckpoints;
    const std::vector<Scene::LevelHivePlace*> demoHives = level.allHivePlaces;
    // The two lists name the same places in opposite order. A load that mixed the lists up or
    // sorted them would give the wrong ids below.
    chamber->hiveCheckpoints = {&first, &second};
    level.allHivePlaces = {&second, &first};
    // Puts the demo's lists back when the test ends, also when an assertion returns early. It is
    // declared after the two places and so runs before they are destroyed, which keeps the level
    // from pointing at dead objects.
    struct Unlist {
        Scene::Chamber* chamber;
        Scene::Level& level;
        std::vector<Scene::LevelHivePlace*> chamberHives, hives;
        ~Unlist()
        {
            chamber->hiveCheckpoints = chamberHives;
            level.allHivePlaces = hives;
        }
    } unlist{chamber, level, demoChamberHives, demoHives};
    auto water = Zividuz::Engine::MakeOwned<Water>();
    water->depth = 3.5f;
    // The water list holds a plain pointer while the layer objects own the water, so the pointer
    // is taken before the owner is moved.
    level.water.push_back(water.get());
    level.layerObjects.push_back(std::move(water));
    // This manager came from the fixture's callback, so the cast gives the test's own type.
    auto* humans = dynamic_cast<Humans*>(level.Humans());
    ASSERT_NE(humans, nullptr);
    humans->count = 4;

    // Turns a list of places into their ids. A place of another type gives -1 and thus a readable
    // mismatch instead of a null access.
    const auto ids = [](const std::vector<Scene::LevelHivePlace*>& places) {
        std::vector<int32_t> found;
        for (Scene::LevelHivePlace* place : places) {
            auto* hive = dynamic_cast<Hive*>(place);
            found.push_back(hive ? hive->id : -1);
        }
        return found;
    };
    for (const LevelObjectSaveMode mode : {LevelObjectSaveMode::SAVE_ALL, LevelObjectSaveMode::SAVE_PROGRESS})
        for (const bool binary : {true, false}) {
            const bool all = mode == LevelObjectSaveMode::SAVE_ALL;
            SCOPED_TRACE(std::string(all ? "whole" : "kept") + (binary ? " binary" : " text"));
            Scene::Level& back = SaveAndRestore(binary, mode);

            EXPECT_EQ(ids(back.allHivePlaces), (std::vector<int32_t>{12, 11}));
            // The restored chamber is found by id, without relying on its place in the list.
            Scene::Chamber* home = nullptr;
            for (const auto& c : back.chambers)
                if (c->id == chamber->id)
                    home = c.get();
            ASSERT_NE(home, nullptr);
            EXPECT_EQ(ids(home->hiveCheckpoints), (std::vector<int32_t>{11, 12}));
            ASSERT_EQ(back.allHivePlaces.size(), 2u);
            ASSERT_EQ(home->hiveCheckpoints.size(), 2u);
            // Place 12 is first in the level's list and second in the chamber's. Both have to be
            // the same object, and the next check wants a new one, not the stack object that was
            // saved.
            EXPECT_EQ(back.allHivePlaces[0], home->hiveCheckpoints[1]) << "one object in both lists";
            EXPECT_NE(back.allHivePlaces[0], &second);
            // A kept level's own load tells its hive places once its file's objects exist.
            for (Scene::LevelHivePlace* place : back.allHivePlaces)
                EXPECT_EQ(static_cast<Hive*>(place)->levelLoads, all ? 1 : 0);

            ASSERT_EQ(back.water.size(), 1u);
            auto* waterBack = dynamic_cast<Water*>(back.water[0]);
            ASSERT_NE(waterBack, nullptr);
            EXPECT_EQ(waterBack->depth, 3.5f);
            // The water list does not own its entries, so the same object must also be found among
            // the layer objects that do.
            EXPECT_TRUE(std::any_of(back.layerObjects.begin(), back.layerObjects.end(),
                                    [&](const auto& object) { return object.get() == waterBack; }))
                << "the level owns its water";

            auto* humansBack = dynamic_cast<Humans*>(back.Humans());
            ASSERT_NE(humansBack, nullptr);
            // A new manager is expected: getting the live one back would give the right count
            // without anything having been restored.
            EXPECT_NE(humansBack, humans);
            EXPECT_EQ(humansBack->count, 4);

            world->physics.SetLevel(&world->level);
            restored->Dispose();
            restored.reset();
        }
}

// The real pool, saved in mid-change, resumes from its saved level, speed and target.
TEST_F(LevelRoundTripGL, ARealPoolSavedWhileRisingComesBackAtItsLevel)
{
    Scene::Level& level = world->level;
    auto pool = Zividuz::Engine::MakeOwned<Zividuz::Gameplay::Objects::Water>();
    // The pool keeps its scenery world itself, and Initialize takes a reference to it, so it has
    // to be there first.
    pool->ownedWorld = Zividuz::Gameplay::Objects::MakeGameSceneryWorld(*world);
    pool->Initialize(*pool->ownedWorld, {40, 100}, 160, 64, -32, 16, false, 0);
    // Sets the state to 1 and then runs some updates, so the level is on its way when saved. The
    // assertions below make sure it is neither at the start nor already there, as either end would
    // hide a lost speed or target.
    pool->State()->SetState(1.0f);
    for (int i = 0; i < 30; ++i)
        pool->Update();
    const float current = pool->Level().current;
    ASSERT_GT(current, 0.0f);
    ASSERT_LT(current, 1.0f);
    const float top = pool->Rect().position.Y;
    // As with other water, the list gets a pointer and the layer objects get ownership, so the
    // pointer is taken before the move.
    level.water.push_back(pool.get());
    level.layerObjects.push_back(std::move(pool));

    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Scene::Level& back = SaveAndRestore(binary, LevelObjectSaveMode::SAVE_PROGRESS);
        ASSERT_EQ(back.water.size(), 1u);
        auto* restoredPool = dynamic_cast<Zividuz::Gameplay::Objects::Water*>(back.water[0]);
        ASSERT_NE(restoredPool, nullptr);
        // Compared exactly and not within a tolerance, so the text form has to write the number
        // with enough digits to read the same float back.
        EXPECT_EQ(restoredPool->Level().current, current);
        EXPECT_EQ(restoredPool->Level().target, 1.0f);
        EXPECT_EQ(restoredPool->Level().sweepSpeed, 0.5f);
        EXPECT_EQ(restoredPool->Rect().position.Y, top) << "the surface where it was";
        // The bottom stays at 100 + 64 = 164 while the surface moves: with the surface at 92 the
        // height is 64 + 8 = 72.
        EXPECT_EQ(restoredPool->Rect().size.Y, 64.0f + (100.0f - top));
        EXPECT_EQ(restoredPool->LevelChange(), -32.0f);
        ASSERT_NE(restoredPool->State(), nullptr);
        // The logic state comes back as well as the level, so the pool still has what told it to
        // rise.
        EXPECT_EQ(restoredPool->State()->Value(), 1.0f);
        world->physics.SetLevel(&world->level);
        restored->Dispose();
        restored.reset();
    }
}

// A hive place or water reference that restores as none, or as an object of another kind, fails
// the load as corrupted.
TEST_F(LevelRoundTripGL, AHivePlaceOrWaterOfTheWrongKindFailsTheLoadAsCorrupted)
{
    Scene::Level& level = world->level;
    struct Case {
        const char* name;
        // Changes the saved level's record. The second argument is the index of the global systems
        // container, a real object in the table but not a hive place.
        std::function<void(Scene::Level::Data&, int32_t systems)> edit;
        const char* message;
    };
    // Covers a reference of 0, one that names an existing object of the wrong kind, and a negative
    // one.
    const Case cases[] = {
        {"no hive place", [](Scene::Level::Data& d, int32_t) { d.allHivePlaces = {Ref{0}}; },
         "Level+Data.allHivePlaces names no hive place at 0"},
        {"hive place of another kind",
         [](Scene::Level::Data& d, int32_t systems) { d.allHivePlaces = {Ref{systems}}; }, "Level+Data.allHivePlaces expects"},
        {"no water", [](Scene::Level::Data& d, int32_t) { d.water = {Ref{-1}}; }, "Level+Data.water names no water at -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, since the edit stays in the record and would carry over into
        // the next one.
        DataInstances saved(&cache);
        saved.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
        ASSERT_EQ(saved.Save(&level), 1);
        auto& record = static_cast<Scene::Level::Data&>(*saved.data[0]);
        c.edit(record, record.globalObjectSystems.i);
        saved.InitializeRead(world.get());
        try {
            saved.Load<Scene::Level>(1);
            // Lets the cleanup below and the remaining cases run even when a load wrongly
            // succeeds.
            ADD_FAILURE() << "loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Corrupted save"), std::string::npos) << e.what();
        }
        // The level object exists in the table although its load failed partway. It is taken out
        // and disposed, and the reflected value frees it at the end of the pass.
        Reflection::Value owned = saved.TakeOwnership(1, "the test");
        static_cast<Scene::Level*>(owned.Object())->Dispose();
    }
}
