#include "scene/TileSet.h"

#include "engine/math/EngineMath.h"
#include "scene/LevelException.h"
#include "scene/reader/TiledTileSet.h"

#include <array>
#include <bit>

namespace Zividuz::Scene {

using Framework::Vector2;
using Framework::Vector3;
using Physics::CollisionMask;

namespace {

constexpr std::array<std::string_view, 134> tileTypeNames = {
#define VORLUNE_TILE_TYPE_NAME(name, value) #name,
    VORLUNE_TILE_TYPES(VORLUNE_TILE_TYPE_NAME)
#undef VORLUNE_TILE_TYPE_NAME
};

const Vector2 leftOffset(-16, 0);
const Vector2 topOffset(0, -16);

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

std::string_view TileTypes::Name(TileType type)
{
    const auto v = static_cast<int32_t>(type);
    if (v == static_cast<int32_t>(TileType::MAX))
        return "MAX";
    return v >= 0 && v < static_cast<int32_t>(tileTypeNames.size()) ? tileTypeNames[static_cast<std::size_t>(v)] : "";
}

std::optional<TileType> TileTypes::FromName(std::string_view name)
{
    for (std::size_t i = 0; i < tileTypeNames.size(); ++i)
        if (tileTypeNames[i] == name)
            return static_cast<TileType>(i);
    if (name == "MAX")
        return TileType::MAX;
    return std::nullopt;
}

bool TileData::PipeCorner(Vector2 d, Vector2 a, Vector2 b, Vector3& result)
{
    if (d == a)
        result = Vector3(-b.X, -b.Y, 0);
    else if (d == b)
        result = Vector3(-a.X, -a.Y, 0);
    else {
        result = Vector3(0, 0, 0);
        return false;
    }
    return true;
}

bool TileData::PipeJunction(Vector2 d, Vector2 a, Vector2 m, Vector3& result)
{
    if (d == a) {
        result = Vector3(std::abs(a.Y), std::abs(a.X), 1);
        return true;
    }
    result = Vector3(d.X * m.X, d.Y * m.Y, 0);
    return result.X != 0 || result.Y != 0;
}

bool TileData::GetPipeDirection(int32_t dx, int32_t dy, TileType type, Vector3& result)
{
    const Vector2 d(static_cast<float>(dx), static_cast<float>(dy));
    result = Vector3(0, 0, 0);
    switch (type) {
    case TileType::PIPES_LR:
        if (dx == 0)
            return false;
        result = Vector3(d.X, 0, 0);
        return true;
    case TileType::PIPES_UD:
        if (dy == 0)
            return false;
        result = Vector3(0, d.Y, 0);
        return true;
    case TileType::PIPES_CROSS:
    case TileType::PIPES_ENDING:
        if (dx == 0 && dy == 0)
            return false;
        result = Vector3(d.X, d.Y, 0);
        return true;
    case TileType::PIPES_C1: return PipeCorner(d, Vector2(0, -1), Vector2(-1, 0), result);
    case TileType::PIPES_C2: return PipeCorner(d, Vector2(0, 1), Vector2(-1, 0), result);
    case TileType::PIPES_C3: return PipeCorner(d, Vector2(0, 1), Vector2(1, 0), result);
    case TileType::PIPES_C4: return PipeCorner(d, Vector2(0, -1), Vector2(1, 0), result);
    case TileType::PIPES_CR1: return PipeJunction(d, Vector2(0, -1), Vector2(1, 0), result);
    case TileType::PIPES_CR2: return PipeJunction(d, Vector2(-1, 0), Vector2(0, 1), result);
    case TileType::PIPES_CR3: return PipeJunction(d, Vector2(0, 1), Vector2(1, 0), result);
    case TileType::PIPES_CR4: return PipeJunction(d, Vector2(1, 0), Vector2(0, 1), result);
    default: return false;
    }
}

TileSet::TileSet(std::string name, int32_t cols, int32_t rows, int32_t firstGID, Framework::Texture2D* texture)
    : name(std::move(name)), texture(texture), cols(cols), colsBits(0), rows(rows), firstGID(firstGID)
{
    if (!IsPowerOfTwo(cols) || !IsPowerOfTwo(rows))
        throw LevelException("Tileset's dimensions must be power of 2.");
    if (cols > 4096 || rows > 4096)
        throw LevelException("Tileset " + this->name + " has more than 4096 tiles across or down.");
    colsBits = std::countr_zero(static_cast<uint32_t>(cols));
    tileMapData.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
}

int32_t TileSet::GetTileCoords(int32_t gid, int32_t& x, int32_t& y) const
{
    const int32_t id = LocalId(gid);
    x = id & (cols - 1);
    y = static_cast<int32_t>(static_cast<uint32_t>(id) >> colsBits);
    return id;
}

const TileData* TileSet::GetTileData(int32_t gid) const
{
    const auto id = static_cast<uint32_t>(LocalId(gid));
    if (id >= tileMapData.size() || !tileMapData[id])
        return nullptr;
    return &*tileMapData[id];
}

const TileData* TileSet::GetTileData(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= cols || y >= rows)
        return nullptr;
    const auto& entry = tileMapData[static_cast<std::size_t>(x + (y << colsBits))];
    return entry ? &*entry : nullptr;
}

void TileSet::SetTileData(int32_t x, int32_t y, TileData data)
{
    if (x < 0 || y < 0 || x >= cols || y >= rows)
        return;
    tileMapData[static_cast<std::size_t>(x + (y << colsBits))] = std::move(data);
}

std::array<uint8_t, 256> TileSet::GeneratePixelCollisionMask(const std::vector<Vector2>& outline, CollisionMask mask,
                                                            uint8_t& occlusion)
{
    std::array<uint8_t, 256> pixels{};
    occlusion = 0;
    if (outline.empty())
        return pixels;
    int count = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            if (Engine::EngineMath::IsPointInPoly(Vector2(static_cast<float>(j), static_cast<float>(i)), outline)) {
                pixels[static_cast<std::size_t>(j + i * 16)] = 1;
                ++count;
            }
    occlusion = static_cast<uint8_t>(std::min(count, 255));
    if (mask == CollisionMask::PIPE_BLOCK)
        occlusion = 128;
    return pixels;
}

void TileSet::ReadCollisions(int32_t gid, const Reader::TiledTile& tile)
{
    if (gid == 0)
        return;
    TileData data;
    GetTileCoords(gid, data.tileSetX, data.tileSetY);
    if (tile.type.empty()) {
        data.type = TileType::UNKNOWN;
    } else if (const auto type = TileTypes::FromName(tile.type)) {
        data.type = *type;
    } else {
        throw LevelException("Tile " + std::to_string(LocalId(gid)) + " of tile set " + name +
                             " has an unknown type: " + tile.type);
    }
    for (std::size_t i = 1; i < tile.collision.size(); ++i)
        data.collisionSegments.push_back(Engine::Segment{tile.collision[i - 1], tile.collision[i]});
    data.mask = tile.isPipe ? CollisionMask::PIPE_BLOCK
                            : (tile.isPlatform ? CollisionMask::LEVEL_PLATFORM : CollisionMask::LEVEL_BLOCK);
    if (data.type == TileType::WATER_BLOCK)
        data.mask = CollisionMask::WATER_BLOCK;
    data.pixelCollisionMask = GeneratePixelCollisionMask(tile.collision, data.mask, data.occlusion);
    data.canClimb = tile.canClimb;
    data.isOverlay = tile.isOverlay;
    data.isPipe = tile.isPipe;
    const int32_t x = data.tileSetX, y = data.tileSetY;
    SetTileData(x, y, std::move(data));
}

void TileSet::BuildGluedCache()
{
    if (!gluedCache)
        gluedCache = std::make_unique<TileSetGluedCache>(*this);
}

bool TileSet::IsGlued(int32_t gid, int32_t leftGid, int32_t topGid, int32_t rightGid, int32_t bottomGid, int32_t wall) const
{
    if (!gluedCache || gid == 0)
        return false;
    const std::array<int32_t, 4> neighbours = {leftGid, topGid, rightGid, bottomGid};
    for (int32_t side = 0; side < 4; ++side)
        if (neighbours[static_cast<std::size_t>(side)] != 0 && IsGlued(side, gid, neighbours[static_cast<std::size_t>(side)], wall))
            return true;
    return false;
}

bool TileSet::IsGlued(int32_t side, int32_t gidA, int32_t gidB, int32_t wall) const
{
    if (!gluedCache || gidA == 0 || gidB == 0)
        return false;
    return gluedCache->IsGlued(side, LocalId(gidA), LocalId(gidB), wall);
}

TileSetGluedCache::TileSetGluedCache(const TileSet& tileSet)
{
    const std::size_t n = tileSet.tileMapData.size();
    tileIDToIndex.assign(n, -1);
    for (std::size_t id = 0; id < n; ++id) {
        const auto& data = tileSet.tileMapData[id];
        if (data && !data->collisionSegments.empty()) {
            tileIDToIndex[id] = static_cast<int32_t>(usedIndices.size());
            usedIndices.push_back(static_cast<int32_t>(id));
        }
    }
    const std::size_t used = usedIndices.size();
    for (auto& entries : cache) {
        entries.resize(used);
        for (std::size_t j = 0; j < used; ++j) {
            const TileData& data = *tileSet.tileMapData[static_cast<std::size_t>(usedIndices[j])];
            entries[j].walls = static_cast<uint8_t>(std::min<std::size_t>(data.collisionSegments.size(), 255));
            entries[j].isWallGluedForTile.assign(used * entries[j].walls, false);
        }
    }
    for (std::size_t j = 0; j < used; ++j) {
        const TileData& a = *tileSet.tileMapData[static_cast<std::size_t>(usedIndices[j])];
        for (std::size_t i = 0; i < used; ++i) {
            const TileData& b = *tileSet.tileMapData[static_cast<std::size_t>(usedIndices[i])];
            if (a.mask != b.mask)
                continue;
            // B left of A (A's side 0, B's side 2), then B above A (A's side 1, B's side 3).
            for (int32_t placement = 0; placement < 2; ++placement) {
                const Vector2 offset = placement == 0 ? leftOffset : topOffset;
                const int32_t sideA = placement == 0 ? 0 : 1, sideB = placement == 0 ? 2 : 3;
                for (std::size_t w = 0; w < a.collisionSegments.size() && w < 255; ++w)
                    for (std::size_t v = 0; v < b.collisionSegments.size() && v < 255; ++v) {
                        const Engine::Segment moved{b.collisionSegments[v].start + offset, b.collisionSegments[v].end + offset};
                        if (a.collisionSegments[w].IsSimilar(moved)) {
                            cache[static_cast<std::size_t>(sideA)][j].SetWallGlued(static_cast<int32_t>(i), static_cast<int32_t>(w));
                            cache[static_cast<std::size_t>(sideB)][i].SetWallGlued(static_cast<int32_t>(j), static_cast<int32_t>(v));
                        }
                    }
            }
        }
    }
}

bool TileSetGluedCache::IsGlued(int32_t side, int32_t tileA, int32_t tileB, int32_t wall) const
{
    if (side < 0 || side >= sides || tileA < 0 || tileB < 0 || static_cast<std::size_t>(tileA) >= tileIDToIndex.size() ||
        static_cast<std::size_t>(tileB) >= tileIDToIndex.size())
        return false;
    const int32_t a = tileIDToIndex[static_cast<std::size_t>(tileA)];
    const int32_t b = tileIDToIndex[static_cast<std::size_t>(tileB)];
    if (a < 0 || b < 0)
        return false;
    return cache[static_cast<std::size_t>(side)][static_cast<std::size_t>(a)].IsWallGlued(b, wall);
}

} // namespace Zividuz::Scene
