#pragma once
// The screen effect centred on the possessed human: a circle of `Distance` around `position`
// outside which the picture dims, by `Level`.
#include "engine/display/PostprocessingEffect.h"
#include "engine/time/SweepFloat.h"
#include "postprocessing/ScreenPass.h"

#include "Vector2.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class ImpersonationFeedback final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/Impersonation";

    explicit ImpersonationFeedback(IPostprocessingHost& engine);

    float Level() const { return level.current; }
    void SetLevel(float value) { level.target = value; }
    float Distance() const { return distance.current; }
    void SetDistance(float value) { distance.target = value; }
    void ResetDistance(float value) { distance.Set(value); }
    const Engine::SweepFloat& LevelSweep() const { return level; }
    const Engine::SweepFloat& DistanceSweep() const { return distance; }

    bool IsActive() const override { return level.current > 0.01f || level.target > 0.01f; }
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
    Engine::SweepFloat distance;
    EffectAssetPtr effect;
    EffectAsset::Token reloadToken = 0;
    Framework::EffectParameter* levelParameter = nullptr;
    Framework::EffectParameter* positionParameter = nullptr;
    Framework::EffectParameter* distanceParameter = nullptr;
    Framework::EffectParameter* screenScalerParameter = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
};

} // namespace Zividuz::Postprocessing
