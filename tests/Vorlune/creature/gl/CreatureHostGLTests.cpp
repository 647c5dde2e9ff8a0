// The creature in the real host: the demo's player spawn through a game system whose creature
// world takes sprites, sounds, clock and duty counters from the host.
#include "../../host/HostDoubles.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "engine/configuration/HostSettings.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/objects/GameMonsterWorld.h"
#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/PlayerManager.h"
#include "gameplay/objects/Zividuz.h"
#include "gameplay/sound/SoundDescription.h"
#include "graphics/SpritesheetContainer.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"
#include "scene/reader/TiledObject.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HostTest;
namespace Scene = Zividuz::Scene;
namespace Objects = Zividuz::Gameplay::Objects;
using Creature = Objects::Zividuz;

namespace {

struct CreatureGame : World, Scene::ILevelWorld, Zividuz::Physics::IPhysicsHost {
    CreatureGame(EngineSystem& engine, Calls& c) : World(engine, c, "game"), random(99), physics(*this)
    {
        files.contentRoot = TestSupport::SourceDir() / "Content";
    }
    ~CreatureGame() override
    {
        level.Dispose();
        physics.Dispose();
    }

    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    Scene::Level* Level() override { return &level; }
    EngineRandom* Random() override { return &random; }

    GameSystem* Game() override { return this; }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    Zividuz::Engine::EngineThreadPool& ThreadPool() override { return Engine().ThreadPool(); }
    Framework::Texture2D* LoadTexture(std::string_view name) override
    {
        return &Engine().Content().Load<Framework::Texture2D>(name);
    }
    Scene::OverworldLevelInfo GetLevelInfo(const std::string&) override { return {}; }
    bool IsContinuingFromPreviousLevel() override { return false; }
    void SetLastLevel(Scene::Level&, uint32_t, bool) override {}
    void SetCurrentLevelBeaten(Scene::Level&, uint32_t, bool) override {}
    Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level&) override
    {
        if (kind != Scene::LevelManager::Kind::PLAYERS)
            return MakeOwned<Scene::LevelManager>();
        auto manager = MakeOwned<Objects::PlayerManager>();
        manager->Initialize(creatures, &controller, Framework::Color(255, 255, 255));
        players = manager.get();
        return MakeOwned<Objects::PlayerManagerSlot>(std::move(manager));
    }
    void ReadLevelSkills(Scene::LevelManager*, Scene::Reader::TiledLevel&) override {}
    void SetLightingColors(Framework::Color, Framework::Color) override {}
    void LoadTo(Scene::ILevelProgress&, Scene::Level&, Scene::LevelObjectSaveMode) override {}

    double Time() const override { return engineSystem.Time(); }
    std::uint64_t CurrentPhysicsFrame() const override { return engineSystem.CurrentPhysicsFrame(); }

    bool Load()
    {
        level.Initialize(*this, false);
        return level.Load("demo", nullptr);
    }

    struct Controls : Zividuz::Engine::Controller {
        void Update() override {}
        void DrawDebug() override {}
        void Reset() override {}
    } controller;
    EngineRandom random;
    Scene::Reader::LevelFiles files;
    Zividuz::Physics::PhysicsSystem physics;
    Objects::GameMonsterWorld creatures{*this};
    Objects::PlayerManager* players = nullptr;
    Scene::Level level;
};

class CreatureHostGL : public testing::Test {
protected:
    CreatureHostGL()
    {
        Zividuz::CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
    }
    ~CreatureHostGL() override
    {
        host->UnloadContent();
        host.reset();
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(CreatureHostGL, TheDemosPlayerTakesItsLookAndSoundsFromTheHost)
{
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    CreatureGame game(*host, calls);
    ASSERT_TRUE(game.Load());
    ASSERT_NE(game.players, nullptr);
    ASSERT_EQ(game.players->Count(), 2); // the player and the dark creature
    Creature& player = *(*game.players)[0];
    EXPECT_EQ(game.players->Player(), &player);
    EXPECT_EQ(player.NodeCount(), 5);
    EXPECT_EQ(player.Controller(), &game.controller);

    for (int i = 0; i < 30; ++i) {
        game.physics.SynchronizeWithMainThread();
        game.level.UpdateObjects();
        game.physics.Update();
    }
    game.physics.SynchronizeWithMainThread();
    EXPECT_EQ(game.players->AliveCount(), 1);
    const Objects::MonsterNode& node = *player.allNodes[0];
    EXPECT_EQ(node.partsSprites, &(*host->Sprites())["Monsters/monster_node"]);
    ASSERT_NE(node.biomassBounceSound, nullptr);
    EXPECT_EQ(node.biomassBounceSound->Path(), "sounds/monster/biomass_bounce");
    ASSERT_NE(player.hurtSound, nullptr);
    EXPECT_NE(player.vocalInstance, nullptr);
    EXPECT_EQ(game.creatures.InitCamPosition(), game.level.initCamPosition);
}
