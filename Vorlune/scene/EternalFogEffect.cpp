/*
 * Draws a chamber's fog quads additively on top of a finished picture. A renderer collects
 * rectangles through Add, turns them into vertex buffers in Build and replays these in Draw. The
 * effect first copies the source picture to the destination, then sets the shader values and
 * device states and has the renderer draw once per shader pass. The camera offset must be set
 * before Render, as it places both the quads and the dither pattern.
 */
#include "scene/EternalFogEffect.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/content/HotReloadManager.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/services/ISettings.h"
#include "graphics/BatchManager.h"
#include "scene/LevelException.h"

#include "BlendState.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "Matrix.h"
#include "PrimitiveType.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "SpriteBatch.h"
#include "Texture2D.h"
#include "VertexBuffer.h"

namespace Zividuz::Scene {

void EternalFogEffect::EternalFogRenderer::Add(const EternalFog& fog)
{
    // The flag goes up before Build has run, so an occupied renderer may still have no buffers,
    // and Draw then loops over nothing.
    isOccupied = true;
    vertexBuffers.AddStaticSprite(fog.rectangle, Framework::Vector2(0, 0), fog.rotation, fog.color);
}

void EternalFogEffect::EternalFogRenderer::Build(Framework::GraphicsDevice& device) { vertexBuffers.BatchDone(device); }

void EternalFogEffect::EternalFogRenderer::Draw(Framework::GraphicsDevice& device)
{
    device.SetIndexBuffer(nullptr);
    for (const auto& buffer : vertexBuffers.Buffers()) {
        device.SetVertexBuffer(buffer.get());
        // The vertices are not indexed, so three make a triangle and a quad takes six: 12 vertices
        // give 4 triangles, which are two quads.
        device.DrawPrimitives(Framework::PrimitiveType::TriangleList, 0, buffer->VertexCount() / 3);
    }
    device.SetVertexBuffer(nullptr);
}

void EternalFogEffect::EternalFogRenderer::DisposeManaged()
{
    if (!vertexBuffers.IsDisposed())
        vertexBuffers.Dispose();
}

const Framework::RasterizerState& EternalFogEffect::EternalFogRasterizerState()
{
    // Culling is off so that a quad shows whichever way its corners wind.
    static const Framework::RasterizerState state{Framework::CullMode::None, Framework::FillMode::Solid, true};
    return state;
}

Framework::Vector2 EternalFogEffect::DitherOffset(Framework::Point offset)
{
    // The mask wraps negative offsets as well, so both values stay within 0 to 3: an offset of (7,
    // 6) gives (0, 2), and (-1, -1) gives (0, 3).
    return {static_cast<float>((offset.X + 1) & 3), static_cast<float>(offset.Y & 3)};
}

Framework::Vector2 EternalFogEffect::DitherScaler(Framework::Rectangle bounds, Framework::Vector2 invDither)
{
    // The result is half the number of dither textures that fit across the picture: 640 pixels and
    // a texture 64 pixels wide give 640 / 64 * 0.5 = 5.
    return {static_cast<float>(bounds.Width) * invDither.X * 0.5f, static_cast<float>(bounds.Height) * invDither.Y * 0.5f};
}

EternalFogEffect::EternalFogEffect(Engine::GameSystem& gameSystem) : game(gameSystem)
{
    order = Engine::PostprocessingOrder::POST_LUT;
    Engine::HotReloadManager* reload = game.Engine().HotReload();
    if (!reload)
        throw LevelException("The eternal fog needs the engine's content.");
    effect = reload->LoadWatched<Framework::Effect>(shaderPath);
    // The parameter pointers come from the loaded effect, so a reloaded one needs them looked up
    // afresh. The callback holds `this`, which is why the token is kept for unsubscribing on
    // disposal.
    effectToken = effect->SubscribeOnHotReload([this](EffectAsset&) { LookUpParameters(); });
    LookUpParameters();
    dither = reload->LoadWatched<Framework::Texture2D>(ditherPath);
    const Framework::Texture2D& d = dither->Asset();
    invDitherDimensions = Framework::Vector2(1.0f / static_cast<float>(d.Width()), 1.0f / static_cast<float>(d.Height()));
    radialGradient = reload->LoadWatched<Framework::Texture2D>(gradientPath);
}

void EternalFogEffect::LookUpParameters()
{
    const Framework::EffectParameterCollection& parameters = effect->Asset().Parameters();
    matrixParam = parameters["MatrixTransform"];
    ditherScalerParam = parameters["DitherScaler"];
    ditherOffsetParam = parameters["DitherOffset"]; // a shader may leave it out
}

bool EternalFogEffect::IsActive() const
{
    if (!eternalFogsRenderer || !eternalFogsRenderer->IsOccupied())
        return false;
    Engine::ISettings* settings = game.Engine().Settings();
    Engine::ConfigurationFile* file = settings ? settings->File() : nullptr;
    // Without settings or a settings file the fog stays on; the debug switch counts only when
    // there is a file to read it from.
    return !file || file->debugEternalFogEnabled.Value();
}

void EternalFogEffect::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                              Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                              Framework::RenderTarget2D& destination)
{
    // The copy comes before the fog check, so the destination holds the picture even when there is
    // no fog to add. A deferred batch draws at End, so End must also come before the state changes
    // below.
    device.SetRenderTarget(&destination);
    device.Clear(Framework::Color::Transparent());
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, nullptr, &Framework::SamplerState::PointClamp());
    screenBatch.Draw(source, bounds, Framework::Color::White());
    screenBatch.End();
    if (!eternalFogsRenderer || !eternalFogsRenderer->IsOccupied())
        return;

    if (ditherOffsetParam)
        ditherOffsetParam->SetValue(DitherOffset(cameraOffset));
    if (ditherScalerParam)
        ditherScalerParam->SetValue(DitherScaler(bounds, invDitherDimensions));

    // Read after the copy, so what is restored at the end is the state in force just before the
    // fog.
    const Framework::RasterizerState previous = device.RasterizerState();
    device.SetBlendState(Framework::BlendState::Additive());
    device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
    device.SamplerStates()[1] = Framework::SamplerState::PointWrap();
    device.SetRasterizerState(EternalFogRasterizerState());

    if (matrixParam) {
        const Framework::Matrix translation = Framework::Matrix::CreateTranslation(
            static_cast<float>(-cameraOffset.X), static_cast<float>(-cameraOffset.Y), 0);
        Graphics::BatchManager* batches = game.Engine().Batches();
        // The translation stands first in the product, so points move by minus the camera offset
        // and then go through the batch matrix. A point at x = 500 with the camera at 480 enters
        // that matrix as 20.
        matrixParam->SetValue(batches ? translation * batches->Matrix() : translation);
    }
    for (Framework::EffectPass& pass : effect->Asset().CurrentTechnique().Passes()) {
        pass.Apply();
        // Bound after Apply, so that these textures are in the slots at the draw even if the pass
        // binds others.
        device.Textures()[0] = &radialGradient->Asset();
        device.Textures()[1] = &dither->Asset();
        eternalFogsRenderer->Draw(device);
    }

    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    device.Textures()[0] = nullptr;
    device.Textures()[1] = nullptr;
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SetRasterizerState(previous);
}

void EternalFogEffect::DisposeManaged()
{
    // The chamber owns its renderer: only the reference goes.
    eternalFogsRenderer = nullptr;
    if (effect) {
        // Unsubscribing needs the asset, so it comes before the asset is disposed and released.
        effect->UnsubscribeOnHotReload(effectToken);
        effect->Dispose();
        effect.reset();
    }
    for (auto* asset : {&radialGradient, &dither})
        if (*asset) {
            (*asset)->Dispose();
            asset->reset();
        }
}

} // namespace Zividuz::Scene
