/*
 * Loads the effects' shaders, draws a picture through one into a target, and releases them again.
 * An effect loads in its constructor, draws in Render and releases in DisposeManaged.
 */
#include "postprocessing/ScreenPass.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/content/HotReloadManager.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"

namespace Zividuz::Postprocessing::ScreenPass {

void Draw(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
          const Framework::Texture2D& source, Framework::RenderTarget2D& destination, Framework::Effect* effect,
          const Framework::SamplerState& sampler)
{
    device.SetRenderTarget(&destination);
    // Alpha blending mixes with what the target holds, so without the clear an earlier picture
    // would show through transparent pixels.
    device.Clear(Framework::Color::Transparent());
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(), &sampler, nullptr,
                      nullptr, effect);
    screenBatch.Draw(source, bounds, Framework::Color::White());
    screenBatch.End();
}

EffectAssetPtr LoadShader(IPostprocessingHost& host, std::string_view path)
{
    return host.HotReload().LoadWatched<Framework::Effect>(path);
}

void Release(EffectAssetPtr& asset, EffectAsset::Token token)
{
    if (!asset)
        return;
    // A zero token means nobody subscribed. Unsubscribing needs the asset, so it comes before the
    // disposal.
    if (token)
        asset->UnsubscribeOnHotReload(token);
    asset->Dispose();
    asset.reset();
}

} // namespace Zividuz::Postprocessing::ScreenPass
