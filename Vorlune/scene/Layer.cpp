/*
 * Turns a map's tile numbers into per-tile records and, for a foreground layer, into collision
 * walls grouped in buckets of 2 x 2 tiles. The constructor checks the data and lets pool workers
 * fill the arrays strip by strip; the edge pass over the finished walls is a separate, later call.
 * Tile queries then read the records. Pixel queries read a mask buffer lent by the current
 * chamber, so PrepareChamber and GenerateCollisionMask must run before them, and ClearChamber ends
 * the loan.
 */
#include "scene/Layer.h"

#include "engine/output/Out.h"
#include "engine/threads/EngineThreadPool.h"
#include "engine/threads/Stopwatch.h"
#include "scene/Chamber.h"
#include "scene/LevelException.h"

#include "NumericCast.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <string>

namespace Zividuz::Scene {

using Framework::Point;
using Framework::Vector2;
using Physics::CollisionBucket;

namespace {

// Marks a coordinate that has no usable value. It is negative, so the bounds checks reject it like
// any other position outside the layer.
constexpr int32_t outsideGrid = std::numeric_limits<int32_t>::min();

// A coordinate truncated towards zero; a non-finite or huge one becomes a column no layer has.
int32_t Truncated(float value)
{
    const std::optional<int32_t> v = Framework::CheckedCast<int32_t>(value);
    return v ? *v : outsideGrid;
}

// The shift rounds down where a division would round towards zero: pixel 35 is in tile 2, and
// pixel -1 in tile -1 rather than 0. The marker passes through unshifted so that callers can still
// recognise it.
int32_t TileOf(int32_t pixel) { return pixel == outsideGrid ? outsideGrid : pixel >> 4; }

} // namespace

// The pixel mask and bucket pointers are left as they are. GenerateCollisionMask tests isOccupied
// first, so a cleared tile still yields empty pixels.
void LayerTileData::Clear()
{
    mask = Physics::CollisionMask{};
    material = MaterialType::CONCRETE;
    physicsIllegal = false;
    occlusion = 0;
    canClimb = false;
    isOccupied = false;
    typeInt = 0;
    filthCounter = 0;
    solidDistance = 0;
    overlayTypeInt = 0;
}

// data[0] holds the physics tiles and data[1], if present, the details. The layer keeps pointers
// to these inner vectors, so the outer vector must outlive it and must not be reallocated. Both
// are row-major, with a tile at x + y * width.
Layer::Layer(Engine::GameSystem* system, Engine::EngineThreadPool& pool, TileSet& tileSet, Framework::Rectangle area,
             std::vector<std::vector<uint32_t>>& data, bool isForeground, Layer* occlusionLayer)
    : game(system), pool(pool), tileSet(&tileSet), totalArea(0, 0, area.Width, area.Height), isForeground(isForeground),
      occlusionLayer(occlusionLayer)
{
    const int32_t w = area.Width, h = area.Height;
    if (data.empty())
        throw LevelException("A tile layer needs its tile data.");
    // Buckets cover two tiles each way, so an odd side would leave a row or column without a
    // bucket.
    if (w < 0 || h < 0 || (w & 1) || (h & 1))
        throw LevelException("A tile layer must have an even width and height, not " + std::to_string(w) + " x " +
                             std::to_string(h) + ".");
    count = w * h;
    physicsData = &data[0];
    if (data.size() >= 2)
        detailsData = &data[1];
    // Workers read the arrays without bounds, so their sizes are checked here.
    if (physicsData->size() > static_cast<std::size_t>(count))
        throw LevelException("Data index is larger than the last tile index.");
    if (physicsData->size() < static_cast<std::size_t>(count))
        throw LevelException("The tile data holds " + std::to_string(physicsData->size()) + " tiles, the layer " +
                             std::to_string(count) + ".");
    if (detailsData && detailsData->size() != static_cast<std::size_t>(count))
        throw LevelException("The details tile data holds " + std::to_string(detailsData->size()) +
                             " tiles, the layer " + std::to_string(count) + ".");
    tiles.resize(static_cast<std::size_t>(count));
    bucketsW = w / tilesPerBucket;
    bucketsH = h / tilesPerBucket;
    // A background layer keeps this vector empty, so GetBucketByIndex returns null there for any
    // index.
    if (isForeground)
        buckets.resize(static_cast<std::size_t>(bucketsW) * static_cast<std::size_t>(bucketsH));
    // The workers write into existing elements and never resize, so the tiles and buckets must
    // have their final sizes by now.
    AsyncIterateOverData();

    const int32_t slots = pool.PoolSize();
    generatorData.resize(static_cast<std::size_t>(slots));
    generatorResults.resize(static_cast<std::size_t>(slots));
    // Each pool slot gets its own texture buffer, state and separately seeded random generators,
    // all sized here in advance.
    for (int32_t i = 0; i < slots; ++i) {
        generatorResults[static_cast<std::size_t>(i)].textureData.resize(static_cast<std::size_t>(textureSize) * textureSize);
        GeneratorThreadData& slot = generatorData[static_cast<std::size_t>(i)];
        slot.state.resize(static_cast<std::size_t>(tilesPerTexture));
        slot.randoms.reserve(static_cast<std::size_t>(maxRandomGeneratorsPerChamber));
        for (int32_t r = 0; r < maxRandomGeneratorsPerChamber; ++r)
            slot.randoms.emplace_back(Engine::EngineRandom::GenerateSeed());
    }
    spritesToDraw.reserve(static_cast<std::size_t>(maxSpritesDrawnInOneFrame));
}

Layer::~Layer() = default;

void Layer::DisposeManaged()
{
    spriteBatch.reset();
    layerBuffer.reset();
}

void Layer::AsyncIterateOverData()
{
    Engine::Stopwatch stopwatch;
    stopwatch.Restart();
    const int32_t w = totalArea.Width, h = totalArea.Height;
    // One job covers one row of buckets, which is two rows of tiles. Jobs write to separate tiles
    // and buckets, so they need no lock. In a layer 6 tiles wide, r = 1 starts at tile index 12,
    // bucket index 3 and tile row 2.
    for (int32_t r = 0; r < bucketsH; ++r) {
        const TileReaderLine line{r * 2 * w, r * bucketsW, 2 * r, w, h};
        pool.AsyncDo([this](const std::any& data) { IterateStrip(std::any_cast<const TileReaderLine&>(data)); }, line);
    }
    // The walls and tiles are read without locks after this, so the jobs have to be finished
    // before the constructor goes on.
    pool.WaitForAll();
    Engine::Out::InitLine("Tile gen. threads", stopwatch.ElapsedMilliseconds() / 1000.0, "s");
}

void Layer::IterateStrip(const TileReaderLine& line)
{
    const int32_t w = line.totalWidth, h = line.totalHeight;
    const int32_t by = line.startTileY >> 1;
    // The strip's buckets are made before its tiles are read, because PrepareBuckets puts walls
    // straight into them. With 6 tiles per row, bx = 2 in the second strip is bucket 5, and its
    // top-left tile is 16.
    if (isForeground)
        for (int32_t bx = 0; bx < (w >> 1); ++bx)
            buckets[static_cast<std::size_t>(line.startColliderIndex + bx)] =
                std::make_unique<CollisionBucket>(bx, by, line.startColliderIndex + bx, line.startIndex + 2 * bx);
    const std::vector<uint32_t>& data = *physicsData;
    int32_t index = line.startIndex;
    for (int32_t y = line.startTileY; y < line.startTileY + 2 && y < h; ++y) {
        for (int32_t x = 0; x < w; ++x, ++index) {
            TileReaderParams p;
            p.index = index;
            p.bucketIndex = line.startColliderIndex + (x >> 1);
            p.mapX = x;
            p.mapY = y;
            p.tileGID = data[static_cast<std::size_t>(index)];
            // A neighbour beyond the layer's edge counts as 0, an empty tile. The rows above and
            // below may belong to another job's strip, which is fine because the tile data is only
            // read here.
            p.leftTileGID = x >= 1 ? data[static_cast<std::size_t>(index - 1)] : 0;
            p.topTileGID = y >= 1 ? data[static_cast<std::size_t>(index - w)] : 0;
            p.rightTileGID = x + 1 < w ? data[static_cast<std::size_t>(index + 1)] : 0;
            p.bottomTileGID = y + 1 < h ? data[static_cast<std::size_t>(index + w)] : 0;
            p.isEmpty = p.tileGID == 0;
            PrepareBuckets(p);
        }
    }
}

// Merges the physics tile and the detail tile at one index into a single record. The physics tile
// supplies the collision mask and walls; the detail can add occlusion, climbing, a type and an
// overlay.
void Layer::PrepareBuckets(const TileReaderParams& p)
{
    CollisionBucket* bucket = isForeground ? buckets[static_cast<std::size_t>(p.bucketIndex)].get() : nullptr;
    int32_t detailType = 0, overlayType = 0;
    const std::array<uint8_t, 256>* detailMask = nullptr;
    uint8_t occlusion = 0;
    bool detailClimb = false;
    if (detailsData) {
        const uint32_t detail = (*detailsData)[static_cast<std::size_t>(p.index)];
        if (detail != 0)
            if (const TileData* d = tileSet->GetTileData(static_cast<int32_t>(detail))) {
                // An overlay has a field of its own, so it does not replace the type of the tile
                // beneath it.
                if (d->isOverlay)
                    overlayType = static_cast<int32_t>(d->type);
                else
                    detailType = static_cast<int32_t>(d->type);
                detailMask = &d->pixelCollisionMask;
                occlusion = d->occlusion;
                detailClimb = d->canClimb;
            }
    }
    LayerTileData& tile = tiles[static_cast<std::size_t>(p.index)];
    // A detail on an empty physics tile still makes the tile occupied and lends it a pixel shape,
    // so pixel queries can hit it. Its collision mask stays empty and it gets no walls. With no
    // detail type either, the record keeps its initial values.
    if (p.isEmpty) {
        if (detailType == 0 && overlayType == 0)
            return;
        tile.physicsIllegal = false;
        tile.pixelCollisionMask = detailMask;
        tile.occlusion = occlusion;
        tile.canClimb = detailClimb;
        tile.bucket = bucket;
        tile.mask = Physics::CollisionMask{};
        tile.typeInt = detailType;
        tile.isOccupied = true;
        tile.overlayTypeInt = overlayType;
        return;
    }
    const TileData* t = tileSet->GetTileData(static_cast<int32_t>(p.tileGID));
    if (!t)
        return;
    if (t->type == TileType::OCCLUSION)
        occlusion = 255;
    tile.pixelCollisionMask = &t->pixelCollisionMask;
    // Only the tile's own full shape or water makes it a place no body may stay in; a shapeless
    // occlusion tile (a removed one) only hides what lies behind.
    tile.physicsIllegal = t->occlusion == 255 || t->type == TileType::WATER_BLOCK;
    // The stronger occlusion wins: a detail of 100 over a tile of 40 gives 100, and an occlusion
    // tile has raised the first value to 255 above.
    tile.occlusion = std::max(occlusion, t->occlusion);
    tile.canClimb = t->canClimb || detailClimb;
    tile.bucket = bucket;
    tile.mask = t->mask;
    // A detail's type takes precedence over the physics tile's, while the mask and pixel shape set
    // above still come from the physics tile.
    tile.typeInt = detailType != 0 ? detailType : static_cast<int32_t>(t->type);
    tile.isOccupied = true;
    tile.overlayTypeInt = overlayType;
    if (bucket)
        BuildCollision(*bucket, *t, p.mapX, p.mapY, p.tileGID, p.leftTileGID, p.topTileGID, p.rightTileGID,
                       p.bottomTileGID);
}

// Adds one tile's segments to its bucket, moved to the tile's place in the layer: with tiles of 16
// pixels, tile (3, 2) has its origin at (48, 32). The neighbours' numbers serve only to decide
// which segments are glued and so need no wall.
void Layer::BuildCollision(CollisionBucket& collider, const TileData& tileData, int32_t mapX, int32_t mapY,
                           uint32_t gid, uint32_t leftGID, uint32_t topGID, uint32_t rightGID, uint32_t bottomGID)
{
    if (tileData.collisionSegments.empty())
        return;
    const Vector2 origin(static_cast<float>(mapX * tileSize), static_cast<float>(mapY * tileSize));
    const auto& segments = tileData.collisionSegments;
    // A pipe gets two parallel walls per segment, the second 8 pixels to the side: direction (1,
    // 0) shifts it by (0, 8), direction (0, 1) by (-8, 0). Gluing is not consulted for pipes.
    if (tileData.isPipe) {
        for (const Engine::Segment& s : segments) {
            collider.staticWalls.emplace_back(s, origin, tileData.mask);
            Vector2 d = s.Direction();
            // A segment of zero length cannot be normalised, so it takes (1, 0) as its direction.
            d = d.LengthSquared() == 0 ? Vector2(1, 0) : Vector2::Normalize(d);
            collider.staticWalls.emplace_back(s, origin + Vector2(-d.Y * 8, d.X * 8), tileData.mask);
        }
        return;
    }
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!tileSet->IsGlued(static_cast<int32_t>(gid), static_cast<int32_t>(leftGID), static_cast<int32_t>(topGID),
                              static_cast<int32_t>(rightGID), static_cast<int32_t>(bottomGID), static_cast<int32_t>(i)))
            collider.staticWalls.emplace_back(segments[i], origin, tileData.mask);
}

