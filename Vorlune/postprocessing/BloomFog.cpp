/*
 * Blurs the frame through a chain of shrinking targets and draws the result with the fog, light
 * and screen textures bound to a second shader. Render first matches the targets to the window
 * size, then runs the blur down and up the chain, and composes into the destination last. Shader
 * parameters are cached and fetched again after each hot reload; a missing one is skipped.
 * DisposeManaged gives back both shaders with their reload subscriptions, and the targets.
 */
#include "postprocessing/BloomFog.h"
#include "postprocessing/IPostprocessingHost.h"

#include "engine/camera/Camera.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "SpriteBatch.h"
#include "Texture2D.h"

namespace Zividuz::Postprocessing {

namespace {

std::unique_ptr<Framework::RenderTarget2D> Target(Framework::GraphicsDevice& device, int w, int h)
{
    // Halving a tiny window can reach zero, as 3 >> 2 does, so each side is kept at 1 or more.
    return std::make_unique<Framework::RenderTarget2D>(device, std::max(w, 1), std::max(h, 1), false,
                                                       Framework::SurfaceFormat::Color, Framework::DepthFormat::None, 0,
                                                       Framework::RenderTargetUsage::PreserveContents);
}

} // namespace

BloomFog::BloomFog(IPostprocessingHost& engine) : engine(engine)
{
    order = Engine::PostprocessingOrder::PRE_UI;
    bloomPost = ScreenPass::LoadShader(engine, bloomPostPath);
    bloomPostToken = bloomPost->SubscribeOnHotReload([this](EffectAsset&) { EternalFog_OnHotReload(); });
    // Called by hand once, since the subscription covers later reloads and not the load just done.
    EternalFog_OnHotReload();
    bloom = ScreenPass::LoadShader(engine, bloomPath);
    bloomToken = bloom->SubscribeOnHotReload([this](EffectAsset&) { Bloom_OnHotReload(); });
    Bloom_OnHotReload();
    UpdateRenderTargetResolutions();
}

void BloomFog::EternalFog_OnHotReload()
{
    const Framework::EffectParameterCollection& parameters = bloomPost->Asset().Parameters();
    fogTex = parameters["FogTexture"];
    lightTex = parameters["LightTexture"];
    screenTex = parameters["ScreenTexture"];
}

void BloomFog::Bloom_OnHotReload()
{
    invTexel = bloom->Asset().Parameters()["InvTexel"];
}

void BloomFog::UpdateRenderTargetResolutions()
{
    const int w = engine.PixelWidth();
    const int h = engine.PixelHeight();
    // The pointer test makes the first call build the targets even if the size fields already
    // match.
    if (w == width && h == height && bloomLevel1)
        return;
    width = w;
    height = h;
    // The old targets go before the new ones are made, so both sets never take up graphics memory
    // together.
    bloomLevel1.reset();
    bloomLevel2.reset();
    bloomLevel3.reset();
    Framework::GraphicsDevice& device = engine.GraphicsDevice();
    // A 1920 × 1080 window gives 1920 × 1080, 960 × 540 and 480 × 270.
    bloomLevel1 = Target(device, w, h);
    bloomLevel2 = Target(device, w >> 1, h >> 1);
    bloomLevel3 = Target(device, w >> 2, h >> 2);
}

// Holds only until the next Render, which binds the engine's light map instead.
void BloomFog::SetLightTexture(const Framework::Texture2D* texture)
{
    if (lightTex)
        lightTex->SetValue(texture);
}

void BloomFog::FogTexture_OnHotReload(Engine::HotReloadMonoAsset<Framework::Texture2D>& asset)
{
    if (fogTex)
        fogTex->SetValue(&asset.Asset());
}

// Clears both the shader parameter and the device slot, so the source frame is not left bound as a
// texture when a later pass draws into it.
void BloomFog::UnbindSourceTexture(Framework::GraphicsDevice& device)
{
    if (screenTex)
        screenTex->SetValue(static_cast<const Framework::Texture2D*>(nullptr));
    device.Textures()[3] = nullptr;
}

// One blur step: source is stretched over the whole of destination, which is cleared first.
// dimTarget only sets the texel size, so a width of 480 gives a step of 1/480.
void BloomFog::ApplyBloom(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                          const Framework::Texture2D& source, Framework::RenderTarget2D& destination,
                          Framework::Effect& bloomShader, const Framework::Texture2D& dimTarget)
{
    device.SetRenderTarget(&destination);
    device.Clear(Framework::Color::Transparent());
    if (invTexel)
        invTexel->SetValue(Framework::Vector2(1.0f / static_cast<float>(dimTarget.Width()),
                                              1.0f / static_cast<float>(dimTarget.Height())));
    screenBatch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                      &Framework::SamplerState::LinearWrap(), nullptr, nullptr, &bloomShader);
    screenBatch.Draw(source, Framework::Rectangle(0, 0, destination.Width(), destination.Height()),
                     Framework::Color::White());
    screenBatch.End();
}

