#pragma once
// The drawing every screen effect shares, and the loading of its shaders.
#include "engine/content/HotReloadMonoAsset.h"

#include "Effect.h"
#include "Rectangle.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"

#include <memory>
#include <string_view>

namespace Framework {
class GraphicsDevice;
class SpriteBatch;
} // namespace Framework

namespace Zividuz::Postprocessing {

class IPostprocessingHost;

using EffectAsset = Engine::HotReloadMonoAsset<Framework::Effect>;
using EffectAssetPtr = std::unique_ptr<EffectAsset>;

namespace ScreenPass {

// `destination` bound and cleared to transparent black, then `source` drawn over `bounds` in
// white through `effect` (none: the batch's own), deferred, alpha blended, with `sampler`.
void Draw(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
          const Framework::Texture2D& source, Framework::RenderTarget2D& destination, Framework::Effect* effect,
          const Framework::SamplerState& sampler = Framework::SamplerState::PointClamp());

EffectAssetPtr LoadShader(IPostprocessingHost& host, std::string_view path);

// The asset's subscription and the asset itself go; the effect stays with the content manager.
void Release(EffectAssetPtr& asset, EffectAsset::Token token = 0);

} // namespace ScreenPass

} // namespace Zividuz::Postprocessing
