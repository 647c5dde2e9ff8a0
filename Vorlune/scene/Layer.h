#pragma once
#include "engine/math/EngineRandom.h"
#include "engine/objects/DisposableResource.h"
#include "physics/collision/BucketEdgePass.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/ICollisionLayer.h"
#include "scene/look/LookGenerator.h"
#include "vocabulary/MaterialType.h"
#include "scene/TileSet.h"

#include "BlendState.h"
#include "Color.h"
#include "Point.h"
#include "Rectangle.h"
#include "SpriteBatch.h"
#include "Vector2.h"
#include "VertexBuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Framework {
class Effect;
class RenderTarget2D;
class SpriteBatch;
class EffectParameter;
class EffectTechnique;
class GraphicsDevice;
class RasterizerState;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class Camera;
class EngineThreadPool;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Scene {

class ChamberTextureGraphics;

// What the rest of the game asks about one tile of a layer.
struct LayerTileData {
    static constexpr int32_t maxFilth = 16;

    Physics::CollisionMask mask = Physics::CollisionMask{};
    MaterialType material = MaterialType::CONCRETE;
    bool physicsIllegal = false;
    const std::array<uint8_t, 256>* pixelCollisionMask = nullptr; // the tile set's
    uint8_t occlusion = 0;
    bool canClimb = false;
    Physics::CollisionBucket* bucket = nullptr;
    bool isOccupied = false;
    int32_t typeInt = 0;
    int32_t filthCounter = 0;
    float solidDistance = 0;
    int32_t overlayTypeInt = 0;

    // Keeps the pixel shape and the bucket.
    void Clear();
};

// How a stamp combines with a chamber's look texture.
enum class SpriteLayerDrawMode : int32_t {
    NORMAL = 0,
    MASK_BY_ALPHA = 1,
    MASK_DESTRUCTION = 2,
    MULTIPLICATIVE = 3,
    ADDITIVE = 4,
};

// A level's tile layer: one record per tile and, for the foreground, the grid of 32-pixel
// collision buckets with the tiles' walls and corners. Width and height are even.
class Layer : public Engine::DisposableResource, public Physics::ICollisionLayer {
public:
    static constexpr int32_t tileSize = 16;
    static constexpr int32_t tilesPerBucket = 2;
    static constexpr int32_t textureSize = 256;
    static constexpr int32_t textureBits = 8;
    static constexpr int32_t tilesPerTexture = textureSize >> 4;
    static constexpr int32_t maxRandomGeneratorsPerChamber = 64;
    static constexpr uint32_t occlusionTile = 0xFF;

    // One strip of the walk: two tile rows, one bucket row.
    struct TileReaderLine {
        int32_t startIndex = 0, startColliderIndex = 0, startTileY = 0, totalWidth = 0, totalHeight = 0;
    };
    // One tile as the walk hands it on.
    struct TileReaderParams {
        int32_t index = 0, bucketIndex = 0, mapX = 0, mapY = 0;
        uint32_t tileGID = 0, leftTileGID = 0, topTileGID = 0, rightTileGID = 0, bottomTileGID = 0;
        bool isEmpty = true;
    };
    // One worker's slot for generating a chamber's look: the block it makes and its buffers.
    struct GeneratorThreadData {
        std::vector<LookGenerator::GeneratorState> state;
        std::vector<Engine::EngineRandom> randoms;
        const LookGenerator* generator = nullptr;
        Framework::Rectangle subRect;
        uint32_t* textureData = nullptr;
        Framework::Point pixelOffset{0, 0};
        uint8_t* collisionMask = nullptr;
        int32_t collisionWidth = 0, collisionHeight = 0;
        int32_t textureX = 0, textureY = 0;
    };
    // A finished block: packed colours of its part inside the chamber, row by row.
    struct GeneratorThreadResult {
        std::vector<uint32_t> textureData;
        Framework::RenderTarget2D* texture = nullptr;
        Framework::Rectangle textureBounds;
    };
    // One strip to cut out of one look texture of the current chamber: 16 pixels high.
    struct TileTextureToRemove {
        int32_t textureIndex = 0;
        Framework::Point position{0, 0}; // in the texture's pixels
        int32_t width = 0;               // pixels
        friend bool operator==(const TileTextureToRemove&, const TileTextureToRemove&) = default;
        static bool comparison(const TileTextureToRemove& a, const TileTextureToRemove& b)
        {
            return a.textureIndex < b.textureIndex;
        }
    };
    // A horizontal run of tiles of the level (the level's TileToRemove).
    struct TileRun {
        int32_t x = 0, y = 0, width = 0, index = 0;

