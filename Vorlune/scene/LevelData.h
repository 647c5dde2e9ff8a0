#pragma once
// The save records of the level model: the level, its chambers and its level-wide systems.
// SAVE_ALL keeps the whole level (tiles as run-length layers) so that a save restores it
// without its file; SAVE_PROGRESS keeps only what a kept level must remember (the systems
// whose type is saved as progress, the checkpoints, the beaten flag).
#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/objects/ObjectSystemContainer.h"

#include "FrameworkTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
void DescribeType(Reflection::TypeBuilder<FloatRect>& type);
}

namespace Zividuz::Scene {

void DescribeType(Reflection::TypeBuilder<ChamberDecal>& type);
void DescribeType(Reflection::TypeBuilder<EternalFog>& type);
void DescribeType(Reflection::TypeBuilder<StaticLightSeed>& type);

struct Level::Data : Saves::DataModel<Level> {
    std::string tileSetPath;
    int32_t width = 0, height = 0;
    Framework::Rectangle backgroundSize, foregroundSize;
    GeneratorConfig generalBackgroundGeneratorConfig, generalForegroundGeneratorConfig;
    std::string name;
    uint32_t firstGID = 0;
    std::map<std::string, Framework::Vector2> namedMarkers;
    std::map<std::string, std::vector<Framework::Vector2>> namedPolygons;
    // The older form of the tile layers, (count, value) pairs; never written.
    std::vector<std::vector<int32_t>> rawBackgroundData, rawForegroundData;
    bool varLength = false;
    std::vector<std::vector<uint8_t>> bgBuf, fgBuf;
    std::string areaName;
    int32_t activatedCheckpoints = 0;
    int32_t checkpointsToBeActivated = 0;
    bool IsBeaten = false;
    Saves::RefList chambers, subChambers;
    // The level's water objects, which the level owns.
    Saves::RefList water;
    // The player and cocoon managers with their creatures and cocoons; only a whole save keeps
    // them (a kept level would bring back the creature that left it). The human manager's
    // humans are kept in both modes: a kept level does not place them from its file again.
    Saves::Ref players, humans, cocoons;
    // Borrowed: the hive places' own systems own them.
    Saves::RefList allHivePlaces;
    Saves::Ref globalObjectSystems;
    bool IsCompleted = false;
    std::string NextLevel;
    Saves::Ref lastActivatedCheckpoint;

    void OnSave(Saves::DataInstances& instances, Level& level) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, Level& level) override;
    static void Describe(Reflection::TypeBuilder<Data>& type);

protected:
    // The rebuild needs the level's world, which the game world is.
    void InitializeTargetForLoad(Saves::World* world, void* target) override;
};

struct Chamber::Data : Saves::DataModel<Chamber> {
    std::vector<std::string> backgroundMusic, actionMusic;
    uint32_t id = 0;
    std::optional<GeneratorConfig> foregroundConfig, backgroundConfig;
    Engine::AABB aabb;
    bool copyMusicFromPrevious = false;
    Framework::Color skyColor{0, 0, 0, 255}, ambientColor{0, 0, 0, 255};
    bool overrideSkyColor = false, overrideAmbientColor = false;
    float wind = 0;
    Framework::Vector4 margin{140, 140, 140, 140};
    bool isAreaDisplayed = false;
    std::string areaParameter;
    std::vector<ChamberDecal> decals;
    Saves::RefList ambientSounds;
    // A picture over several chambers is one object: kept by the record's own steps, which
    // share it again on load.
    Saves::RefList backgroundParallax, foregroundParallax;
    std::vector<StaticLightSeed> staticLights;
    Saves::RefList allSystems;
    // Borrowed, as the level's list.
    Saves::RefList hiveCheckpoints;
    std::vector<EternalFog> eternalFogs;
    std::string areaName;

    void OnSave(Saves::DataInstances& instances, Chamber& chamber) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, Chamber& chamber) override;
    static void Describe(Reflection::TypeBuilder<Data>& type);
};

struct GlobalObjectSystems::Data : Saves::DataModel<GlobalObjectSystems> {
    Saves::RefList allSystems;

    void OnSave(Saves::DataInstances& instances, GlobalObjectSystems& systems) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, GlobalObjectSystems& systems) override;
    static void Describe(Reflection::TypeBuilder<Data>& type);
};

} // namespace Zividuz::Scene
