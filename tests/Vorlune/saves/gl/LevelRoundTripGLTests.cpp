// The demo level saved whole through the save serializer, binary and text, and restored into a
// fresh level of the same world: tiles, walls, chambers and their scenery come back from the
// record alone.
#include "../../scene/gl/SceneHostGL.h"

#include "engine/camera/CameraSweep.h"
#include "engine/errors/EngineException.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/LevelData.h"
#include "scene/LookGenerator.h"

#include "JsonSerializer.h"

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
    System() : ObjectSystem(order, typeid(System), 0) {}
    int32_t opened = 0;
    Zividuz::Engine::GameSystem* game = nullptr;
    void DebugPrint(Scene::ObjectLayers) override {}
    void Add(Zividuz::Engine::GameObject&) override {}
    void InitializeForLoad(Zividuz::Engine::GameSystem& g) override { game = &g; }

    struct Data : DataModel<System> {
        int32_t opened = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name(std::string("SaveTest.System") + std::to_string(static_cast<int>(order)) + "+Data",
                      Zividuz::vorluneModule)
                .template Base<DataModel<>>();
            BoundMembers<Data>(type).Field("opened", &Data::opened);
        }
    };
    static void Describe(Reflection::TypeBuilder<System>& type)
    {
        type.Name(std::string("SaveTest.System") + std::to_string(static_cast<int>(order)), Zividuz::vorluneModule)
            .template Base<Scene::ObjectSystem>();
        type.Field("opened", &System::opened);
    }
};
using DoorLike = System<Scene::ObjectTypeOrder::DOOR>;
using TreeLike = System<Scene::ObjectTypeOrder::TREE>;

} // namespace SaveTest