// Runs after construction, when the walls of the whole layer are in place. A background layer has
// no buckets and so nothing to process.
void Layer::PreprocessEdges()
{
    if (!isForeground)
        return;
    Physics::BucketEdgePass::PreprocessEdges(*this, edgeTest);
}

void Layer::ProcessBucketEdges(CollisionBucket* bucket) { Physics::BucketEdgePass::ProcessBucketEdges(*this, bucket, edgeTest); }

// Makes the walls of the listed buckets again from the tile numbers, so the numbers must be
// changed before this call; the tile records are not touched. A changed tile can also alter which
// sides of the tiles next to it are glued, so a bucket across the border needs to be listed too.
// Null entries are skipped.
void Layer::RebuildCollisionBuckets(const std::vector<CollisionBucket*>& rebuilt)
{
    if (!isForeground)
        return;
    const int32_t w = totalArea.Width, h = totalArea.Height;
    const std::vector<uint32_t>& data = *physicsData;
    for (CollisionBucket* bucket : rebuilt) {
        if (!bucket)
            continue;
        bucket->edges.clear();
        bucket->staticWalls.clear();
        const int32_t x0 = 2 * bucket->x, y0 = 2 * bucket->y;
        // The two limits stop at the layer's edge, and the tile index follows from the bucket's
        // top-left tile: with 6 tiles per row and tile00Index 16, j = 1 and k = 1 give 23.
        for (int32_t j = 0; j < std::min(2, h - y0); ++j)
            for (int32_t k = 0; k < std::min(2, w - x0); ++k) {
                const int32_t index = bucket->tile00Index + j * w + k;
                const uint32_t gid = data[static_cast<std::size_t>(index)];
                const uint32_t left = x0 + k > 0 ? data[static_cast<std::size_t>(index - 1)] : 0;
                const uint32_t top = y0 + j > 0 ? data[static_cast<std::size_t>(index - w)] : 0;
                const uint32_t right = x0 + k < w - 1 ? data[static_cast<std::size_t>(index + 1)] : 0;
                const uint32_t bottom = y0 + j < h - 1 ? data[static_cast<std::size_t>(index + w)] : 0;
                if (const TileData* t = tileSet->GetTileData(static_cast<int32_t>(gid)))
                    BuildCollision(*bucket, *t, x0 + k, y0 + j, gid, left, top, right, bottom);
            }
    }
    // Every listed bucket has its walls before any corner is looked for, and the corners of
    // the neighbours are found again, so none survives its walls and none is held twice.
    Physics::BucketEdgePass::RecomputeAround(*this, rebuilt, edgeTest);
}

