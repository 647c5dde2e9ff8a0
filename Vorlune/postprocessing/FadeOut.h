#pragma once
// The whole picture fading to black and back: 0 is clear, 1 fully faded.
#include "engine/services/IFadeOutEffect.h"
#include "engine/time/SweepFloat.h"
#include "postprocessing/ScreenPass.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class FadeOut final : public Engine::IFadeOutEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/FadeOut";
    static constexpr float sweepSpeed = 5.0f;

    explicit FadeOut(IPostprocessingHost& engine);

    float Level() const override { return level.current; }
    // Clamped to [0, 1]; value and target at once.
    void SetLevel(float value) override;
    // Not clamped.
    void SetTarget(float target) override { level.target = target; }
    float Target() const override { return level.target; }
    float OldLevel() const { return oldLevel; }
    float SweepSpeed() const { return level.sweepSpeed; }

    bool IsActive() const override { return level.current > 0.0f || level.target > 0.0f; }
    // Any value switches it off.
    void SetIsActive(bool value) override;
    bool IsMax() const override { return level.current >= 1.0f && level.target >= 1.0f; }
    bool IsFadingOut() const override { return level.current > 0.0f && level.target == 0.0f; }

    // One fixed game step.
    void Update();
    void Update(const Framework::GameTime& time);
    void StepUpdate() override { Update(); }

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;
    // At a drawn level of 0 the fade is the picture itself.
    bool RenderUnlessIdentity(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                              Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                              Framework::RenderTarget2D& destination) override;

    Framework::Effect& Shader() const { return effect->Asset(); }

protected:
    void DisposeManaged() override;

private:
    // Between the levels before and after the last step, by the frame's lerp once loaded.
    float DrawnLevel() const;
    IPostprocessingHost& engine;
    EffectAssetPtr effect;
    Framework::EffectParameter* effectLevel;
    Engine::SweepFloat level;
    float oldLevel = 1.0f;
};

} // namespace Zividuz::Postprocessing