namespace {

using SaveTest::DoorLike;
using SaveTest::TreeLike;

struct SaveSerializers {
    explicit SaveSerializers(const DataModelCache& cache) : allowed(cache)
    {
        for (auto* serializer : {&binary, &text}) {
            CopiedData::AddSaveFormatters(*serializer);
            allowed.Install(*serializer);
        }
    }
    DataInstances RoundTrip(const DataInstances& table, bool asBinary)
    {
        return asBinary ? binary.DeserializeFromBinary<DataInstances>(binary.SerializeToBinary(table))
                        : text.Deserialize<DataInstances>(text.Serialize(table));
    }
    SaveAllowList allowed;
    VorluneJson::JsonSerializer binary{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED};
    VorluneJson::JsonSerializer text{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS};
};

class LevelRoundTripGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        Zividuz::Engine::RegisterSavedTypes();
        Scene::RegisterSavedTypes();
        std::vector<const Reflection::Type*> records = SavedTypes::Types();
        records.push_back(Reflection::TypeOf<DoorLike::Data>());
        records.push_back(Reflection::TypeOf<TreeLike::Data>());
        cache.Initialize(records);
        LoadDemo();
    }
    void TearDown() override
    {
        // The world's physics goes back to the world's own level before the restored one goes.
        if (world)
            world->physics.SetLevel(&world->level);
        restored.reset();
    }

    // Saves the world's level and restores it from the payload into a new level it owns.
    Scene::Level& SaveAndRestore(bool binary, LevelObjectSaveMode mode = LevelObjectSaveMode::SAVE_ALL)
    {
        DataInstances table(&cache);
        table.saveMode = mode;
        EXPECT_EQ(table.Save(&world->level), 1);
        SaveSerializers serializers(cache);
        read = std::make_unique<DataInstances>(serializers.RoundTrip(table, binary));
        read->UseCache(cache);
        read->saveMode = mode;
        read->InitializeRead(world.get());
        Scene::Level* level = read->Load<Scene::Level>(1);
        EXPECT_NE(level, nullptr);
        Reflection::Value owned = read->TakeOwnership(1, "the test");
        restored.reset(static_cast<Scene::Level*>(owned.Release()));
        return *restored;
    }

    Scene::Level& level() { return world->level; }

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
    const int32_t x = (o.X >> 4) + 14, y = o.Y >> 4;
    level.RemoveForegroundTiles(0, 0, {{x, y, 4, x + y * w}});
    level.Foreground()->RebuildCollisionBuckets(
        std::vector<Zividuz::Physics::CollisionBucket*>(level.processedCollisionBuckets.begin(),
                                                        level.processedCollisionBuckets.end()));
    level.namedPolygons["test_polygon"] = {{1, 2}, {30, 4}, {5, 60}};
    level.IsBeaten = true;
    level.NextLevel = "next";
    level.IsCompleted = true;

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
        ASSERT_NE(back.GlobalSystems(), nullptr);
        ASSERT_NE(back.Foreground(), nullptr);
        ASSERT_NE(back.GetPathfinder(), nullptr);

        // The walls of the shown chamber, the removed run included, answer as the saved level's do.
        Scene::Chamber* shown = back.GetChamber(Vector2(120, 180));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->id, chamber->id);
        back.PrepareChamber(shown);
        int32_t solid = 0;
        for (float py = chamber->aabb.minY; py < chamber->aabb.maxY; py += 8)
            for (float px = chamber->aabb.minX; px < chamber->aabb.maxX; px += 8) {
                const Vector2 p(px, py);
                solid += level.Foreground()->IsInsideCollision(p) ? 1 : 0;
                ASSERT_EQ(back.Foreground()->IsInsideCollision(p), level.Foreground()->IsInsideCollision(p)) << px << ", " << py;
            }
        EXPECT_GT(solid, 0);
        EXPECT_FALSE(back.Foreground()->IsInsideCollision(Vector2(static_cast<float>(x * 16 + 8), static_cast<float>(y * 16 + 8))));
        ASSERT_EQ(back.Foreground()->BucketsW(), level.Foreground()->BucketsW());
        ASSERT_EQ(back.Foreground()->BucketsH(), level.Foreground()->BucketsH());
        // A fresh build also walls the sides the removal opened in the neighbouring buckets,
        // which the live removal leaves as they were: those buckets are left out.
        const int32_t runMinX = (x >> 1) - 1, runMaxX = ((x + 3) >> 1) + 1, runMaxY = (y >> 1) + 1;
        for (int32_t b = 0; b < level.Foreground()->BucketsW() * level.Foreground()->BucketsH(); ++b) {
            const auto* was = level.Foreground()->GetBucketByIndex(b);
            const auto* is = back.Foreground()->GetBucketByIndex(b);
            ASSERT_EQ(is->chambers.size(), was->chambers.size()) << "bucket " << b;
            if (was->x >= runMinX && was->x <= runMaxX && was->y <= runMaxY)
                continue;
            ASSERT_EQ(is->staticWalls.size(), was->staticWalls.size()) << "bucket " << b;
            ASSERT_EQ(is->edges.size(), was->edges.size()) << "bucket " << b;
        }

        ASSERT_EQ(back.chambers.size(), level.chambers.size());
        for (std::size_t i = 0; i < level.chambers.size(); ++i) {
            const Scene::Chamber& was = *level.chambers[i];
            const Scene::Chamber& is = *back.chambers[i];
            SCOPED_TRACE("chamber " + std::to_string(was.id));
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
            EXPECT_EQ(is.eternalFogsRenderer->IsOccupied(), !was.eternalFogs.empty());
            ASSERT_EQ(is.backgroundParallax.size(), was.backgroundParallax.size());
            ASSERT_EQ(is.foregroundParallax.size(), was.foregroundParallax.size());
            for (std::size_t p = 0; p < was.backgroundParallax.size(); ++p) {
                EXPECT_EQ(is.backgroundParallax[p]->textureName, was.backgroundParallax[p]->textureName);
                EXPECT_EQ(is.backgroundParallax[p]->displayPosition, is.backgroundParallax[p]->offset);
                EXPECT_EQ(is.backgroundParallax[p]->displayColor, is.backgroundParallax[p]->color);
            }
        }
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
        world->physics.SetLevel(&world->level);
        restored.reset();
    }
}

