/*
 * A switchable screen pass that owns its shader and keeps plain pointers to two of its parameters.
 * Callers set the camera position and the amount, then Render draws with whatever the parameters
 * hold.
 */
#pragma once
// A pseudo-3-D screen effect that only scripts create: the picture shifted by the camera's
// position, repeating at the edges.
#include "engine/display/PostprocessingEffect.h"
#include "postprocessing/ScreenPass.h"

#include "Vector2.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class LensFlare final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Pseudo3D";

    explicit LensFlare(IPostprocessingHost& engine);

    void SetCameraPosition(Framework::Vector2 camera);
    void SetAmount(float t);

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override { isActive = value; }

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::Effect& Shader() const { return effect->Asset(); }
    EffectAsset& ShaderAsset() const { return *effect; }

protected:
    void DisposeManaged() override;

private:
    void EffectReload();

    EffectAssetPtr effect;
    // Zero stands for no subscription, as ScreenPass::Release reads it.
    EffectAsset::Token reloadToken = 0;
    // Not owned, and looked up again on each reload of the effect. While it is null,
    // SetCameraPosition does nothing.
    Framework::EffectParameter* cameraParameter = nullptr;
    Framework::EffectParameter* amountParameter = nullptr;
    // On from creation, unlike an effect that waits to be triggered.
    bool isActive = true;
};

} // namespace Zividuz::Postprocessing
