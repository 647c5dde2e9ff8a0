/*
 * Stands in for the game world around a level: the same object is the level's host, the physics
 * system's host and the world the creatures live over. Load starts the level, which asks
 * CreateManager for its managers; the player manager goes to the level, with a plain pointer kept
 * here for tests and for the cocoons. After that the game advances by Step, whose order of
 * synchronising, updating objects and updating physics matters. Time and the physics frame number
 * come from the engine, so both follow its clock.
 */
#pragma once
// The creature in the real host without the game world: a game system whose level spawns into the
// real player manager over a GameMonsterWorld, its physics stepped inline. Shared by the creature's
// host tests and its draw bench.
#include "../../host/HostDoubles.h"

#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"

#include "TestSupport.h"

namespace CreatureHostTesting {

using namespace HostTest;
namespace Scene = Zividuz::Scene;
namespace Objects = Zividuz::Gameplay::Objects;

struct CreatureGame : World, Scene::ILevelWorld, Zividuz::Physics::IPhysicsHost {
    CreatureGame(EngineSystem& engine, Calls& c) : World(engine, c, "game"), random(99), physics(*this)
    {
        files.contentRoot = TestSupport::SourceDir() / "Content";
    }
    ~CreatureGame() override
    {
        // The level goes before the physics system because its objects have bodies there. Both are
        // disposed here, while the other members are still alive.
        level.Dispose();
        physics.Dispose();
    }

    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    Scene::Level* Level() override { return &level; }
    EngineRandom* Random() override { return &random; }
    Zividuz::Gameplay::Logic::Circuit* Circuit() override { return &circuit; }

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
        if (kind == Scene::LevelManager::Kind::COCOONS) {
            auto cocoons = MakeOwned<Objects::CocoonManager>();
            // players is whatever has been stored so far: null until the PLAYERS case below has
            // run.
            cocoons->Initialize(creatures, players);
            return cocoons;
        }
        if (kind != Scene::LevelManager::Kind::PLAYERS)
            return MakeOwned<Scene::LevelManager>();
        auto manager = MakeOwned<Objects::PlayerManager>();
        manager->Initialize(creatures, &controller, Framework::Color(255, 255, 255));
        // The address is taken before the move empties manager. The slot returned to the level
        // then owns the object, so players is valid only as long as that slot keeps it.
        players = manager.get();
        return MakeOwned<Objects::PlayerManagerSlot>(std::move(manager));
    }
    void ReadLevelSkills(Scene::LevelManager*, Scene::Reader::TiledLevel&) override {}
    void SetLightingColors(Framework::Color, Framework::Color) override {}
    void LoadTo(Scene::ILevelProgress&, Scene::Level&, Scene::LevelObjectSaveMode) override {}

    double Time() const override { return engineSystem.Time(); }
    std::uint64_t CurrentPhysicsFrame() const override { return engineSystem.CurrentPhysicsFrame(); }

    // One game step, as the game world runs it.
    void Step()
    {
        // Closes the physics pass that the previous Step's Update left running, so the objects can
        // touch their bodies during UpdateObjects.
        physics.SynchronizeWithMainThread();
        level.UpdateObjects();
        physics.Update();
    }

    bool Load()
    {
        // The level needs its host before it loads, since loading calls back into CreateManager.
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
    Zividuz::Gameplay::Logic::Circuit circuit;
    // Not owned, and null until Load has had the player manager made.
    Objects::PlayerManager* players = nullptr;
    Scene::Level level;
};

} // namespace CreatureHostTesting
