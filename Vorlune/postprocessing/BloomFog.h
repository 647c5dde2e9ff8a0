#pragma once
// Bloom and fog: the picture blurred through a three-level pyramid, then composed in one pass
// with the host's fog buffer and light map and the unblurred picture.
#include "engine/display/PostprocessingEffect.h"
#include "postprocessing/ScreenPass.h"

#include "RenderTarget2D.h"

#include <memory>

namespace Framework {
class EffectParameter;
class Texture2D;
} // namespace Framework

namespace Zividuz::Postprocessing {

class BloomFog final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view bloomPath = "Effects/Postprocessing/BloomFog";
    static constexpr std::string_view bloomPostPath = "Effects/Postprocessing/BloomFogPost";

    explicit BloomFog(IPostprocessingHost& engine);

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override { isActive = value; }

    // The pyramid follows the host's pixel resolution.
    void UpdateRenderTargetResolutions();
    void SetLightTexture(const Framework::Texture2D* texture);
    void FogTexture_OnHotReload(Engine::HotReloadMonoAsset<Framework::Texture2D>& asset);
    // The source buffer must not stay bound as a texture when it becomes a target again.
    void UnbindSourceTexture(Framework::GraphicsDevice& device);
    // One blur pass from `source` into `destination`; "InvTexel" is one texel of `dimTarget`.
    void ApplyBloom(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                    const Framework::Texture2D& source, Framework::RenderTarget2D& destination,
                    Framework::Effect& bloomShader, const Framework::Texture2D& dimTarget);

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::RenderTarget2D* Level1() const { return bloomLevel1.get(); }
    Framework::RenderTarget2D* Level2() const { return bloomLevel2.get(); }
    Framework::RenderTarget2D* Level3() const { return bloomLevel3.get(); }
    EffectAsset& Bloom() const { return *bloom; }
    EffectAsset& BloomPost() const { return *bloomPost; }

protected:
    void DisposeManaged() override;

private:
    void EternalFog_OnHotReload();
    void Bloom_OnHotReload();

    bool isActive = true;
    IPostprocessingHost& engine;
    EffectAssetPtr bloom;
    EffectAssetPtr bloomPost;
    EffectAsset::Token bloomToken = 0;
    EffectAsset::Token bloomPostToken = 0;
    Framework::EffectParameter* invTexel = nullptr;
    Framework::EffectParameter* fogTex = nullptr;
    Framework::EffectParameter* lightTex = nullptr;
    Framework::EffectParameter* screenTex = nullptr;
    std::unique_ptr<Framework::RenderTarget2D> bloomLevel1;
    std::unique_ptr<Framework::RenderTarget2D> bloomLevel2;
    std::unique_ptr<Framework::RenderTarget2D> bloomLevel3;
    int width = 0;
    int height = 0;
};

} // namespace Zividuz::Postprocessing
