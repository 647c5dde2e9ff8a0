#pragma once
// Colour grading: the picture mapped through a lookup texture, with an ordered dither from a
// 4 × 4 texture tiled over the pixel picture and kept still against the camera's movement.
#include "engine/display/PostprocessingEffect.h"
#include "postprocessing/ScreenPass.h"

#include "Point.h"
#include "Texture2D.h"
#include "Vector2.h"

#include <memory>

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

using TextureAsset = Engine::HotReloadMonoAsset<Framework::Texture2D>;
using TextureAssetPtr = std::unique_ptr<TextureAsset>;

class LUT final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/LUT";
    static constexpr std::string_view lutTexturePath = "Textures/Postprocessing/LUT";
    static constexpr std::string_view ditherTexturePath = "Textures/Postprocessing/Dither";
    static constexpr int ditherWidth = 4;

    explicit LUT(IPostprocessingHost& engine);

    void SetPixelResolution(int pixelWidth, int pixelHeight);
    // None keeps the shader's last table and stops following reloads.
    void SetTexture(TextureAssetPtr asset);
    // Must be 4 × 4; another size fails after the asset is taken, keeping the old "Dither".
    void SetDitherTexture(TextureAssetPtr asset);
    // The pixel offset's low two bits on each axis, as a fraction of the picture.
    void SetCameraOffset(Framework::Point offset, float angle);

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override { isActive = value; }

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::Vector2 DitherMultiplier() const { return ditherMul; }
    float CameraAngle() const { return cameraAngle; }
    EffectAsset& ShaderAsset() const { return *effect; }
    Framework::Effect& Shader() const { return effect->Asset(); }
    TextureAsset* Texture() const { return texture.get(); }
    TextureAsset* DitherTexture() const { return ditherTexture.get(); }

protected:
    void DisposeManaged() override;

private:
    void EffectReload();
    static void Release(TextureAssetPtr& asset, TextureAsset::Token& token);

    EffectAssetPtr effect;
    EffectAsset::Token effectToken = 0;
    Framework::EffectParameter* lutParameter = nullptr;
    Framework::EffectParameter* ditherMulParameter = nullptr;
    Framework::EffectParameter* ditherParameter = nullptr;
    Framework::EffectParameter* normalParameter = nullptr;
    Framework::EffectParameter* cameraOffset = nullptr;
    TextureAssetPtr texture;
    TextureAssetPtr ditherTexture;
    TextureAsset::Token textureToken = 0;
    TextureAsset::Token ditherToken = 0;
    IPostprocessingHost& engine;
    Framework::Vector2 ditherMul;
    float cameraAngle = 0.0f;
    bool isActive = true;
};

} // namespace Zividuz::Postprocessing
