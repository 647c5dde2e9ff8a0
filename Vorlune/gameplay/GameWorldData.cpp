#include "gameplay/GameWorldData.h"

#include "gameplay/world/GameWorld.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/music/MusicState.h"
#include "saves/SavedTypes.h"
#include "scene/Level.h"
#include "scene/Lighting.h"

#include <algorithm>

namespace Zividuz::Gameplay {

namespace {

constexpr std::string_view levelWorldName = "Zividuz.Gameplay.GameWorld+LevelWorldData";

// A whole save without the creature's records would silently lose the player creature.
void CheckCreatureCanBeSaved(const Scene::Level& level)
{
    const Scene::LevelManager* players = level.Players();
    if (players == nullptr || players->AliveCount() == 0)
        return;
    const std::vector<std::string_view> pending = Saves::SavedTypes::Pending();
    for (std::string_view name : {std::string_view("PlayerManager"), std::string_view("Zividuz")})
        if (std::find(pending.begin(), pending.end(), name) != pending.end())
            throw Engine::EngineException(std::string(levelWorldName) + ": the player creature can't be saved: " +
                                          std::string(name) + " has no save record yet.");
}

const Reflection::Registration<LevelWorldData> levelWorldRegistration;
const Reflection::Registration<GameWorldData> gameWorldRegistration;

} // namespace

// ---------------------------------------------------------------- one level

LevelWorldData::LevelWorldData(GameWorld& world, Scene::LevelObjectSaveMode mode)
{
    if (!world.level || !world.circuit || !world.camera || !world.lighting)
        throw Engine::EngineException(std::string(levelWorldName) + ": the world has no level to save.");
    if (mode == Scene::LevelObjectSaveMode::SAVE_ALL)
        CheckCreatureCanBeSaved(*world.level);
    instances.saveMode = mode;
    skyColor = world.lighting->skyColor;
    ambientColor = world.lighting->ambientColor;
    circuit = instances.Save(world.circuit.get());
    cameraSweep.OnSaveObject(instances, &world.camera->sweep);
    level.OnSaveObject(instances, world.level.get());
}

void LevelWorldData::LoadTo(GameWorld& world, Scene::LevelObjectSaveMode mode)
{
    if (world.lighting) {
        world.lighting->skyColor = skyColor;
        world.lighting->ambientColor = ambientColor;
    }
    instances.saveMode = mode;
    if (mode == Scene::LevelObjectSaveMode::SAVE_ALL) {
        // Never the old level: a save restores everything into a new one.
        if (world.level && !world.level->IsDisposed())
            world.level->Dispose();
        world.level = Engine::MakeOwned<Scene::Level>();
    }
    if (!world.level)
        throw Engine::EngineException(std::string(levelWorldName) + ": the world has no level to restore into.");
    instances.InitializeRead(&world);

    const std::string where = std::string(levelWorldName) + ".circuit";
    Reflection::Value owned = instances.TakeOwnership(circuit, where);
    if (!owned)
        throw Engine::EngineException("Corrupted save: " + where + " names no circuit at " + std::to_string(circuit) + ".");
    auto* restored = static_cast<Logic::Circuit*>(
        Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Logic::Circuit>(), where));
    owned.Release();
    world.circuit.reset(restored);

    level.Initialize(instances, &world, world.level.get());
    if (world.camera)
        cameraSweep.Initialize(instances, &world, &world.camera->sweep);
    world.level->CreateMissingManagers();
}

void LevelWorldData::Describe(Reflection::TypeBuilder<LevelWorldData>& type)
{
    type.Name(levelWorldName, vorluneModule);
    type.Field("instances", &LevelWorldData::instances);
    type.Field("skyColor", &LevelWorldData::skyColor);
    type.Field("ambientColor", &LevelWorldData::ambientColor);
    type.Field("level", &LevelWorldData::level);
    type.Field("circuit", &LevelWorldData::circuit);
    type.Field("cameraSweep", &LevelWorldData::cameraSweep);
}

// ---------------------------------------------------------------- the whole game

GameWorldData::GameWorldData(GameWorld& world) : currentLevelData(world, Scene::LevelObjectSaveMode::SAVE_ALL)
{
    if (world.musicState) {
        bgMusic = world.musicState->BackgroundMusicNames();
        actionMusic = world.musicState->ActionMusicNames();
    }
    if (world.overworld)
        overworld.OnSave(*world.overworld);
}

void GameWorldData::LoadTo(GameWorld& world) const
{
    if (isLoaded)
        throw Engine::EngineException("Can't use the same GameData instance twice.");
    isLoaded = true;
    if (world.musicState)
        world.musicState->SetMusicNames(bgMusic, actionMusic);
    auto state = std::make_shared<OverworldState>();
    overworld.OnLoad(*state, &world);
    world.overworld = std::move(state);
    currentLevelData.LoadTo(world, Scene::LevelObjectSaveMode::SAVE_ALL);
}

void GameWorldData::Describe(Reflection::TypeBuilder<GameWorldData>& type)
{
    type.Name("Zividuz.Gameplay.GameWorld+Data", vorluneModule);
    type.Field("overworld", &GameWorldData::overworld);
    type.Field("currentLevelData", &GameWorldData::currentLevelData);
    type.Field("bgMusic", &GameWorldData::bgMusic);
    type.Field("actionMusic", &GameWorldData::actionMusic);
}

} // namespace Zividuz::Gameplay
