#pragma once
// The records that carry a running level between worlds: `LevelWorldData` is one level's state
// (kept in the overworld when the player leaves the level, or whole inside a save), and
// `GameWorldData`, the root record of a save, is the whole game's. A saved root names its
// run-time type in the payload, so a record derived from GameWorldData comes back as itself.
#include "engine/camera/CameraSweep.h"
#include "gameplay/OverworldState.h"
#include "saves/DataInstances.h"
#include "saves/LevelObjectSaveMode.h"
#include "saves/Ref.h"
#include "saves/SaveRoot.h"
#include "scene/ILevelWorld.h"
#include "scene/LevelData.h"

#include "Color.h"
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Gameplay {

class GameWorld;

// One level's state: its own object table, the lighting's two colours, the world's circuit (by
// reference), the camera's sweep and the level's record.
class LevelWorldData final : public Scene::ILevelProgress {
public:
    LevelWorldData() = default;
    // Built in a fixed order (colours, circuit, sweep, level), which fixes the reference numbers.
    LevelWorldData(GameWorld& world, Scene::LevelObjectSaveMode mode);

    // With SAVE_ALL the world gets a new level; with SAVE_PROGRESS the record goes into the level
    // being loaded from its file. The world keeps this record while it runs: the table owns the
    // restored objects that no member took over.
    void LoadTo(GameWorld& world, Scene::LevelObjectSaveMode mode);

    Saves::DataInstances instances;
    Framework::Color skyColor{0, 0, 0, 255};
    Framework::Color ambientColor{0, 0, 0, 255};
    Scene::Level::Data level;
    int32_t circuit = Saves::Ref::invalidIndex;
    Engine::CameraSweep::Data cameraSweep;

    static void Describe(Reflection::TypeBuilder<LevelWorldData>& type);
};

class GameWorldData : public Saves::SaveRoot {
public:
    GameWorldData() = default;
    // The running game: music names, overworld and the level in SAVE_ALL.
    explicit GameWorldData(GameWorld& world);
    ~GameWorldData() override = default;

    // Restores the game into a world being built from this save; a record is loaded once
    // ("Can't use the same GameData instance twice." the second time).
    void LoadTo(GameWorld& world) const;
    bool IsLoaded() const { return isLoaded; }

    OverworldState::Data overworld;
    // A load consumes the level's table (its objects move into the world).
    mutable LevelWorldData currentLevelData;
    // The music state's name lists of the room it plays.
    std::vector<std::string> bgMusic;
    std::vector<std::string> actionMusic;

    static void Describe(Reflection::TypeBuilder<GameWorldData>& type);

private:
    // Not part of the payload: a decoded record always starts unloaded.
    mutable bool isLoaded = false;
};

// Makes GameWorld+Data the type of a save's payload and allows the records stored whole as
// roots: a kept level (the overworld's bytes) and the overworld's own record.
void RegisterSaveRoots();
// Adds the save registrations of the subsystems the game world saves (each also adds its own):
// named here, a program that saves the game links their files, which a static library would
// otherwise leave out. The host calls it before it makes the save manager.
void AddSaveRegistrations();

} // namespace Zividuz::Gameplay
