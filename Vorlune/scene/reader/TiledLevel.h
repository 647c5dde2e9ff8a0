#pragma once
#include "engine/content/JsonUtils.h"
#include "scene/objects/ObjectTypeOrder.h"
#include "scene/reader/LevelFiles.h"
#include "scene/reader/TiledObject.h"

#include "Rectangle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Scene {
class Level;
}

namespace Zividuz::Scene::Reader {

// A rectangle in tiles, the maxima exclusive; the blank one takes any first union whole.
struct TiledRect {
    int32_t minX = 2147483647, minY = 2147483647, maxX = -2147483647 - 1, maxY = -2147483647 - 1;

    void SetToBlank() { *this = TiledRect{}; }
    bool IsBlank() const { return minX > maxX || minY > maxY; }
    void Union(const TiledRect& other);
    // Sides computed in 64 bits; one past the int32 range fails naming the layer.
    int32_t Width(std::string_view layer) const;
    int32_t Height(std::string_view layer) const;
    Framework::Rectangle ToRectangle() const;
};

class TiledLayer : public TiledPropertyHolder {
public:
    std::string name;
    bool visible = false;
    Framework::Vector2 position;
    Framework::Vector2 offset;
    Framework::Vector2 size;

    TiledLayer(const RawTiledLayer& raw, Framework::Vector2 additionalOffset);
};

class TiledTileLayer : public TiledLayer {
public:
    RawTiledLayer* layer;
    RawTiledLayer* extensionLayer;
    bool isChunked;
    TiledRect subLayerSpan;
    // Global tile ids with their flip flags: over the level span for a chunked layer (the span's
    // top-left tile at index 0), the layer's own width × height for a fixed-size one.
    std::vector<uint32_t> data;

    TiledTileLayer(RawTiledLayer& raw, RawTiledLayer* extension);
};

class TiledObjectLayer : public TiledLayer {
public:
    static constexpr std::string_view requireLevelProperty = "_RequireLevel";
    std::vector<TiledObject> objects;
    std::string mapName; // the file, for messages about its objects

    // "object 7 "door" in layer Objects of demo.json"
    std::string Describe(const TiledObject& object) const;

    using TiledLayer::TiledLayer;
};

// The level model's callbacks, one per layer kind; an empty one is skipped.
struct LayerProcessorConfig {
    using TileLayerProcessor = std::function<void(Level*, std::vector<TiledTileLayer>&)>;
    using ObjectLayerProcessor = std::function<void(Level*, TiledObjectLayer*, LevelObjectSaveMode)>;

    TileLayerProcessor foreground, background;
    ObjectLayerProcessor chambers, decals, parallax, parallaxFront, lights, water, verlets, fog, objects, ambientSounds;
};

// A Tiled map read into plain records and handed layer by layer to the level model.
class TiledLevel : public TiledPropertyHolder {
public:
    // Whether the overworld counts a level as completed ("_RequireLevel"); none: no level is.
    using LevelCompleted = std::function<bool(const std::string&)>;
    // More tiles than this in one layer is no level (nor a saved one): refused before anything is allocated.
    static constexpr int64_t maxLayerTiles = int64_t{1} << 24;

    TiledLevel(const LevelFiles& files, Level* parentLevel, const std::string& name, LayerProcessorConfig processors,
               LevelCompleted isLevelCompleted = {});

    int32_t width = 0, height = 0;
    Framework::Color backgroundColor{0, 0, 0, 0};
    TiledRect levelSpan;
    uint32_t firstGID = 0;
    std::string tileSet;
    // Tiles in the tile set, once the level has read it: ids past it are counted in the log (0: not known).
    uint32_t tileCount = 0;
    std::vector<TiledTileLayer> foregroundLayers, backgroundLayers;

    void ReadTileLayers(Framework::Rectangle& foregroundSize, Framework::Rectangle& backgroundSize);
    void ReadObjectLayers(LevelObjectSaveMode saveMode);

    // Builds one object layer (none for an absent one when canFail); public for tests and tools.
    std::unique_ptr<TiledObjectLayer> CreateObjectLayer(const std::string& layerName, bool canFail);

    const ObjectTypes& Types() const { return *objectTypes; }
    TiledTemplates& Templates() { return *templates; }
    const std::string& FileName() const { return fileName; }

    static void AssertLayerType(const RawTiledLayer& raw, std::string_view type);
    static void AssertExtensionLayerTypeOrNull(const RawTiledLayer* raw, std::string_view type);

private:
    void CreateTileLayer(const std::string& layerName, std::vector<TiledTileLayer>& target);
    void ReadChunks(const std::vector<TiledTileLayer>& layers, std::size_t first);
    void PostProcessTileLayers(std::vector<TiledTileLayer>& layers);
    void ProcessChunks(TiledTileLayer& layer);
    void ExtendForWorld(TiledTileLayer& layer);
    [[noreturn]] void ThrowUnreadable(const std::filesystem::path& path, const std::exception& error);
    [[noreturn]] void ThrowMissingLayer(const std::string& layerName) const;
    void ReportTiles(const TiledTileLayer& layer) const;
    void ReportProperties(const TiledObjectLayer& layer, const TiledObject& object) const;

    const LevelFiles& files;
    Level* parentLevel;
    LayerProcessorConfig processors;
    LevelCompleted isLevelCompleted;
    std::string fileName;
    uintmax_t fileSize = 0;
    Engine::JsonUtils json;
    std::unique_ptr<ObjectTypes> objectTypes;
    std::unique_ptr<TiledTemplates> templates;
    RawTiledLevel raw;
    std::map<std::string, RawTiledLayer*, std::less<>> nameToLayer;
    std::map<std::string, RawTiledLayer*, std::less<>> nameToExtensionLayer;
    RawTiledLayer* extensionGroupLayer = nullptr;
};

} // namespace Zividuz::Scene::Reader
