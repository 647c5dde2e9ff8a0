/*
 * Copies a running game into save records and rebuilds a world from them. The constructors do the
 * saving and the LoadTo methods the restoring; a GameWorldData wraps one LevelWorldData and adds
 * the music names and the overworld. Objects inside a level go through the record's own
 * `instances` table, and the circuit is kept as a number into it. The Describe methods give
 * reflection the names and fields of both records, and the functions at the end register the root
 * types and the subsystems' saved types.
 */
#include "gameplay/GameWorldData.h"

#include "gameplay/world/GameWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/world/CreaturePlayers.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSweep.h"
#include "engine/errors/EngineException.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/OverworldLevelInfoFormatter.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/hive/GrowingTentacle.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/hive/UpgradeContainer.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/scenery/ScenerySavedTypes.h"
#include "gameplay/objects/machines/MachineSavedTypes.h"
#include "gameplay/objects/props/DestructibleProp.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/scenery/ExitSign.h"
#include "gameplay/objects/scenery/Lamp.h"
#include "gameplay/sequences/SequenceData.h"
#include "scene/look/LookGenerator.h"
#include "sound/music/MusicState.h"
#include "scene/Level.h"
#include "saves/SaveRegistrations.h"
#include "saves/SaveSerializer.h"
#include "scene/lighting/Lighting.h"


namespace Zividuz::Gameplay {

namespace {

// Serves both as the type name given to reflection and as the prefix of the error messages. Saved
// roots carry their type name, so changing it breaks the match with existing saves.
constexpr std::string_view levelWorldName = "Zividuz.Gameplay.GameWorld+LevelWorldData";

const Reflection::Registration<LevelWorldData> levelWorldRegistration;
const Reflection::Registration<GameWorldData> gameWorldRegistration;

} // namespace

// ---------------------------------------------------------------- one level

LevelWorldData::LevelWorldData(GameWorld& world, Scene::LevelObjectSaveMode mode)
{
    // All four parts are dereferenced below, so the check comes before anything is recorded.
    if (!world.level || !world.circuit || !world.camera || !world.lighting)
        throw Engine::EngineException(std::string(levelWorldName) + ": the world has no level to save.");
    // Set before the first object is saved, because the circuit, sweep and level below all go
    // through this table.
    instances.saveMode = mode;
    skyColor = world.lighting->skyColor;
    ambientColor = world.lighting->ambientColor;
    circuit = instances.Save(world.circuit.get());
    cameraSweep.OnSaveObject(instances, &world.camera->sweep);
    level.OnSaveObject(instances, world.level.get());
}

void LevelWorldData::LoadTo(GameWorld& world, Scene::LevelObjectSaveMode mode)
{
    // Lighting and camera are optional when restoring, although the saving constructor insists on
    // both.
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
    // Can fail only in SAVE_PROGRESS, where the caller must already have put a level into the
    // world; SAVE_ALL has just made one.
    if (!world.level)
        throw Engine::EngineException(std::string(levelWorldName) + ": the world has no level to restore into.");
    if (mode == Scene::LevelObjectSaveMode::SAVE_ALL) {
        // The players are prepared and their monster world provided before InitializeRead, so the
        // table has it at hand when objects are restored.
        world.restoringPlayers = CreaturePlayers::ForRestore(world);
        instances.Provide<Objects::IMonsterWorld>(&world.restoringPlayers->MonsterWorld());
    }
    instances.InitializeRead(&world);

    const std::string where = std::string(levelWorldName) + ".circuit";
    Reflection::Value owned = instances.TakeOwnership(circuit, where);
    // Also stops a record whose circuit number was never set, since it starts as
    // Ref::invalidIndex.
    if (!owned)
        throw Engine::EngineException("Corrupted save: " + where + " names no circuit at " + std::to_string(circuit) + ".");
    // The type is checked while `owned` still holds the object. Release then gives it up right
    // before the world takes it, so the circuit has one owner.
    auto* restored = static_cast<Logic::Circuit*>(
        Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Logic::Circuit>(), where));
    owned.Release();
    world.circuit.reset(restored);

