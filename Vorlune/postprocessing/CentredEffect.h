#pragma once
// What the screen effects centred on a world position share: a swept `Level`, the centre's
// `Position` in picture pixels and the picture's size in "ScreenScaler".
#include "engine/display/PostprocessingEffect.h"
#include "engine/time/SweepFloat.h"
#include "postprocessing/ScreenPass.h"

#include "Vector2.h"

#include <string_view>

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class CentredEffect : public Engine::PostprocessingEffect {
public:
    float Level() const { return level.current; }
    const Engine::SweepFloat& LevelSweep() const { return level; }

    // Any value switches it off.
    void SetIsActive(bool value) override;

    Framework::Effect& Shader() const { return effect->Asset(); }
    EffectAsset& ShaderAsset() const { return *effect; }

    // The world position of the effect's centre, written by its owner.
    Framework::Vector2 position;

protected:
    CentredEffect(IPostprocessingHost& engine, std::string_view shaderPath);

    // Called again after every reload of the shader.
    virtual void LookUpParameters();
    // "ScreenScaler" only when the picture's size changed since the last call.
    void UpdateScreenScaler(Framework::Rectangle bounds);
    // `Level` and `Position` sent, then the picture drawn through the shader.
    void DrawCentred(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                     Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                     Framework::RenderTarget2D& destination);
    void DisposeManaged() override;

    IPostprocessingHost& engine;
    Engine::SweepFloat level;
    EffectAssetPtr effect;

private:
    // The world position in picture pixels: minus the camera's whole-pixel display position
    // (none without a camera).
    Framework::Vector2 ScreenPosition() const;

    EffectAsset::Token reloadToken = 0;
    Framework::EffectParameter* levelParameter = nullptr;
    Framework::EffectParameter* positionParameter = nullptr;
    Framework::EffectParameter* screenScalerParameter = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
};

} // namespace Zividuz::Postprocessing