        // Runs sort by their first tile in the layer; equal only when all four fields are.
        friend bool operator==(const TileRun&, const TileRun&) = default;
        friend bool operator<(const TileRun& a, const TileRun& b) { return a.index < b.index; }
    };
    using GeneratedBlockListener = std::function<void(int32_t textureX, int32_t textureY, const GeneratorThreadResult&)>;

    // One pending stamp into a look texture of the current chamber.
    struct SpriteToDraw {
        uint32_t chamberID = 0;
        int32_t textureIndex = 0;
        SpriteLayerDrawMode mode = SpriteLayerDrawMode::NORMAL;
        const Framework::Texture2D* texture = nullptr;
        Framework::Rectangle srcRectangle, dstRectangle;
        Framework::Vector2 absolutePosition;
        Framework::Color color;
        bool multiply = false;
    };
    static constexpr int32_t maxSpritesDrawnInOneFrame = 1024;
    static const Framework::BlendState& ReplaceAlpha();
    static const Framework::BlendState& MaskByAlpha();
    static const Framework::BlendState& MaskDestruction();
    static const Framework::BlendState& Multiplication();
    static const Framework::BlendState& BlendFor(SpriteLayerDrawMode mode);
    // Culling off, scissor test on.
    static const Framework::RasterizerState& RasterizerState();

    // data[0] is the main tile data (kept and shared: removals write into it), data[1] the
    // details; each holds exactly width × height ids. The area's origin is not kept.
    Layer(Engine::GameSystem* system, Engine::EngineThreadPool& pool, TileSet& tileSet, Framework::Rectangle totalArea,
          std::vector<std::vector<uint32_t>>& data, bool isForeground, Layer* occlusionLayer);
    ~Layer() override;

    bool IsForeground() const { return isForeground; }
    Framework::Rectangle TotalArea() const { return totalArea; }
    int32_t Count() const { return count; }
    Layer* OcclusionLayer() const { return occlusionLayer; }
    const std::vector<uint32_t>& PhysicsData() const { return *physicsData; }
    const std::vector<GeneratorThreadData>& GeneratorData() const { return generatorData; }
    const std::vector<GeneratorThreadResult>& GeneratorResults() const { return generatorResults; }

    // Binding of the current chamber's pixel mask (owned by the chamber).
    void PrepareChamber(uint32_t chamberID, Framework::Point tileAdjustedOffset, uint8_t* mask, int32_t width, int32_t height);
    // Also adopts the chamber's textures, borrowing them from the pool when they were freed.
    void PrepareChamber(uint32_t chamberID, Framework::Point tileAdjustedOffset, uint8_t* mask, int32_t width,
                        int32_t height, ChamberTextureGraphics* graphics);
    // Drops the current textures and mask.
    void ClearChamber();

