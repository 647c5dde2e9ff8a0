#pragma once
// The screen effect around the creature when it is born into a level: it jumps up and fades.
#include "engine/display/PostprocessingEffect.h"
#include "engine/time/SweepFloat.h"
#include "postprocessing/ScreenPass.h"

#include "Vector2.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class BirthEffect final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/Birth";

    explicit BirthEffect(IPostprocessingHost& engine);

    float Level() const { return level.current; }
    // A higher value shows at once; a lower one is swept down to.
    void SetLevel(float x);
    const Engine::SweepFloat& LevelSweep() const { return level; }

    bool IsActive() const override;
    // Any value switches it off.
    void SetIsActive(bool value) override;

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::Effect& Shader() const { return effect->Asset(); }
    EffectAsset& ShaderAsset() const { return *effect; }

    // The world position of the effect's centre, written by its owner.
    Framework::Vector2 position;

protected:
    void DisposeManaged() override;

private:
    void LookUpParameters();

    IPostprocessingHost& engine;
    Engine::SweepFloat level;
    EffectAssetPtr effect;
    EffectAsset::Token reloadToken = 0;
    Framework::EffectParameter* levelParameter = nullptr;
    Framework::EffectParameter* positionParameter = nullptr;
    Framework::EffectParameter* screenScalerParameter = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
};

} // namespace Zividuz::Postprocessing