CollisionBucket* Layer::GetBucketByIndex(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= buckets.size())
        return nullptr;
    return buckets[static_cast<std::size_t>(index)].get();
}

// A place is forbidden only to bodies whose mask shares a bit with the tile's. Outside the layer
// nothing is forbidden.
bool Layer::IsPhysicsIllegal(int32_t tileX, int32_t tileY, Physics::CollisionMask collideWith) const
{
    if (!IsInside(tileX, tileY))
        return false;
    const LayerTileData& tile = tiles[static_cast<std::size_t>(tileX + tileY * totalArea.Width)];
    return tile.physicsIllegal && (static_cast<uint64_t>(tile.mask) & static_cast<uint64_t>(collideWith)) != 0;
}

CollisionBucket* Layer::GetAdjacentBucketX(const CollisionBucket& bucket, int32_t x)
{
    // The column is checked before the index, because an index past the end of a row is still
    // valid but belongs to the next one: with 3 buckets per row, bucket 2 plus 1 is the first
    // bucket of row 1.
    if (bucket.x + x < 0 || bucket.x + x >= bucketsW)
        return nullptr;
    return GetBucketByIndex(bucket.index + x);
}

// The caller gives both the row distance y and the matching index distance, which for the same
// column is y times the buckets per row. The row test uses the first, the lookup the second.
CollisionBucket* Layer::GetAdjacentBucketY(const CollisionBucket& bucket, int32_t y, int32_t stride)
{
    if (bucket.y + y < 0 || bucket.y + y >= bucketsH)
        return nullptr;
    return GetBucketByIndex(bucket.index + stride);
}