    // Dresses the current chamber: distance field, pixel mask, then the 256-pixel blocks on the
    // worker pool, uploaded in hand-out order (uploads need a device and the chamber's textures).
    void Generate(bool computeInnerShadow, const LookGenerator& generator, Framework::Point chamberOffset,
                  Framework::Point chamberSize);
    static void GeneratePart(GeneratorThreadData& data);
    // The colour correction's "Hue" (turns), "Saturation" and "Value" for a look.
    static std::array<float, 3> ColorCorrection(const GeneratorConfig& config)
    {
        return {config.hue * 0.0027777778f, config.saturation, config.value};
    }
    void ComputeDistances();
    void OccludeByLayer(const Layer& layer);
    static float GetDistanceWeight(const LayerTileData& data);
    // The tile becomes a fully occluding one without collision categories; its walls change
    // when the caller rebuilds its bucket. An index outside the layer is ignored.
    void RemoveTile(int32_t tileIndex);
    // Cuts the runs out of the current chamber's look textures with the clear texture (its alpha
    // becomes the textures' where lower); nothing without a chamber. Returns the cuts made,
    // texture by texture.
    const std::vector<TileTextureToRemove>& ClearTextureAtTiles(const Framework::Texture2D* clearTexture,
                                                               const std::vector<TileRun>& tilesToRemove);
    // Told of every finished block on the main thread, before its upload (tests, pictures).
    void SetGeneratedBlockListener(GeneratedBlockListener listener) { blockListener = std::move(listener); }
    // The type of a tile as the neighbour tests see it: during a generation the types taken
    // before the workers started, otherwise the live ones; 0 outside the layer.
    int32_t SnapshotType(int32_t column, int32_t row) const
    {
        if (!IsInside(column, row))
            return 0;
        const auto at = static_cast<std::size_t>(column + row * totalArea.Width);
        return isSnapshotTaken ? typeSnapshot[at] : tiles[at].typeInt;
    }
    ChamberTextureGraphics* CurrentGraphics() const { return currentGraphics; }
    const uint8_t* CollisionMask() const { return collisionMask; }

    Framework::Point GetTilePosition(Framework::Vector2 position) const;
    Framework::Vector2 GetPositionFromTile(Framework::Point position) const;
    bool GetTileFromPosition(Framework::Vector2 position, LayerTileData*& data, int32_t& tilePosX, int32_t& tilePosY);
    bool GetTileFromTilePosition(int32_t x, int32_t y, LayerTileData*& data);
    LayerTileData& GetTileData(int32_t index) { return tiles[static_cast<std::size_t>(index)]; }
    const LayerTileData& GetTileData(int32_t index) const { return tiles[static_cast<std::size_t>(index)]; }
    void GetLadders(Framework::Vector2 position, int32_t& tilePosX, int32_t& tilePosY, bool& isTop, bool& isMiddle,
                    bool& isBottom) const;
    bool GetMaterialAtPosition(Framework::Vector2 probePoint, MaterialType& materialType, int32_t& tileX, int32_t& tileY);
    void AddFilth(Framework::Vector2 position, MaterialType filthType, int32_t amount);

    // Drawing (main thread, with the game's graphics device; without one nothing is drawn).
    void Draw(const Engine::Camera& camera);
    // Into the light map: the layer's tiles through the light-mask shader with the ambient colour.
    void DrawLightMask(const Engine::Camera& camera, Framework::Color ambient);
    // The background layer's decals of the camera's chamber, additively through the fast batch.
    void DrawChamberDecals(Graphics::BatchManager& batches, const Engine::Camera& camera);
    void DrawLayer(const Engine::Camera& camera, Framework::EffectTechnique& tech, Framework::Point cameraPosition,
                   Framework::EffectParameter* matrixParam, Framework::EffectParameter* offsetParam,
                   Framework::EffectParameter* textureParam);
    // The range of the current chamber's look textures under a rectangle of level pixels;
    // the right and bottom ends are exclusive positions, so a rectangle ending on a border
    // reaches one texture further.
    void GetTexturesSpan(Framework::Rectangle rect, int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY) const;

