#pragma once
#include "Color.h"
#include "Matrix.h"
#include "Vector2.h"
#include "VertexPositionColorTexture.h"
#include "engine/math/FloatRect.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchSpriteUse.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Framework {
class DepthStencilState;
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework

namespace Zividuz::Graphics {

class BatchRenderer;
class TextureAsset;

// The quad batcher all sprite drawing goes through. It keeps one queue per texture page (a
// sheet), so a texture switch never breaks a batch; overlap between sheets is settled by the
// depth each quad gets from the layer manager, so sheets can be drawn one after the other.
class FastSpriteBatch {
public:
    static constexpr int totalQuads = 512;
    static constexpr int totalPoints = 2048;
    static constexpr int totalIndices = 3072;

    using Vertex = Framework::VertexPositionColorTexture;
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    using FloatRect = Engine::FloatRect;

    // Quad q uses vertices 4q..4q+3 as the triangles 0-1-3 and 1-2-3.
    static const std::array<uint16_t, totalIndices>& Indices();

    // The queue of one texture page.
    class SpriteSheet {
    public:
        SpriteSheet(FastSpriteBatch& parent, BatchLayerManager& layers);
        SpriteSheet(const SpriteSheet&) = delete;
        SpriteSheet& operator=(const SpriteSheet&) = delete;

        // The texture and its texel size (1 / width, 1 / height).
        void Load(Framework::Texture2D& texture);
        void Load(Framework::Texture2D* texture, int width, int height);
        void OnHotReload(TextureAsset& asset);

        void Begin(const Framework::Matrix& matrix, Framework::Effect* effect,
                   Framework::EffectParameter* matrixParameter, Framework::EffectParameter* textureParameter);
        // Draws what is queued (no activity check).
        void End();

        // Inline: drawing code that queues many quads in a row pays no call per quad.
        void DrawQuad(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float uL, float vT, float uR, float vB,
                      Color color)
        {
            float z;
            Vertex* q = NextQuad(z);
            PutQuad(q, p0, p1, p2, p3, z, uL, vT, uR, vB, color);
        }
        // Room for up to `wanted` quads (at least one) written in a row by the caller, as that
        // many DrawQuad calls would take it: a full queue is drawn first. Returns the first of
        // their vertices; `granted` is how many fit before the queue is full again, and every
        // one of them must be written. They share one depth, as consecutive quads of a sheet do.
        Vertex* ReserveQuads(int wanted, int& granted, float& depth)
        {
            if (buffCount >= totalPoints)
                DrawFull();
            depth = layers.GetDepth(batchID);
            granted = std::min(wanted, (totalPoints - buffCount) / 4);
            Vertex* first = &points[static_cast<size_t>(buffCount)];
            buffCount += 4 * granted;
            return first;
        }
        // A quad's four vertices as DrawQuad writes them: corners p0 to p3 at (uL, vT), (uR, vT),
        // (uR, vB), (uL, vB).
        static void PutQuad(Vertex* q, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float z, float uL, float vT,
                            float uR, float vB, Color color)
        {
            q[0] = Vertex{{p0.X, p0.Y, z}, color, {uL, vT}};
            q[1] = Vertex{{p1.X, p1.Y, z}, color, {uR, vT}};
            q[2] = Vertex{{p2.X, p2.Y, z}, color, {uR, vB}};
            q[3] = Vertex{{p3.X, p3.Y, z}, color, {uL, vB}};
        }
        // Texture coordinates turned by a quarter.
        void DrawQuad90Rotated(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float uL, float vT, float uR,
                               float vB, Color color);
        // The colour bytes carry the channel value (red, green) and the corner (blue, alpha).
        void DrawQuadDoubleUV(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float uL, float vT, float uR,
                              float vB, Vector2 channel);

        Framework::Texture2D* Texture() const { return texture; }
        float TexelWidth() const { return texelWidth; }
        float TexelHeight() const { return texelHeight; }
        int32_t BatchID() const { return batchID; }
        int BuffCount() const { return buffCount; }
        std::span<const Vertex> QueuedVertices() const { return {points.data(), static_cast<size_t>(buffCount)}; }
        Framework::Effect* CurrentEffect() const { return currentEffect; }
        Framework::EffectParameter* MatrixParameter() const { return matrixParameter; }
        Framework::EffectParameter* TextureParameter() const { return textureParameter; }
        const Framework::Matrix& GetMatrix() const { return matrix; }
        const FastSpriteBatch& Parent() const { return parentBatch; }

    private:
        friend class FastSpriteBatch;
        // Makes room for one quad (drawing a full queue) and returns its first vertex.
        Vertex* NextQuad(float& depth)
        {
            int granted;
            return ReserveQuads(1, granted, depth);
        }
        void DrawFull();
        void Draw();