// The mask buffer is borrowed: it must hold width * height bytes and stay alive until it is
// replaced or ClearChamber drops it. A null mask changes the offset and ID but keeps the earlier
// buffer and its size.
void Layer::PrepareChamber(uint32_t chamberID, Point tileAdjustedOffset, uint8_t* mask, int32_t width, int32_t height)
{
    currentChamberOffset = tileAdjustedOffset;
    currentChamberID = chamberID;
    if (mask) {
        collisionMask = mask;
        collisionWidth = width;
        collisionHeight = height;
    }
}

void Layer::PrepareChamber(uint32_t chamberID, Point tileAdjustedOffset, uint8_t* mask, int32_t width, int32_t height,
                           ChamberTextureGraphics* graphics)
{
    PrepareChamber(chamberID, tileAdjustedOffset, mask, width, height);
    if (graphics) {
        currentGraphics = graphics;
        // The flat look is painted only when the graphics are newly allocated, so graphics that
        // already exist keep their content.
        if (!graphics->IsAllocated()) {
            graphics->Allocate();
            PaintFlatLook();
        }
    }
}

// Drops the borrowed pointers and frees nothing. The old offset and size remain, but MaskIndex
// tests the pointer first and answers -1 from now on.
void Layer::ClearChamber()
{
    collisionMask = nullptr;
    currentGraphics = nullptr;
}

