#pragma once
#include "engine/camera/ICameraLevel.h"
#include "engine/text/GarbageFreeString.h"
#include "scene/AreaTitle.h"
#include "physics/IPhysicsLevel.h"
#include "scene/Chamber.h"
#include "scene/ExplosionMarks.h"
#include "scene/ILevelWorld.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/Layer.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/look/LookGenerator.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "scene/paths/Pathfinder.h"
#include "scene/TileSet.h"
#include "scene/reader/TiledLevel.h"

#include "Color.h"
#include "Rectangle.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zividuz::Engine {
class Camera;
}
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Scene {

// The loaded level of a running game world: its tile set, two tile layers with the collision
// walls, the level-wide object systems and managers, and what the level file names.
class Level : public ObjectSystemContainer, public Physics::IPhysicsLevel, public Engine::ICameraLevel {
public:
    static constexpr int32_t tileSize = 16;
    static constexpr float invTileSize = 0.0625f;
    static constexpr int32_t tilesPerBucket = 2;
    static constexpr int32_t bucketSize = 32;
    static constexpr int32_t tileSizeBits = 4, tilesPerBucketBits = 1, bucketSizeBits = 5;
    static constexpr int32_t marginOfDestructionX = 1024, marginOfDestructionY = 1024;
    static constexpr uint32_t FLIPPED_HORIZONTALLY_FLAG = 0x80000000u;
    static constexpr uint32_t FLIPPED_VERTICALLY_FLAG = 0x40000000u;
    static constexpr uint32_t FLIPPED_DIAGONALLY_FLAG = 0x20000000u;
    static constexpr uint32_t ALL_FLAGS = 0xE0000000u, NO_FLAGS = 0x1FFFFFFFu;
    static constexpr uint32_t occlusionTile = 0xFF;
    static_assert((1 << bucketSizeBits) == bucketSize, "Error: bucketSize isn't a power of two.");

    using TileData2D = std::vector<std::vector<uint32_t>>;

    Level();
    ~Level() override;

    // The saved level (scene/LevelData.h).
    struct Data;
    static void Describe(Reflection::TypeBuilder<Level>& type);

    // The readers the map reader calls; later layer kinds join as their parts land.
    static const Reader::LayerProcessorConfig& LayerProcessors();

    Level& Initialize(ILevelWorld& world, bool isProgress);
    void InitializeCore(ILevelWorld& world);
    // False (with one error line) when the level has no file; other faults raise.
    bool Load(const std::string& levelName, ILevelProgress* progress);
    // The rebuild after the fields a saved record restores were put back.
    void InitializeForLoad(ILevelWorld& world);
    // After a restore: the player, human and cocoon managers the record did not bring start
    // empty, from the world, as a level file's do.
    void CreateMissingManagers();
    void ReloadLocale() override;
    void ReloadControls();

    void ReadTileSet();
    void ReadProperties();
    static void CreateForegroundLayer(Level* level, std::vector<Reader::TiledTileLayer>& layers);
    static void CreateBackgroundLayer(Level* level, std::vector<Reader::TiledTileLayer>& layers);
    void CreateTileLayer(Framework::Rectangle layerRect, TileData2D& allData, const GeneratorConfig& generatorConfig,
                         bool isForeground);
    static void CreateChamberLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    // The gameplay objects of "Objects", "Objects+" and "Objects++", one layer per call.
    static void CreateObjectLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static bool IsObjectLoadedExternally(LevelObjectSaveMode saveMode, ObjectTypeOrder type)
    {
        return ObjectTypeOrderTools::IsObjectLoadedExternally(saveMode, type);
    }
    static void CreateDecalLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    // "IsBackground" decides the side, never the layer's name.
    static void CreateParallaxLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static void CreateLightLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static void CreateWaterLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static void CreateVerletLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static void CreateFogLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    static void CreateAmbientSoundLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode);
    // One Fog in the chamber; the fog layer and the object factory share it.
    static void ReadFog(Level* level, const Reader::TiledObject& object, Chamber& chamber, std::string_view layerName = {});
    // Overwrites every field the map can set (absent: zero, false or no text).
    static void ReadVerletSettings(const Reader::TiledObject& verlet, VerletObjectSettings& settings,
                                   std::string_view prefix);
    // How far a chamber's box may reach past the tiles, and the most pixels it may cover.
    static constexpr double chamberBoxSlack = 1024;
    static constexpr int64_t maxChamberPixels = int64_t{1} << 27;
    static void CheckChamberBox(const Level& level, const Reader::TiledObjectLayer& layer, const Reader::TiledObject& object);
    [[noreturn]] static void ThrowUnsupportedException(const Reader::TiledObjectLayer& layer, const Reader::TiledObject& object);
    static GeneratorConfig ReadGeneratorConfig(const Reader::TiledPropertyHolder& props, std::string_view prefix);
    static std::string GetLevelAssetName(std::string_view levelName);

    // Physics::IPhysicsLevel
    Physics::ICollisionLayer* ForegroundLayer() override { return foregroundLayer.get(); }

    // The merged view: the global systems plus the current chamber's, which the update and the
    // draw passes walk. A level-wide object goes to the global container and joins the view.
    ObjectSystem& AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype) override;
    void AddPendingSystemIfAbsent(ObjectSystem& system);
    void MergeSystemContainers(const ObjectSystemContainer& globalObjects, const Chamber* chamberObjects);
    void UpdateObjects();
    void PostPhysicsUpdateObjects();
    void DebugPrintGlobalSystems() const;
    const std::vector<ObjectSystem*>& MergedSystems() const { return mergedSystems; }
    const std::vector<ObjectSystem*>& SystemsToSync() const { return systemsToSync; }

    // The drawing passes the game world calls each frame: each opens its batch layer, sets the
    // state its pass needs and closes what it opened.
    void DrawLevelBackgroundObjectLayer(Graphics::BatchManager& batches, Chamber* chamber);
    void DrawBackgroundObjectLayer(Graphics::BatchManager& batches, Chamber* chamber);
    void DrawMonsterLayer(Graphics::BatchManager& batches);
    void DrawEnemiesLayer(Graphics::BatchManager& batches);
    void DrawForegroundObjectLayer(Graphics::BatchManager& batches, Chamber* chamber);
    void DrawAdditive(Graphics::BatchManager& batches);
    void DrawLightMask(Graphics::BatchManager& batches);
    void DrawFogLayer(Graphics::BatchManager& batches);
    void DrawUI(Graphics::BatchManager& batches);
    void DrawBackground(const Engine::Camera& camera);
    void DrawForeground(const Engine::Camera& camera);
    // Every pool whose box overlaps the camera's view, inside FOREGROUND_2.
    void DrawWater(const Engine::Camera& camera);
    void DrawPendingSprites();

    // Area titles: a chamber of an area was entered (Chamber::Activate), a containment-unit
    // count is announced; DrawUI starts and draws the title.
    void SetArea(const Engine::LocToken& area, const std::string& param, bool displayJingle);
    void SetSecretCount(int32_t count);
    void DrawNewAreaAnimation(Graphics::BatchManager& batches);
    // None until the level knows its game.
    AreaTitle* AreaTitles() const { return areaTitle.get(); }

    // Follows the camera's current chamber: the merged view, both layers' textures and masks,
    // and the pruning of chambers left far behind. Nothing happens for the same chamber again.
    void PrepareChamber(Engine::Camera& camera);
    void PrepareChamber(Chamber* chamber);
    void PruneChambers();
    void FreeAllChambers();
    // Frees a chamber's textures and collision masks, which its next preparation makes again.
    static void FreeChamber(Chamber& chamber);
    Chamber* CurrentChamber() const { return currentChamber; }
    const std::vector<Chamber*>& VisitedChambers() const { return visitedChambers; }

    // Chamber look-ups through the foreground layer's buckets; borders belong to the box.
    Chamber* GetChamber(Framework::Vector2 position) override;
    // Where chambers overlap, the active one wins.
    Chamber* GetNewOrCurrentChamber(Framework::Vector2 position);
    void GetOverlappingChambers(const Engine::AABB& box, std::vector<Chamber*>& tmpChambers);
    // The centre of a chamber picked at random; (0, 0) on a level without chambers.
    Framework::Vector2 RandomizeChamberPosition();
    // The box's bucket range on the foreground layer's grid, clamped to the grid.
    BucketSpan GetBucketSpan(const Engine::AABB& box) const;

    // Named objects, markers and polygons of the level file. An empty name is ignored; a
    // duplicate keeps the first object and shows a script error.
    void TryAddNamedObject(const std::string& objectName, Engine::GameObject* object);
    Engine::GameObject* FindObject(std::string_view objectName) const;
    // Only an object with a circuit node (CIRCUIT_OBJECT) answers.
    Gameplay::Logic::CircuitNode* FindNode(std::string_view objectName) const;
    bool FindMarker(std::string_view markerName, Framework::Vector2& marker) const;
    // (0, 0) for an unknown name.
    Framework::Vector2 FindMarker(std::string_view markerName) const;
    bool FindPolygon(std::string_view polygonName, std::vector<Framework::Vector2>& polygon) const;

    // Progress: goals, jars and optional objectives, goal markers, jammer channels, checkpoints,
    // and how the level ends. Each state map recounts its two counters on every change.
    using TrackedStates = std::unordered_map<uint32_t, bool>;
    static void SetTrackedState(TrackedStates& container, uint32_t id, bool state, uint32_t& solved, uint32_t& count);
    void SetGoalState(uint32_t goalId, bool isUnlocked);
    void SetJarState(uint32_t jarId, bool isSolved);
    void SetOptionalState(uint32_t optionalId, bool isSolved);
    bool GetGoalState(uint32_t goalId) const;
    // The first position given for an id stays.
    void AddGoalMarker(uint32_t id, Framework::Vector2 position);
    // Id 0 asks for the first marker added.
    bool GetGoalMarker(uint32_t id, Framework::Vector2& position) const;
    static constexpr int32_t jammerModeCount = 4;
    void AddJammerReceiver(int32_t mode, LevelJammerReceiver* receiver);
    // The receivers of the mode that listen (not bypassed, filter input above 0.02); a mode
    // outside 0 to 3 leaves the list as it was.
    void GetJammerReceivers(int32_t mode, std::vector<LevelJammerReceiver*>& receivers) const;
    int32_t CountMatchingCheckpoints(uint32_t goalID, bool countActivated) const;
    // Both do nothing once the level is completed.
    void CompleteWithoutBeating(const std::string& nextLevel, uint32_t entrancePreference, bool transferMonster);
    void Beat(const std::string& nextLevel, uint32_t entrancePreference, bool transferMonster);
    uint32_t GoalsOpened() const { return overworldInfo.goalsOpened; }
    uint32_t TotalGoals() const { return overworldInfo.goalsCount; }

    // Keeps an object the level's readers made until the level is disposed.
    Engine::GameObject& AdoptObject(Engine::Owned<Engine::GameObject> object);
    std::size_t AdoptedObjectCount() const { return createdObjects.size(); }

    Layer* Foreground() const { return foregroundLayer.get(); }
    Layer* Background() const { return backgroundLayer.get(); }
    // Made with the tile layers; none before.
    Pathfinder* GetPathfinder() const { return pathfinder.get(); }
    TileSet* GetTileSet() const { return tileSet.get(); }

    // Turns runs of foreground tiles into darkness: their records, their mask blocks in the
    // current chamber, their strips of its looks, and the raw data the save keeps (the removed
    // tile firstGID + occlusionTile). Parts of runs outside the layer are ignored. The caller
    // rebuilds the touched buckets (Layer::RebuildCollisionBuckets).
    using TileToRemove = Layer::TileRun;
    // The runs one morph or charge hands over, made with room for its runs. Two lists are equal
    // only when they are the same list, whatever they hold.
    class TileLinesToRemove : public std::vector<TileToRemove> {
    public:
        explicit TileLinesToRemove(std::size_t capacity) { reserve(capacity); }
        bool operator==(const TileLinesToRemove& other) const { return this == &other; }
    };
    // Scorches the current chamber's looks around a blast (stamps for the next stamp flush);
    // uses the world's random generator, nothing without one.
    void PaintExplosion(Framework::Vector2 center, const Graphics::Sprite& sootSprite, float minRadius, float maxRadius,
                        int32_t separation, LevelPaintMode mode);
    void PaintExplosion(Engine::EngineRandom& random, Framework::Vector2 center, const Graphics::Sprite& sootSprite,
                        float minRadius, float maxRadius, int32_t separation, LevelPaintMode mode);
    void RemoveForegroundTiles(int32_t minX, int32_t minY, const std::vector<TileToRemove>& tilesToRemove);
    std::unordered_set<Physics::CollisionBucket*> processedCollisionBuckets;
    GlobalObjectSystems* GlobalSystems() const { return globalObjectSystems.get(); }
    LevelManager* Players() const { return players.get(); }
    LevelManager* Humans() const { return humans.get(); }
    LevelManager* Cocoons() const { return cocoons.get(); }
    const LookGenerator* GeneralForegroundGenerator() const { return generalForegroundGenerator.get(); }
    const LookGenerator* GeneralBackgroundGenerator() const { return generalBackgroundGenerator.get(); }
    GeneratorConfig GeneralForegroundGeneratorConfig() const { return generalForegroundGeneratorConfig; }
    GeneratorConfig GeneralBackgroundGeneratorConfig() const { return generalBackgroundGeneratorConfig; }
    OverworldLevelInfo OverworldInfo() const { return overworldInfo; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    const std::string& Name() const { return name; }
    const std::string& FileName() const { return fileName; }
    int32_t AliveCount() const { return players ? players->AliveCount() : 0; }
    bool HasReader() const { return tiledLevelReader != nullptr; }
    ILevelWorld* World() const { return world; }

    bool IsCompleted = false, IsBeaten = false;
    std::string NextLevel;
    int32_t CheckpointsToBeActivated = 0;

    // Restored by a saved record (or filled by Load).
    std::string name, fileName, tileSetPath;
    uint32_t firstGID = 0;
    int32_t width = 0, height = 0;
    TileData2D rawForegroundData, rawBackgroundData;
    Framework::Rectangle foregroundSize, backgroundSize;
    GeneratorConfig generalForegroundGeneratorConfig, generalBackgroundGeneratorConfig;
    std::vector<std::unique_ptr<LevelGeneratorConfig>> subChambers;
    std::vector<Engine::Owned<Chamber>> chambers;
    // The chamber the camera activated last, until it is deactivated.
    Chamber* activeChamber = nullptr;

    // The readers the map reader calls for this level (tests may add their own).
    Reader::LayerProcessorConfig layerProcessors = LayerProcessors();
    // What the water, fog and verlet layers made; the level owns it until its chambers go.
    std::vector<Engine::Owned<Engine::GameObject>> layerObjects;
    std::vector<LevelWater*> water;
    std::map<std::string, Framework::Vector2, std::less<>> namedMarkers;
    std::map<std::string, std::vector<Framework::Vector2>, std::less<>> namedPolygons;
    std::map<std::string, Engine::GameObject*, std::less<>> namedObjects;
    Framework::Vector2 initCamPosition;
    Framework::Color skyColor{0, 0, 0, 255}, ambientColor{0, 0, 0, 255};
    int32_t activatedCheckpoints = 0, shownActivatedCheckpoints = 0;
    bool isHUDLocallyEnabled = true, isSavedInOverworld = true;
    bool isAutoFirstTimeCheckpoint = false;
    // The checkpoint activated last (borrowed from the level's objects), or none.
    LevelCheckpoint* lastActivatedCheckpoint = nullptr;

    // The creators every object reader uses (a copy of the default table; tests set their own).
    ObjectCreators objectCreators = ObjectCreators::Default();

    // The overworld's counters of this level, kept current by the progress operations.
    OverworldLevelInfo overworldInfo;
    TrackedStates goalsStates, jarsStates, optionalsStates;
    std::vector<std::pair<uint32_t, Framework::Vector2>> idMarkers; // in the order added
    std::array<std::vector<LevelJammerReceiver*>, jammerModeCount> jammerReceivers;
    std::vector<LevelHivePlace*> allHivePlaces;

protected:
    void DisposeManaged() override;

private:
    void ReadTileLayerProperties(std::vector<Reader::TiledTileLayer>& layers, TileData2D& data, GeneratorConfig& config,
                                 Framework::Rectangle& size);
    void HandOverToPhysics();
    void CreatePathfinder();
    void ReloadContainersLocale();
    void MergeFrom(const ObjectSystemContainer& container, const Chamber* chamber);
    void DisposeChambers();
    static void PadToEven(Framework::Rectangle& size, TileData2D& data);

    ILevelWorld* world = nullptr;
    std::unique_ptr<TileSet> tileSet;
    Engine::Owned<Layer> foregroundLayer, backgroundLayer;
    std::unique_ptr<Pathfinder> pathfinder;
    std::unique_ptr<LookGenerator> generalForegroundGenerator, generalBackgroundGenerator;
    Engine::Owned<GlobalObjectSystems> globalObjectSystems;
    Engine::Owned<LevelManager> players, humans, cocoons;
    std::unique_ptr<Reader::TiledLevel> tiledLevelReader;
    std::vector<ObjectSystem*> mergedSystems, systemsToSync;
    Chamber* currentChamber = nullptr;
    std::vector<Chamber*> visitedChambers; // a set, kept in visiting order
    Framework::Texture2D* clearTileTexture = nullptr; // the content manager's
    std::unique_ptr<AreaTitle> areaTitle;
    Engine::GarbageFreeString areaText{64};
    std::vector<Engine::Owned<Engine::GameObject>> createdObjects;
};

} // namespace Zividuz::Scene