    // Stamps, queued for the next DrawPendingSpritesOnLayer; dropped past 1024 in one frame.
    void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color color,
                    SpriteLayerDrawMode mode);
    void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, float scale, Framework::Color color,
                    SpriteLayerDrawMode mode);
    void DrawTexture(const Framework::Texture2D* texture, Framework::Vector2 position, Framework::Rectangle srcRect,
                     float scaleX, float scaleY, Framework::Color color, SpriteLayerDrawMode mode, bool multiply);
    // Applies the queued stamps into the chamber's textures; the render target is left set.
    void DrawPendingSpritesOnLayer();
    const std::vector<SpriteToDraw>& PendingSprites() const { return spritesToDraw; }
    // The colour a stamp is drawn with (mask of the current chamber, alpha 129).
    Framework::Color StampColor(const SpriteToDraw& sprite) const;
    uint32_t CurrentChamberID() const { return currentChamberID; }
    Framework::Point CurrentChamberOffset() const { return currentChamberOffset; }

    Physics::CollisionBucket* GetAdjacentBucketX(const Physics::CollisionBucket& bucket, int32_t x);
    Physics::CollisionBucket* GetAdjacentBucketY(const Physics::CollisionBucket& bucket, int32_t y, int32_t stride);

    // Physics::ICollisionLayer
    int32_t BucketsW() const override { return bucketsW; }
    int32_t BucketsH() const override { return bucketsH; }
    Physics::CollisionBucket* GetBucketByIndex(int32_t index) override;
    bool IsPhysicsIllegal(int32_t tileX, int32_t tileY, Physics::CollisionMask collideWith) const override;

    // Walls, corners and the pixel mask.
    void BuildCollision(Physics::CollisionBucket& collider, const TileData& tileData, int32_t mapX, int32_t mapY,
                        uint32_t gid, uint32_t leftGID, uint32_t topGID, uint32_t rightGID, uint32_t bottomGID);
    void PreprocessEdges();
    void ProcessBucketEdges(Physics::CollisionBucket* bucket);
    void RebuildCollisionBuckets(const std::vector<Physics::CollisionBucket*>& rebuilt);
    void GenerateCollisionMask();
    void ClearCollisionMaskAtIndex(int32_t startIndex);
    bool IsInsideCollision(Framework::Vector2 position) const;
    uint8_t GetPixelCollision(int32_t pX, int32_t pY) const;
    int32_t GetPixelCollisionIndexAndStride(int32_t pX, int32_t pY, int32_t& stride) const;

protected:
    void DisposeManaged() override;

private:
    void AsyncIterateOverData();
    void IterateStrip(const TileReaderLine& line);
    void PrepareBuckets(const TileReaderParams& p);
    bool IsInside(int32_t column, int32_t row) const
    {
        return column >= 0 && row >= 0 && column < totalArea.Width && row < totalArea.Height;
    }
    int32_t MaskIndex(int32_t pX, int32_t pY) const;
    void FlushTaskBatch(int32_t& currentTask);
    void FlushResult(GeneratorThreadResult& result, const GeneratorThreadData& data);
    // Loads the effects and makes the quad and the stamp batch on first use; false without a device.
    bool EnsureDrawing();
    Framework::GraphicsDevice* Device() const;
    bool LayersEnabled() const;

    Engine::GameSystem* game;
    Engine::EngineThreadPool& pool;
    TileSet* tileSet;
    Framework::Rectangle totalArea;
    int32_t count = 0;
    uint32_t currentChamberID = 0;
    bool isForeground;
    int32_t bucketsW = 0, bucketsH = 0;
    std::vector<std::unique_ptr<Physics::CollisionBucket>> buckets;
    std::vector<LayerTileData> tiles;
    Physics::CollisionBucket::CornerSet edgeTest;
    uint8_t* collisionMask = nullptr;
    ChamberTextureGraphics* currentGraphics = nullptr;
    std::vector<uint32_t>* physicsData;
    const std::vector<uint32_t>* detailsData = nullptr;
    int32_t collisionWidth = 0, collisionHeight = 0;
    std::vector<GeneratorThreadData> generatorData;
    std::vector<GeneratorThreadResult> generatorResults;
    Layer* occlusionLayer;
    Framework::Point currentChamberOffset{0, 0};
    std::vector<TileTextureToRemove> tileTexturesToRemove;
    std::vector<int32_t> typeSnapshot;
    bool isSnapshotTaken = false;
    GeneratedBlockListener blockListener;
    Framework::Effect* colorCorrectionEffect = nullptr;
    std::unique_ptr<Framework::SpriteBatch> generatorBatch;

    std::vector<SpriteToDraw> spritesToDraw;
    Framework::Effect* layerEffect = nullptr;
    Framework::Effect* lightMaskEffect = nullptr;
    Framework::Effect* gibsEffect = nullptr;
    Framework::EffectParameter *textureParam = nullptr, *matrixParam = nullptr, *offsetParam = nullptr;
    Framework::EffectParameter *maskTextureParam = nullptr, *maskMatrixParam = nullptr, *maskOffsetParam = nullptr,
                               *maskColorParam = nullptr;
    std::unique_ptr<Framework::VertexBuffer> layerBuffer;
    std::unique_ptr<Framework::SpriteBatch> spriteBatch;
};

} // namespace Zividuz::Scene
