#pragma once
#include "engine/math/Segment.h"
#include "physics/CollisionMask.h"
#include "scene/TileType.h"

#include "Vector2.h"
#include "Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Framework {
class Texture2D;
}

namespace Zividuz::Scene {

namespace Reader {
struct TiledTile;
}

// One tile of the set: its collision (mask, wall segments, solid pixels) and place in the picture.
struct TileData {
    uint8_t material = 0;
    Physics::CollisionMask mask = Physics::CollisionMask{};
    bool isOverlay = false;
    bool canClimb = false;
    bool isPipe = false;
    std::array<uint8_t, 256> pixelCollisionMask{};
    std::vector<Engine::Segment> collisionSegments;
    int32_t tileSetX = 0;
    int32_t tileSetY = 0;
    uint8_t occlusion = 0;
    TileType type = TileType::UNKNOWN;

    static bool IsPipe(TileType type)
    {
        const auto v = static_cast<int32_t>(type);
        return v >= TileTypeLimits::PIPES_MIN && v <= TileTypeLimits::PIPES_MAX;
    }
    // Whether a body moving along (dx, dy) passes the pipe tile, and where it leaves; z = 1 marks
    // a junction whose x and y give the axis along which the mover picks a side.
    static bool GetPipeDirection(int32_t dx, int32_t dy, TileType type, Framework::Vector3& result);
    static bool PipeCorner(Framework::Vector2 d, Framework::Vector2 a, Framework::Vector2 b, Framework::Vector3& result);
    static bool PipeJunction(Framework::Vector2 d, Framework::Vector2 a, Framework::Vector2 m, Framework::Vector3& result);
};

class TileSet;

// Which walls of a tile coincide with a wall of a tile beside it, for every pair of tiles with
// walls and each side (0 left, 1 top, 2 right, 3 bottom). Built once per level.
class TileSetGluedCache {
public:
    static constexpr int32_t sides = 4;

    struct CacheEntry {
        uint8_t walls = 0;
        std::vector<bool> isWallGluedForTile; // wall + tile × walls

        void SetWallGlued(int32_t tile, int32_t wall) { isWallGluedForTile[Index(tile, wall)] = true; }
        bool IsWallGlued(int32_t tile, int32_t wall) const
        {
            const std::size_t i = Index(tile, wall);
            return wall >= 0 && wall < walls && i < isWallGluedForTile.size() && isWallGluedForTile[i];
        }

    private:
        std::size_t Index(int32_t tile, int32_t wall) const
        {
            return static_cast<std::size_t>(wall) + static_cast<std::size_t>(tile) * walls;
        }
    };

    explicit TileSetGluedCache(const TileSet& tileSet);

    // Tile ids relative to the set.
    bool IsGlued(int32_t side, int32_t tileA, int32_t tileB, int32_t wall) const;

private:
    std::vector<int32_t> tileIDToIndex;
    std::vector<int32_t> usedIndices;
    std::array<std::vector<CacheEntry>, sides> cache;
};

// The level's tiles: one record per tile of the picture, from the tile-set file.
class TileSet {
public:
    TileSet(std::string name, int32_t cols, int32_t rows, int32_t firstGID, Framework::Texture2D* texture);

    std::string name;
    Framework::Texture2D* texture; // the content manager's
    std::vector<std::optional<TileData>> tileMapData; // x + (y << colsBits)
    std::unique_ptr<TileSetGluedCache> gluedCache;
    int32_t cols, colsBits, rows, firstGID;

    void ReadCollisions(int32_t gid, const Reader::TiledTile& tile);
    static std::array<uint8_t, 256> GeneratePixelCollisionMask(const std::vector<Framework::Vector2>& outline,
                                                               Physics::CollisionMask mask, uint8_t& occlusion);
    // The set-relative tile id of a global id (flip flags dropped), with its picture column and row.
    int32_t GetTileCoords(int32_t gid, int32_t& x, int32_t& y) const;
    const TileData* GetTileData(int32_t gid) const;
    const TileData* GetTileData(int32_t x, int32_t y) const;
    void SetTileData(int32_t x, int32_t y, TileData data);
    void BuildGluedCache();
    bool IsGlued(int32_t gid, int32_t leftGid, int32_t topGid, int32_t rightGid, int32_t bottomGid, int32_t wall) const;
    bool IsGlued(int32_t side, int32_t gidA, int32_t gidB, int32_t wall) const;
    void Uninitialize() { texture = nullptr; }

    // The set-relative id of a global id, flip flags dropped (may fall outside the set).
    int32_t LocalId(int32_t gid) const
    {
        return static_cast<int32_t>((static_cast<uint32_t>(gid) & 0x1FFFFFFFu) - static_cast<uint32_t>(firstGID));
    }
};

} // namespace Zividuz::Scene
