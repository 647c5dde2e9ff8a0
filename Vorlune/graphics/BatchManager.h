#pragma once
#include "BlendState.h"
#include "Color.h"
#include "Matrix.h"
#include "Point.h"
#include "RasterizerState.h"
#include "Rectangle.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "TimeSpan.h"
#include "Vector2.h"
#include "engine/objects/DisposableResource.h"
#include "graphics/IBatches.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/DeviceBatchRenderer.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include <array>
#include <memory>
#include <string_view>

namespace Framework {
class GraphicsDevice;
class SpriteFont;
} // namespace Framework

namespace Zividuz::Graphics {

// Owns all 2-D drawing of the engine: the text and image sprite batches, the fast sprite batch,
// the pixel batch, the layer depths, the projection of the bound target, the scissor rectangle
// and the per-frame drawing data.
class BatchManager : public Engine::DisposableResource, public Engine::IBatches {
public:
    explicit BatchManager(BatchHost& host);
    ~BatchManager() override;

    // Set up like the batches' state (culling off, scissor test on), for other drawing code.
    static const Framework::RasterizerState& CullNoneRasterizerState();

    const Framework::Matrix& Matrix() const { return matrix; }
    Framework::Point BatchCameraPosition() const { return batchCameraPosition; }
    BatchLayerManager& Layers() { return layers; }
    // The device the batches draw on (for a pass that sets and restores its blend state).
    Framework::GraphicsDevice& Device() const { return graphicsDevice; }
    FastSpriteBatch* FastSprites() override { return &fastSpriteBatch; }
    PixelBatch& Pixels() { return pixelBatch; }
    const Framework::Matrix& TextMatrixFix() const { return textMatrixFix; }
    int32_t TextID() const { return textID; }

    float GetSpriteDepth() { return layers.GetDepth(textID); }
    void CleanUp() override { layers.CleanUp(); }
    void UpdateRenderData(Framework::Point position, float lerp, double time, Framework::TimeSpan frameTime) override;
    void SetViewport(const Framework::Rectangle& rectangle) override { viewport = rectangle; }
    const Framework::Rectangle& Viewport() const { return viewport; }
    void Clip();
    void UpdateRenderTargetMatrix() override;
    void BeginLayer(int layer) override { layers.BeginLayer(static_cast<BatchLayer>(layer)); }
    void EndLayer() override { layers.EndLayer(); }

    // The projection of a target of the given size whose top-left pixel is the camera
    // position; a layer depth z lands at device depth 0.5 − z / 4100.
    static Framework::Matrix ProjectionFor(Framework::Point camera, int width, int height);

    void BeginText() override;
    void BeginText(const Framework::BlendState& blend);
    void EndText() override;
    // At a world position: the batch camera position is subtracted.
    void DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                  Framework::Color color) override;

    void BeginSprite(const Framework::SamplerState& sampler, Framework::Effect* effect);
    void BeginSprite(const Framework::SamplerState& sampler, const Framework::BlendState& blend,
                     Framework::Effect* effect);
    void EndSprite();
    // The batch that BeginSprite opens.
    ISpriteBatch& SpriteBatch() { return *spriteBatch; }
    // The sprite effect as loaded (it follows the asset's reloads).
    EffectAsset& BasicEffectAsset() { return *basicEffect; }

    void BeginFastSprite();
    void BeginFastSprite(Framework::Effect* effect, Framework::EffectParameter* matrixParameter,
                         Framework::EffectParameter* textureParameter);
    void EndFastSprite();
    void BeginSprites() override { BeginFastSprite(); }
    void EndSprites() override { EndFastSprite(); }
    void BeginPixel() override;
    void EndPixel() override;
    void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colour) override
    {
        pixelBatch.PutLine(a, b, colour);
    }
    void BeginFastSpritePixel();
    void BeginFastSpritePixel(Framework::Effect* effect, Framework::EffectParameter* matrixParameter,
                              Framework::EffectParameter* textureParameter);
    void EndFastSpritePixel();

    // Draws everything queued now, so that what is drawn directly on the device lands on top.
    void ForceFlush();
    // Fails when a batch was left open.
    void ValidateFrameEnd() override;

    Framework::TimeSpan deltaTime;
    float lerp = 0.0f;
    double time = 0.0;

protected:
    void DisposeManaged() override;

private:
    void BeginTextBatch(const Framework::BlendState& blend);
    void BasicEffect_OnHotReload(EffectAsset& asset);

    Framework::GraphicsDevice& graphicsDevice;
    std::unique_ptr<ISpriteBatch> textBatch;
    std::unique_ptr<ISpriteBatch> spriteBatch;
    BatchLayerManager layers;
    int32_t textID;
    DeviceBatchRenderer renderer;
    FastSpriteBatch fastSpriteBatch;
    PixelBatch pixelBatch;
    std::unique_ptr<EffectAsset> basicEffect;
    std::unique_ptr<EffectAsset> basicTextEffect;
    // The bound target is queried into this, so the query allocates nothing.
    std::array<Framework::RenderTargetBinding, 1> tmpRenderTargets{};
    Framework::Point batchCameraPosition;
    bool isTextBatchActive = false;
    Framework::Matrix textMatrixFix;
    Framework::Rectangle viewport;
    Framework::Matrix matrix = Framework::Matrix::Identity();
};

} // namespace Zividuz::Graphics
