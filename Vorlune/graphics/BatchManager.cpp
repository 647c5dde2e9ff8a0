/*
 * Opens, closes and flushes the text, image, fast sprite and pixel batches over one device.
 * UpdateRenderData stores the camera, UpdateRenderTargetMatrix turns it and the bound target's
 * size into the shared matrix, and the fast sprite and pixel batches draw with that matrix. Text
 * takes its depth from the same layer counter, and so can be sorted against them by the depth
 * test.
 */
#include "graphics/BatchManager.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "graphics/BatchConstants.h"
#include "graphics/BatchStates.h"

namespace Zividuz::Graphics {

namespace {

// Maps a layer depth z to 0.5 − z / 4100, as the projection does.
Framework::Matrix MakeTextMatrixFix()
{
    // X and Y pass through unchanged. The span of 4100 is wider than the layers' 4096, so both
    // ends stay inside 0 to 1: -2048 gives about 0.9995 and 2048 about 0.0005, the nearer one.
    Framework::Matrix m = Framework::Matrix::Identity();
    m.M33 = -BatchConstants::invDepthSpan;
    m.M43 = 0.5f;
    return m;
}

} // namespace

const Framework::RasterizerState& BatchManager::CullNoneRasterizerState()
{
    static const Framework::RasterizerState state{Framework::CullMode::None, Framework::FillMode::Solid, true};
    return state;
}

// Members are built in the header's order: layers must come before textID, and the renderer before
// the batches that refer to it. The layer manager takes ids 0 and 1 for itself, so textID is 2.
BatchManager::BatchManager(BatchHost& host)
    : graphicsDevice(host.GraphicsDevice()),
      textBatch(host.CreateSpriteBatch()),
      spriteBatch(host.CreateSpriteBatch()),
      textID(layers.GenerateBatchID()),
      renderer(graphicsDevice),
      fastSpriteBatch(renderer, layers),
      pixelBatch(renderer, &host.LoadEffect("Effects/BasicEffect"), layers),
      basicEffect(host.LoadWatchedEffect("Effects/Objects/PremultipliedAlpha")),
      basicTextEffect(host.LoadWatchedEffect("Effects/DefaultText")),
      textMatrixFix(MakeTextMatrixFix())
{
    basicEffect->SubscribeHotReload([this](EffectAsset& asset) { BasicEffect_OnHotReload(asset); });
    // Sets the effect as first loaded; the handler above replaces it after a reload.
    fastSpriteBatch.SetBasicEffect(basicEffect->Asset());
}

BatchManager::~BatchManager() = default;

// The text and image calls use these pointers without a check, so none may follow disposal.
void BatchManager::DisposeManaged()
{
    textBatch.reset();
    spriteBatch.reset();
    basicEffect.reset();
    basicTextEffect.reset();
}

void BatchManager::BasicEffect_OnHotReload(EffectAsset& asset)
{
    fastSpriteBatch.SetBasicEffect(asset.Asset());
}

// The matrix is not recomputed here; a new camera position reaches it at the next
// UpdateRenderTargetMatrix.
void BatchManager::UpdateRenderData(Framework::Point position, float newLerp, double newTime,
                                    Framework::TimeSpan frameTime)
{
    lerp = newLerp;
    time = newTime;
    deltaTime = frameTime;
    batchCameraPosition = position;
}

// A rectangle given to SetViewport reaches the device only here, which is why the Begin methods
// for text and sprites end with this call.
void BatchManager::Clip()
{
    graphicsDevice.SetScissorRectangle(viewport);
}

// The bottom is passed as y + height and the top as y, so y grows downwards. Camera (100, 50) with
// an 800 x 600 target shows x from 100 to 900 and y from 50 to 650.
Framework::Matrix BatchManager::ProjectionFor(Framework::Point camera, int width, int height)
{
    const float x = static_cast<float>(camera.X);
    const float y = static_cast<float>(camera.Y);
    return Framework::Matrix::CreateOrthographicOffCenter(
        x, x + static_cast<float>(width), y + static_cast<float>(height), y,
        static_cast<float>(BatchConstants::minMatrixDepth), static_cast<float>(BatchConstants::maxMatrixDepth));
}

void BatchManager::UpdateRenderTargetMatrix()
{
    int width;
    int height;
    // At most one target is bound while drawing through the batches.
    if (graphicsDevice.GetRenderTargets(tmpRenderTargets) > 0) {
        const Framework::RenderTarget2D* target = tmpRenderTargets[0].RenderTarget;
        width = target->Width();
        height = target->Height();
    } else {
        width = graphicsDevice.PresentationParameters().BackBufferWidth;
        height = graphicsDevice.PresentationParameters().BackBufferHeight;
    }
    matrix = ProjectionFor(batchCameraPosition, width, height);
}

void BatchManager::BeginTextBatch(const Framework::BlendState& blend)
{
    textBatch->Begin(blend, Framework::SamplerState::PointClamp(), &Framework::DepthStencilState::Default(),
                     CullNoneScissorTestRasterizerState(), basicTextEffect->Asset(), &textMatrixFix);
}

void BatchManager::BeginText()
{
    BeginText(Framework::BlendState::AlphaBlend());
}

// The flag tells ForceFlush that there is queued text to end and reopen.
void BatchManager::BeginText(const Framework::BlendState& blend)
{
    isTextBatchActive = true;
    BeginTextBatch(blend);
    Clip();
}

void BatchManager::EndText()
{
    textBatch->End();
    isTextBatchActive = false;
}

void BatchManager::DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                            Framework::Color color)
{
    // With the camera at (100, 50), world position (130, 70) lands on target pixel (30, 20). The
    // subtraction is done here because textMatrixFix changes only the depth.
    const Framework::Vector2 onTarget(position.X - static_cast<float>(batchCameraPosition.X),
                                      position.Y - static_cast<float>(batchCameraPosition.Y));
    textBatch->DrawString(font, text, onTarget, color, layers.GetDepth(textID));
}

