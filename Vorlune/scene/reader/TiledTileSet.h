#pragma once
#include "engine/content/JsonUtils.h"
#include "scene/reader/LevelFiles.h"
#include "scene/reader/RawTiled.h"

#include "Vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zividuz::Scene::Reader {

// One tile of a tile-set file: its kind, flags and collision outline (tile-local pixels).
struct TiledTile {
    std::string type;
    bool isPlatform = false;
    bool canClimb = false;
    bool isOverlay = false;
    bool isPipe = false;
    std::vector<Framework::Vector2> collision;

    TiledTile() = default;
    explicit TiledTile(const RawTiledTile& raw);
};

class TiledTileSet {
public:
    // The largest texture a device is asked for.
    static constexpr int32_t maxImageSide = 16384;

    TiledTileSet(const LevelFiles& files, const std::string& tileSetPath);
    // From a file already read (tests and tools).
    explicit TiledTileSet(const RawTiledTileSet& raw);

    std::string imagePath;
    int32_t imageWidth = 0, imageHeight = 0;
    std::map<uint32_t, TiledTile> tiles;

private:
    void Build(const RawTiledTileSet& raw);
};

} // namespace Zividuz::Scene::Reader
