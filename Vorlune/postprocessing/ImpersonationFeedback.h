#pragma once
// The screen effect centred on the possessed human: a circle of `Distance` around `position`
// outside which the picture dims, by `Level`.
#include "postprocessing/CentredEffect.h"

namespace Zividuz::Postprocessing {

class ImpersonationFeedback final : public CentredEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/Impersonation";

    explicit ImpersonationFeedback(IPostprocessingHost& engine);

    void SetLevel(float value) { level.target = value; }
    float Distance() const { return distance.current; }
    void SetDistance(float value) { distance.target = value; }
    void ResetDistance(float value) { distance.Set(value); }
    const Engine::SweepFloat& DistanceSweep() const { return distance; }

    bool IsActive() const override { return level.current > 0.01f || level.target > 0.01f; }

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

protected:
    void LookUpParameters() override;

private:
    Engine::SweepFloat distance;
    Framework::EffectParameter* distanceParameter = nullptr;
};

} // namespace Zividuz::Postprocessing