Point Layer::GetTilePosition(Vector2 position) const
{
    return Point(TileOf(Truncated(position.X)), TileOf(Truncated(position.Y)));
}

// Gives the centre of the tile, not its corner: with tiles of 16 pixels, tile (3, 2) becomes (56,
// 40).
Vector2 Layer::GetPositionFromTile(Point position) const
{
    return Vector2((static_cast<float>(position.X) + 0.5f) * tileSize + static_cast<float>(totalArea.X),
                   (static_cast<float>(position.Y) + 0.5f) * tileSize + static_cast<float>(totalArea.Y));
}

// The tile coordinates are written even when the position lies outside the layer and the call
// returns false. The returned pointer leads into the layer's own records, so changes through it
// are lasting.
bool Layer::GetTileFromPosition(Vector2 position, LayerTileData*& data, int32_t& tilePosX, int32_t& tilePosY)
{
    const Point p = GetTilePosition(position);
    tilePosX = p.X;
    tilePosY = p.Y;
    return GetTileFromTilePosition(p.X, p.Y, data);
}

bool Layer::GetTileFromTilePosition(int32_t x, int32_t y, LayerTileData*& data)
{
    if (!IsInside(x, y)) {
        data = nullptr;
        return false;
    }
    data = &tiles[static_cast<std::size_t>(x + y * totalArea.Width)];
    return true;
}

// Reports whether the tile at the position and those directly above and below it can be climbed. A
// position one row outside the layer still sees the row at the edge: at row -1, isBottom tells
// about row 0.
void Layer::GetLadders(Vector2 position, int32_t& tilePosX, int32_t& tilePosY, bool& isTop, bool& isMiddle,
                       bool& isBottom) const
{
    const Point p = GetTilePosition(position);
    tilePosX = p.X;
    tilePosY = p.Y;
    isTop = isMiddle = isBottom = false;
    if (p.X < 0 || p.X >= totalArea.Width)
        return;
    const auto climb = [&](int32_t row) { return IsInside(p.X, row) && tiles[static_cast<std::size_t>(p.X + row * totalArea.Width)].canClimb; };
    // Taking 1 from the marker would overflow, so it has to be caught before the rows above and
    // below are worked out.
    if (p.Y == outsideGrid)
        return;
    isTop = p.Y - 1 >= 0 && climb(p.Y - 1);
    isMiddle = climb(p.Y);
    isBottom = p.Y < totalArea.Height - 1 && climb(p.Y + 1);
}

// Outside the layer, and on unknown or occlusion tiles, the answer is false with concrete as the
// material, so the output is set in either case.
bool Layer::GetMaterialAtPosition(Vector2 probePoint, MaterialType& materialType, int32_t& tileX, int32_t& tileY)
{
    LayerTileData* tile = nullptr;
    if (GetTileFromPosition(probePoint, tile, tileX, tileY) && tile->typeInt != static_cast<int32_t>(TileType::UNKNOWN) &&
        tile->typeInt != static_cast<int32_t>(TileType::OCCLUSION)) {
        materialType = tile->material;
        return true;
    }
    materialType = MaterialType::CONCRETE;
    return false;
}

