#pragma once
// The screen effect around the creature when it is born into a level: it jumps up and fades.
#include "postprocessing/CentredEffect.h"

namespace Zividuz::Postprocessing {

class BirthEffect final : public CentredEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Postprocessing/Birth";

    explicit BirthEffect(IPostprocessingHost& engine);

    // A higher value shows at once; a lower one is swept down to.
    void SetLevel(float x);

    bool IsActive() const override;

    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;
};

} // namespace Zividuz::Postprocessing