void BatchManager::BeginSprite(const Framework::SamplerState& sampler, Framework::Effect* effect)
{
    BeginSprite(sampler, Framework::BlendState::AlphaBlend(), effect);
}

void BatchManager::BeginSprite(const Framework::SamplerState& sampler, const Framework::BlendState& blend,
                               Framework::Effect* effect)
{
    spriteBatch->Begin(blend, sampler, nullptr, CullNoneScissorTestRasterizerState(), effect, nullptr);
    Clip();
}

void BatchManager::EndSprite()
{
    spriteBatch->End();
}

// Recomputes the matrix for the target bound now. The overload with an effect, BeginPixel and the
// combined Begins use the matrix as it stands, so after a change of target or camera
// UpdateRenderTargetMatrix must run before them.
void BatchManager::BeginFastSprite()
{
    UpdateRenderTargetMatrix();
    fastSpriteBatch.Begin(matrix);
    Clip();
}

void BatchManager::BeginFastSprite(Framework::Effect* effect, Framework::EffectParameter* matrixParameter,
                                   Framework::EffectParameter* textureParameter)
{
    fastSpriteBatch.Begin(matrix, effect, matrixParameter, textureParameter);
    Clip();
}

void BatchManager::EndFastSprite()
{
    fastSpriteBatch.End();
}

void BatchManager::BeginPixel()
{
    pixelBatch.Begin(matrix);
}

void BatchManager::EndPixel()
{
    pixelBatch.End();
}

// Both batches get the same matrix, so lines and sprites share one projection and depth range.
void BatchManager::BeginFastSpritePixel()
{
    pixelBatch.Begin(matrix);
    fastSpriteBatch.Begin(matrix);
    Clip();
}

void BatchManager::BeginFastSpritePixel(Framework::Effect* effect, Framework::EffectParameter* matrixParameter,
                                        Framework::EffectParameter* textureParameter)
{
    pixelBatch.Begin(matrix);
    fastSpriteBatch.Begin(matrix, effect, matrixParameter, textureParameter);
    Clip();
}

void BatchManager::EndFastSpritePixel()
{
    pixelBatch.End();
    fastSpriteBatch.End();
}

void BatchManager::ForceFlush()
{
    if (isTextBatchActive) {
        textBatch->End();
        BeginTextBatch(Framework::BlendState::AlphaBlend());
    }
    // Flush throws on a batch that is not open, hence the check.
    if (fastSpriteBatch.IsActive())
        fastSpriteBatch.Flush();
    if (pixelBatch.IsActive())
        pixelBatch.EndSubBatch();
    Clip();
}

void BatchManager::ValidateFrameEnd()
{
    fastSpriteBatch.ValidateFrameEnd();
    pixelBatch.ValidateFrameEnd();
}

} // namespace Zividuz::Graphics