TEST_F(LevelRoundTripGL, AKeptLevelRemembersOnlyTheSystemsSavedAsProgress)
{
    Scene::Level& level = world->level;
    auto door = Zividuz::Engine::MakeOwned<DoorLike>();
    door->opened = 7;
    DoorLike* doorSystem = door.get();
    chamber->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    chamber->AllSystems().push_back(std::move(door));
    level.GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    level.GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<DoorLike>());

    DataInstances table(&cache);
    table.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    table.Save(chamber);
    const auto& record = static_cast<const Scene::Chamber::Data&>(*table.data[0]);
    ASSERT_EQ(record.allSystems.size(), 1u);
    EXPECT_EQ(table.Save(doorSystem), record.allSystems[0].i) << "the door's system, and it alone";
    EXPECT_EQ(table.Count(), 2);
    EXPECT_TRUE(record.decals.empty()) << "scenery comes from the level file";

    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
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
        ASSERT_EQ(systems->AllSystems().size(), 1u);
        auto* back = dynamic_cast<DoorLike*>(systems->AllSystems()[0].get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->game, world.get());
        EXPECT_EQ(systems->Find(back->objectType), back) << "the container's map is rebuilt";
        EXPECT_EQ(systems->Game(), world.get());
        Reflection::Value owned = read.TakeOwnership(1, "the test");
        static_cast<Scene::GlobalObjectSystems*>(owned.Object())->Dispose();
    }
}

TEST_F(LevelRoundTripGL, ASavedSystemNamedAsNoneFailsTheLoadAsCorrupted)
{
    DataInstances saved(&cache);
    saved.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    level().GlobalSystems()->AllSystems().push_back(Zividuz::Engine::MakeOwned<DoorLike>());
    saved.Save(level().GlobalSystems());
    static_cast<Scene::GlobalObjectSystems::Data&>(*saved.data[0]).allSystems.push_back(Ref{99});
    saved.InitializeRead(world.get());
    try {
        saved.Load<Scene::GlobalObjectSystems>(1);
        FAIL() << "loaded";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("Corrupted save: Zividuz.Scene.GlobalObjectSystems+Data.allSystems names no system"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LevelRoundTripGL, AChamberWithAnImpossibleBoxFailsTheLoadAsCorrupted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Zividuz::Engine::AABB box : {Zividuz::Engine::AABB(0, 0, 1e9f, 1e9f), Zividuz::Engine::AABB(100, 0, 0, 50),
                                            Zividuz::Engine::AABB(nan, 0, 10, 10)}) {
        DataInstances saved(&cache);
        saved.Save(chamber);
        static_cast<Scene::Chamber::Data&>(*saved.data[0]).aabb = box;
        saved.InitializeRead(world.get());
        saved.Peek<Scene::Chamber>(1)->SetParentLevel(level());
        try {
            saved.Load<Scene::Chamber>(1);
            ADD_FAILURE() << "loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            EXPECT_NE(std::string(e.what()).find("has an impossible box"), std::string::npos) << e.what();
        }
    }
}

TEST_F(LevelRoundTripGL, AKeptLevelRecordHoldsNoTilesAndRestoresItsProgressWithoutARebuild)
{
    Scene::Level& level = world->level;
    auto door = Zividuz::Engine::MakeOwned<DoorLike>();
    door->opened = 5;
    chamber->AllSystems().push_back(std::move(door));
    chamber->AllSystems().push_back(Zividuz::Engine::MakeOwned<TreeLike>());
    level.activatedCheckpoints = 2;
    level.IsBeaten = true;
    level.NextLevel = "kept only in a whole save";

    DataInstances table(&cache);
    table.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    table.Save(&level);
    const auto& record = static_cast<const Scene::Level::Data&>(*table.data[0]);
    EXPECT_TRUE(record.bgBuf.empty());
    EXPECT_TRUE(record.fgBuf.empty());
    EXPECT_FALSE(record.varLength);
    EXPECT_TRUE(record.tileSetPath.empty()) << "whole-save members stay out";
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
            if (level.chambers[i].get() != chamber) {
                // Only what the level keeps as progress: the demo's jars and growing tentacle in
                // the east room.
                for (const auto& system : is.AllSystems())
                    EXPECT_TRUE(system->mainOrder == Zividuz::Scene::ObjectTypeOrder::UPGRADE_CONTAINER ||
                                system->mainOrder == Zividuz::Scene::ObjectTypeOrder::GROWING_TENTACLE)
                        << static_cast<int>(system->mainOrder);
                continue;
            }
            ASSERT_EQ(is.AllSystems().size(), 1u);
            auto* kept = dynamic_cast<DoorLike*>(is.AllSystems()[0].get());
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->opened, 5);
        }
        world->physics.SetLevel(&world->level);
        restored->Dispose();
        restored.reset();
    }
}