void BloomFog::Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                      Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                      Framework::RenderTarget2D& destination)
{
    UpdateRenderTargetResolutions();
    Framework::Effect& blur = bloom->Asset();
    // Down to the quarter-size target and back up. The way up overwrites levels 2 and 1, so level
    // 1 ends with the blur that went through all sizes; no step reads the target it writes.
    ApplyBloom(device, screenBatch, source, *bloomLevel1, blur, *bloomLevel1);
    ApplyBloom(device, screenBatch, *bloomLevel1, *bloomLevel2, blur, *bloomLevel2);
    ApplyBloom(device, screenBatch, *bloomLevel2, *bloomLevel3, blur, *bloomLevel3);
    ApplyBloom(device, screenBatch, *bloomLevel3, *bloomLevel2, blur, *bloomLevel2);
    ApplyBloom(device, screenBatch, *bloomLevel2, *bloomLevel1, blur, *bloomLevel1);

    // ApplyBloom leaves its own target bound, so the destination is set only after the last blur.
    device.SetRenderTarget(&destination);
    device.Clear(Framework::ClearOptions::DepthBuffer, Framework::Vector4(), device.Viewport().MaxDepth, 0);
    if (fogTex)
        fogTex->SetValue(engine.FullScreenFogBuffer());
    if (screenTex)
        screenTex->SetValue(&source);
    if (lightTex)
        lightTex->SetValue(engine.LightMap());

    // Immediate mode applies the shader at Begin and draws on each call, so the samplers for slots
    // 1 to 3 are set between Begin and Draw.
    screenBatch.Begin(Framework::SpriteSortMode::Immediate, &Framework::BlendState::AlphaBlend(),
                      &Framework::SamplerState::LinearWrap(), nullptr, nullptr, &bloomPost->Asset());
    device.SamplerStates()[1] = Framework::SamplerState::LinearWrap();
    device.SamplerStates()[2] = Framework::SamplerState::LinearWrap();
    device.SamplerStates()[3] = Framework::SamplerState::PointWrap();
    if (engine.Camera()) {
        device.Clear(Framework::Color::Black());
        // Using bounds as the source area too copies texels one to one, while the other branch
        // fits the whole texture into bounds and keeps what the destination held beneath the
        // blend.
        screenBatch.Draw(*bloomLevel1, bounds, bounds, Framework::Color::White());
    } else {
        screenBatch.Draw(*bloomLevel1, bounds, Framework::Color::White());
    }
    screenBatch.End();
    // Must follow End, since the draw still samples the source.
    UnbindSourceTexture(device);
}

void BloomFog::DisposeManaged()
{
    // The reload callbacks capture this object, so their tokens are handed back along with the
    // shaders.
    ScreenPass::Release(bloomPost, bloomPostToken);
    ScreenPass::Release(bloom, bloomToken);
    bloomLevel1.reset();
    bloomLevel2.reset();
    bloomLevel3.reset();
}

} // namespace Zividuz::Postprocessing
