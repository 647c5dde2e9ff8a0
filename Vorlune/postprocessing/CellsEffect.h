#pragma once
// The cells transition: six layers of eight moving points make a Voronoi pattern in a
// single-channel buffer, and the picture breaks up along it.
#include "engine/display/PostprocessingEffect.h"
#include "engine/services/ISoundSystem.h"
#include "engine/time/SweepFloat.h"
#include "postprocessing/ScreenPass.h"

#include "RenderTarget2D.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Framework {
class EffectParameter;
}

namespace Zividuz::Engine {
class EngineRandom;
}

namespace Zividuz::Postprocessing {

class CellsEffect final : public Engine::PostprocessingEffect {
public:
    static constexpr int maxCells = 8;
    static constexpr int layers = 6;
    static constexpr std::string_view effectPath = "Effects/Postprocessing/Cells";
    static constexpr std::string_view effectPostPath = "Effects/Postprocessing/CellsPost";
    static constexpr std::string_view fadeSoundName = "sounds/sequence_entrance/fading";

    using Points = std::array<Framework::Vector2, maxCells>;

    explicit CellsEffect(IPostprocessingHost& engine);

    float Level() const { return level.current; }
    void SetLevel(float value) { level.Set(value); }
    // A new target plays the fade sound once.
    void FadeTo(float target, float speed);
    void SetAnimation(float current) { cellsAnimation.Set(current); }
    void AnimateCells(float target, float speed);
    // New positions and velocities; the points wander freely.
    void RandomizeCells(Engine::EngineRandom& random);
    // New targets the points are pulled toward.
    void RandomizeTargets(Engine::EngineRandom& random);

    bool IsActive() const override;
    // Any value switches it off.
    void SetIsActive(bool value) override;

    // The buffers follow the host's pixel resolution.
    void UpdateRenderTargetResolutions();
    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override;
    // Draws the pattern only while the transition shows: fully open it leaves the picture,
    // fully closed the picture is black whatever the pattern.
    bool RenderUnlessIdentity(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                              Framework::Rectangle bounds, Framework::RenderTarget2D& source,
                              Framework::RenderTarget2D& destination) override;

    // One layer's points over `delta` seconds; `offset` turns and widens the layer's ring.
    void ProcessCells(int offset, Points& positions, const Points& targets, Points& velocities, float delta);

    // Layers 0..5.
    Points& Positions(int layer) { return positions[static_cast<std::size_t>(layer)]; }
    Points& Targets(int layer) { return targets[static_cast<std::size_t>(layer)]; }
    Points& Velocities(int layer) { return velocities[static_cast<std::size_t>(layer)]; }
    Engine::SweepFloat& LevelSweep() { return level; }
    Engine::SweepFloat& AnimationSweep() { return cellsAnimation; }
    bool AreTargetsSet() const { return areTargetsSet; }
    Framework::RenderTarget2D* Cells1() const { return cells1.get(); }
    Framework::RenderTarget2D* Cells2() const { return cells2.get(); }
    EffectAsset& Effect() const { return *effect; }
    EffectAsset& EffectPost() const { return *effectPost; }

protected:
    void DisposeManaged() override;

private:
    // The points, the sweeps and the shaders' parameters: one frame's step.
    void Step();
    void DrawCells(Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch, Framework::Rectangle bounds,
                   Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination);
    void LookUpEffect();
    void LookUpEffectPost();
    void ComputeVoronoi(float initColor, Framework::GraphicsDevice& device, Framework::SpriteBatch& screenBatch,
                        Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination,
                        const Points& cells);

    Engine::SweepFloat level;
    Engine::SweepFloat cellsAnimation;
    EffectAssetPtr effect;
    EffectAssetPtr effectPost;
    EffectAsset::Token effectToken = 0;
    EffectAsset::Token effectPostToken = 0;
    Engine::SoundDescription cellsFadeSound;
    Framework::EffectParameter* initColorParameter = nullptr;
    Framework::EffectParameter* ratioParameter = nullptr;
    Framework::EffectParameter* cellsParameter = nullptr;
    Framework::EffectParameter* postRatioParameter = nullptr;
    Framework::EffectParameter* levelParameter = nullptr;
    Framework::EffectParameter* animationParameter = nullptr;
    Framework::EffectParameter* voronoiTextureParameter = nullptr;
    int width = 0;
    int height = 0;
    std::unique_ptr<Framework::RenderTarget2D> cells1;
    std::unique_ptr<Framework::RenderTarget2D> cells2;
    IPostprocessingHost& engine;
    bool areTargetsSet = false;
    uint64_t oldFrame = 0;
    std::array<Points, layers> positions{};
    std::array<Points, layers> targets{};
    std::array<Points, layers> velocities{};
};

} // namespace Zividuz::Postprocessing
