#pragma once
// The red tint of damage (orange with armour) and the darkening of death.
#include "engine/display/PostprocessingEffect.h"
#include "postprocessing/ScreenPass.h"

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Postprocessing {

class HealthFeedback final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/Hurt";

    explicit HealthFeedback(IPostprocessingHost& engine);

    float Level() const { return level; }
    // The shown level first rises to at least the previous request, so a lowered request
    // never cuts a tint that was still rising.
    void SetLevel(float x);
    float LevelNow() const { return levelNow; }

    // Once per game step.
    void Update();

    bool IsActive() const override { return levelNow > 0.01f || Dead > 0.01f; }
    // Any value switches it off.
    void SetIsActive(bool value) override;

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::Effect& Shader() const { return effect->Asset(); }

    float Dead = 0.0f;
    float Armor = 0.0f;

protected:
    void DisposeManaged() override;

private:
    float level = 0.0f;
    float levelNow = 0.0f;
    EffectAssetPtr effect;
    Framework::EffectParameter* effectLevel;
    Framework::EffectParameter* color;
    Framework::EffectParameter* deadLevel;
};

} // namespace Zividuz::Postprocessing