        FastSpriteBatch& parentBatch;
        float texelWidth = 0.0f;
        float texelHeight = 0.0f;
        Framework::Texture2D* texture = nullptr;
        Framework::Effect* currentEffect = nullptr;
        Framework::EffectParameter* textureParameter = nullptr;
        Framework::EffectParameter* matrixParameter = nullptr;
        Framework::Matrix matrix = Framework::Matrix::Identity();
        std::array<Vertex, totalPoints> points{};
        BatchLayerManager& layers;
        int32_t batchID;
        int buffCount = 0;
    };

    FastSpriteBatch(BatchRenderer& renderer, BatchLayerManager& layers);
    ~FastSpriteBatch();
    FastSpriteBatch(const FastSpriteBatch&) = delete;
    FastSpriteBatch& operator=(const FastSpriteBatch&) = delete;

    // The effect of the plain Begin, with its parameters "WorldViewProjection" and "Texture".
    void SetBasicEffect(Framework::Effect* effect);
    Framework::Effect* BasicEffect() const { return standardSpriteEffect; }

    // The sheet of a texture, created on first request. DISPLAYED sheets are begun, flushed
    // and ended by the batch; a PROCESSED sheet is new at every call and drawn by its owner.
    SpriteSheet& GetSpriteSheet(TextureAsset& asset, BatchSpriteUse use);
    SpriteSheet& GetSpriteSheet(Framework::Texture2D& texture, BatchSpriteUse use);
    // Forgets and destroys every sheet drawing from the texture, registered or not: called as
    // the content that owns the texture unloads it, so a later texture at the same address
    // gets a sheet of its own. Sprites of the released sheets must not draw again.
    void ReleaseTexture(const void* texture);

    void Begin(const Framework::Matrix& matrix);
    void Begin(const Framework::Matrix& matrix, Framework::Effect* effect, Framework::EffectParameter* matrixParameter,
               Framework::EffectParameter* textureParameter);
    // Draws every registered sheet's queue in creation order; the batch stays active.
    void Flush();
    void End();
    bool IsActive() const { return isBatchActive; }
    void ValidateFrameEnd() const;
    void AssertActive() const;
    void AssertNotActive() const;

    const Framework::DepthStencilState* GetDepthStencilState() const { return depthStencilState; }
    void SetDepthStencilState(const Framework::DepthStencilState* state) { depthStencilState = state; }
    const std::vector<SpriteSheet*>& SpriteSheets() const { return spriteSheets; }

    // The sprite drawing family: source rectangles in texture pixels, pivots as fractions of
    // the drawn size, rotations as a direction (cos, sin) or an angle in radians.
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Color color, Vector2 size);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Color color);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot, Color color,
                           Vector2 size);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot, Color color);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                           Vector2 direction, Color color, Vector2 size);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                           Vector2 direction, Color color);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot, float angle,
                           Color color);
    static void DrawSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot, float angle,
                           Color color, Vector2 size);
    static void DrawRotatedSprite(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                  Vector2 direction, Color color, Vector2 size);
    static void DrawSpriteDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                   Vector2 direction, Vector2 channel);
    static void DrawRotatedSpriteDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 position,
                                          Vector2 pivot, Vector2 direction, Vector2 channel, Vector2 size);
    static void DrawSpriteCore(SpriteSheet& sheet, const FloatRect& source, Vector2 p0, Vector2 p1, Vector2 p2,
                               Vector2 p3, Color color);
    static void DrawSpriteCoreDoubleUV(SpriteSheet& sheet, const FloatRect& source, Vector2 p0, Vector2 p1,
                                       Vector2 p2, Vector2 p3, Vector2 channel);
    // For a sprite stored transposed in the texture, isFlipped swaps its axes.
    static void DrawSpriteClipped(SpriteSheet& sheet, const FloatRect& source, Vector2 position, Vector2 pivot,
                                  const FloatRect& clip, Color color, bool isFlipped);

private:
    friend class SpriteSheet;
    SpriteSheet& CreateSheet(BatchSpriteUse use);
    void BeginSheets(const Framework::Matrix& matrix, Framework::Effect* effect,
                     Framework::EffectParameter* matrixParameter, Framework::EffectParameter* textureParameter);
    void DrawSheets();

    bool isBatchActive = false;
    Framework::Effect* standardSpriteEffect = nullptr;
    Framework::EffectParameter* standardMatrixParameter = nullptr;
    Framework::EffectParameter* standardTextureParameter = nullptr;
    const Framework::DepthStencilState* depthStencilState = nullptr;
    BatchRenderer& renderer;
    std::vector<SpriteSheet*> spriteSheets;
    std::unordered_map<const TextureAsset*, SpriteSheet*> spriteSheetsMap;
    std::unordered_map<const Framework::Texture2D*, SpriteSheet*> spriteSheetsRawMap;
    // Every sheet made for an asset, registered or not, to follow its reloads.
    std::unordered_multimap<const TextureAsset*, SpriteSheet*> assetSheets;
    // Every sheet ever made, registered or not: sprites keep references to them.
    std::vector<std::unique_ptr<SpriteSheet>> ownedSheets;
    BatchLayerManager& layers;
};

} // namespace Zividuz::Graphics