void Layer::AddFilth(Vector2 position, MaterialType filthType, int32_t amount)
{
    LayerTileData* tile = nullptr;
    int32_t x = 0, y = 0;
    if (!GetTileFromPosition(position, tile, x, y))
        return;
    // Filth adds up without changing the material until the counter has reached maxFilth. The next
    // call then sets the new material and starts the count again from its own amount.
    if (tile->filthCounter < LayerTileData::maxFilth) {
        tile->filthCounter += amount;
    } else {
        tile->filthCounter = amount;
        tile->material = filthType;
    }
}

// Fills the chamber's mask with 1 for solid and 0 for empty pixels, overwriting the whole buffer.
// With an offset of (32, 0), mask pixel (5, 3) is layer pixel (37, 3), which lies in tile (2, 0)
// at index 5 + 16 * 3 = 53 of its shape.
void Layer::GenerateCollisionMask()
{
    if (!collisionMask)
        return;
    for (int32_t y = 0; y < collisionHeight; ++y)
        for (int32_t x = 0; x < collisionWidth; ++x) {
            const int32_t px = x + currentChamberOffset.X, py = y + currentChamberOffset.Y;
            const int32_t tx = px >> 4, ty = py >> 4;
            uint8_t value = 0;
            if (IsInside(tx, ty)) {
                const LayerTileData& tile = tiles[static_cast<std::size_t>(tx + ty * totalArea.Width)];
                if (tile.isOccupied && tile.pixelCollisionMask)
                    value = (*tile.pixelCollisionMask)[static_cast<std::size_t>((px - 16 * tx) + 16 * (py - 16 * ty))] ? 1 : 0;
            }
            collisionMask[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(collisionWidth)] = value;
        }
}

// Empties a block of 16 x 16 pixels, with startIndex as the mask index of its top-left pixel. Rows
// follow each other in one array, so the block must fit within the mask's width. Rows that would
// leave the buffer are skipped.
void Layer::ClearCollisionMaskAtIndex(int32_t startIndex)
{
    if (!collisionMask)
        return;
    const int64_t size = static_cast<int64_t>(collisionWidth) * collisionHeight;
    for (int32_t row = 0; row < 16; ++row) {
        const int64_t start = static_cast<int64_t>(startIndex) + static_cast<int64_t>(row) * collisionWidth;
        if (start < 0 || start + 16 > size)
            continue;
        std::fill_n(collisionMask + start, 16, uint8_t{0});
    }
}

// Turns a layer pixel into an index of the chamber's mask, or -1 without a mask or outside it.
// With offset (32, 16) and width 100, pixel (40, 18) gives 8 + 2 * 100 = 208. The differences are
// taken in 64 bits so that extreme coordinates cannot overflow.
int32_t Layer::MaskIndex(int32_t pX, int32_t pY) const
{
    if (!collisionMask)
        return -1;
    const int64_t x = static_cast<int64_t>(pX) - currentChamberOffset.X;
    const int64_t y = static_cast<int64_t>(pY) - currentChamberOffset.Y;
    if (x < 0 || y < 0 || x >= collisionWidth || y >= collisionHeight)
        return -1;
    return static_cast<int32_t>(x + y * collisionWidth);
}

bool Layer::IsInsideCollision(Vector2 position) const
{
    const int32_t x = Truncated(position.X - static_cast<float>(totalArea.X));
    const int32_t y = Truncated(position.Y - static_cast<float>(totalArea.Y));
    // A position that is not finite or is too large counts as not solid.
    if (x == outsideGrid || y == outsideGrid)
        return false;
    const int32_t i = MaskIndex(x, y);
    return i >= 0 && collisionMask[i] > 0;
}

uint8_t Layer::GetPixelCollision(int32_t pX, int32_t pY) const
{
    const int32_t i = MaskIndex(pX, pY);
    return i >= 0 ? collisionMask[i] : uint8_t{0};
}

// Lets a caller walk the mask itself: adding the stride to the index moves one row down. The
// stride is set even when the index is -1, so the index must be checked before use.
int32_t Layer::GetPixelCollisionIndexAndStride(int32_t pX, int32_t pY, int32_t& stride) const
{
    stride = collisionWidth;
    return MaskIndex(pX, pY);
}

} // namespace Zividuz::Scene
