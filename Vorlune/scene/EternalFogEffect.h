#pragma once
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/display/PostprocessingEffect.h"
#include "engine/math/FloatRect.h"
#include "graphics/VBBatch.h"

#include "Color.h"
#include "Point.h"
#include "RasterizerState.h"
#include "Vector2.h"

#include <memory>
#include <string_view>

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Scene {

// One eternal-fog rectangle of a chamber.
struct EternalFog {
    Framework::Vector2 pivotPosition;
    Engine::FloatRect rectangle;
    Framework::Color color{0, 0, 0, 0};
    float rotationAngle = 0;
    Framework::Vector2 rotation{1, 0};
};

// Static, dithered fog drawn over the picture of the current chamber, after the colour lookup.
// The game world points it at the current chamber's renderer each frame; the chamber owns that
// renderer, so the effect never disposes it.
class EternalFogEffect final : public Engine::PostprocessingEffect {
public:
    static constexpr std::string_view shaderPath = "Effects/Objects/EternalFog";
    static constexpr std::string_view gradientPath = "Textures/Gradients/Radial";
    static constexpr std::string_view ditherPath = "Textures/Postprocessing/Dither";
    static constexpr int totalQuads = 32, totalPoints = 128, totalIndices = 192;

    // A chamber's fog rectangles as coloured, rotated quads in static vertex buffers.
    class EternalFogRenderer final : public Engine::DisposableResource {
    public:
        bool IsOccupied() const { return isOccupied; }
        void Add(const EternalFog& fog);
        // The quads added since the last build become one more buffer; none waiting: nothing.
        void Build(Framework::GraphicsDevice& device);
        // Each buffer as a triangle list; the caller has set the effect, states and textures.
        void Draw(Framework::GraphicsDevice& device);
        const Graphics::VBBatchVertexPositionColorTexture& VertexBuffers() const { return vertexBuffers; }

    protected:
        void DisposeManaged() override;

    private:
        bool isOccupied = false;
        Graphics::VBBatchVertexPositionColorTexture vertexBuffers;
    };

    static const Framework::RasterizerState& EternalFogRasterizerState();
    // The camera's low two bits, so the pattern stays fixed to the world.
    static Framework::Vector2 DitherOffset(Framework::Point cameraOffset);
    static Framework::Vector2 DitherScaler(Framework::Rectangle bounds, Framework::Vector2 invDitherDimensions);

    explicit EternalFogEffect(Engine::GameSystem& game);

    bool IsActive() const override;
    void SetIsActive(bool) override {}
    void SetCameraOffset(Framework::Point offset) { cameraOffset = offset; }
    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;

    Framework::Vector2 InvDitherDimensions() const { return invDitherDimensions; }
    Framework::Effect& Shader() const { return effect->Asset(); }
    Engine::HotReloadMonoAsset<Framework::Effect>& ShaderAsset() const { return *effect; }

    // The current chamber's renderer, not owned; none between chambers.
    EternalFogRenderer* eternalFogsRenderer = nullptr;

protected:
    void DisposeManaged() override;

private:
    using TextureAsset = Engine::HotReloadMonoAsset<Framework::Texture2D>;
    using EffectAsset = Engine::HotReloadMonoAsset<Framework::Effect>;

    void LookUpParameters();

    std::unique_ptr<TextureAsset> radialGradient, dither;
    Framework::Vector2 invDitherDimensions;
    Engine::GameSystem& game;
    Framework::Point cameraOffset;
    std::unique_ptr<EffectAsset> effect;
    EffectAsset::Token effectToken = 0;
    Framework::EffectParameter* matrixParam = nullptr;
    Framework::EffectParameter* ditherScalerParam = nullptr;
    Framework::EffectParameter* ditherOffsetParam = nullptr;
};

} // namespace Zividuz::Scene