    level.Initialize(instances, &world, world.level.get());
    if (world.camera)
        cameraSweep.Initialize(instances, &world, &world.camera->sweep);
    // A save without a player manager leaves the prepared one unused.
    world.restoringPlayers.reset();
    // The table outlives this call along with the record, so its provided pointers are cleared
    // once the prepared players are gone.
    instances.Provide<Objects::IMonsterWorld>(nullptr);
    instances.Provide<Objects::PlayerManager>(nullptr);
    // Comes last, when the restored level already holds whatever managers the record contained.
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
    // The level was already captured in the initializer, so a world without one has thrown by now.
    // Missing music or overworld just leaves those fields at their defaults.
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
    // Set before the work starts, so a load that throws halfway also uses the record up; its level
    // table may already have given objects away.
    isLoaded = true;
    if (world.musicState)
        world.musicState->SetMusicNames(bgMusic, actionMusic);
    auto state = std::make_shared<OverworldState>();
    // Filled while still local and handed to the world afterwards, so a failure here leaves the
    // world's previous overworld in place. The level is loaded after it and finds the new
    // overworld set.
    overworld.OnLoad(*state, &world);
    world.overworld = std::move(state);
    currentLevelData.LoadTo(world, Scene::LevelObjectSaveMode::SAVE_ALL);
}

void GameWorldData::Describe(Reflection::TypeBuilder<GameWorldData>& type)
{
    // Declares SaveRoot as the base, the type GameWorldData derives from as the root record of a
    // save.
    type.Name("Zividuz.Gameplay.GameWorld+Data", vorluneModule).Base<Saves::SaveRoot>();
    type.Field("overworld", &GameWorldData::overworld);
    type.Field("currentLevelData", &GameWorldData::currentLevelData);
    type.Field("bgMusic", &GameWorldData::bgMusic);
    type.Field("actionMusic", &GameWorldData::actionMusic);
}

void RegisterSaveRoots()
{
    Saves::SaveSerializer::SetSaveRootType(Reflection::TypeOf<GameWorldData>());
    Saves::SaveSerializer::AddRootType(Reflection::TypeOf<LevelWorldData>());
    Saves::SaveSerializer::AddRootType(Reflection::TypeOf<OverworldState::Data>());
}

void AddSaveRegistrations()
{
    // Only function pointers are passed on here, in the listed order; a new subsystem with saved
    // types needs its function added to this list.
    for (const Saves::SaveRegistrations::Registration registration :
         {&Engine::RegisterSavedTypes, &Scene::RegisterSavedTypes, &Sequences::RegisterSavedTypes,
          &Logic::RegisterSavedTypes, &RegisterSaveFormatters, &Objects::RegisterSavedTypes,
          &Objects::RegisterCocoonSavedTypes, &Objects::RegisterGrowingTentacleSavedTypes,
          &Objects::RegisterUpgradeContainerSavedTypes, &Objects::RegisterMechanismSavedTypes,
          &Objects::RegisterObstacleSavedTypes, &Objects::RegisterHumanSavedTypes, &RegisterSaveRoots,
          &Objects::RegisterPropSavedTypes, &Objects::RegisterMachineSavedTypes,
          &Objects::RegisterLampSavedTypes, &Objects::RegisterExitSignSavedTypes, &Objects::RegisterScenerySavedTypes})
        Saves::SaveRegistrations::Add(registration);
}

namespace {
// Hands over RegisterSaveRoots during static initialization. AddSaveRegistrations lists the same
// function, so a new root type belongs inside it, where both routes pick it up.
const Saves::SaveRegistration saveRoots(&RegisterSaveRoots);
}

} // namespace Zividuz::Gameplay
