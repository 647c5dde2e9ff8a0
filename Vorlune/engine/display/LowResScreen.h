#pragma once
// The game's small internal picture: two equal render targets used in turn, the full-screen
// effects scheduled each frame in five ordered stages, and the final scaling to the window.
#include "engine/objects/DisposableResource.h"
#include "engine/display/IPixelScreen.h"
#include "engine/display/IScreen.h"
#include "engine/display/PixelScalingMode.h"
#include "engine/display/PostprocessingEffect.h"
#include "engine/display/ScreenLayout.h"

#include "BlendState.h"
#include "Color.h"
#include "Matrix.h"
#include "Point.h"
#include "Rectangle.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"

#include <memory>
#include <optional>
#include <vector>

namespace Framework {
class ContentManager;
class Effect;
class EffectParameter;
class GraphicsDevice;
} // namespace Framework

namespace Zividuz::Engine {

class IEngineTime;

class LowResScreen final : public DisposableResource, public IPixelScreen, public IScreen {
public:
    static constexpr std::string_view pixelFilterName = "Effects/NearestNeighborSmoothing";
    static constexpr std::string_view ntscPreFilterName = "Effects/CRT_1";
    static constexpr std::string_view ntscOutFilterName = "Effects/CRT_2";

    // Loads the three scaling shaders through `content`, which keeps them. No buffers exist
    // until the first pixel resolution.
    LowResScreen(Framework::GraphicsDevice& device, Framework::ContentManager& content, const IEngineTime& time);

    bool MatchPixelResolution(int windowWidth, int windowHeight, int& newWidth, int& newHeight) override;
    // Sides that are not positive are ignored.
    void UpdatePixelResolution(int width, int height) override;
    // Fits the picture to the back buffer; a back buffer without area keeps the last fit.
    void UpdateScale() override;

    PixelScalingMode ScalingMode() const { return scalingMode; }
    // Logs the new mode and fits the picture again.
    void SetScalingMode(PixelScalingMode mode);

    int PixelWidth() const override { return pixelWidth; }
    int PixelHeight() const override { return pixelHeight; }
    int PixelScale() const { return pixelScale; }
    Framework::RenderTarget2D* CurrentBuffer() const { return currentBuffer; }
    Framework::RenderTarget2D* Buffer1() const { return buffer1.get(); }
    Framework::RenderTarget2D* Buffer2() const { return buffer2.get(); }
    const Framework::Rectangle& TargetRect() const { return targetRect; }
    const Framework::Rectangle& OutTargetRect() const { return outTargetRect; }
    Framework::RenderTarget2D* MetaTarget() const { return metaTarget.get(); }
    Framework::RenderTarget2D* OutTarget() const { return outTarget.get(); }
    Framework::SpriteBatch& ScreenBatch() { return *screenBatch; }
    Framework::Matrix OrthographicMatrix() const;

    // Starts a frame in buffer1, cleared.
    void Begin() override;
    void ClearToBlack() override;
    // Every switch binds its target and clears it to transparent black.
    void SwitchBuffer();
    void SwitchToExternalBuffer(Framework::RenderTarget2D& target);
    void RestoreRenderTarget();
    // Copies a texture (normally the buffer current before the last switch) onto the current
    // target, moved by `offset`.
    void DrawInactiveBuffer(const Framework::Texture2D& texture, Framework::Point offset, Framework::Color colour,
                            Framework::Effect* effect, const Framework::BlendState& blendState,
                            std::optional<Framework::Matrix> transform);

    // Inactive effects are not scheduled; one scheduled twice runs twice.
    void SchedulePostprocessingEffect(PostprocessingEffect& effect) override;
    // PRE_UI, then SKILL_FEEDBACK.
    void RenderPreUIPostprocessing() override;
    // PRE_LUT, LUT, then POST_LUT.
    void RenderPostprocessing() override;
    // Empties every stage but SKILL_FEEDBACK.
    void ClearPostprocessing() override;
    void RenderScreenPart(Framework::RenderTarget2D& target, Framework::Effect* effect);

    // Scales the finished picture onto the back buffer.
    void End() override;

    Framework::Point GetMousePosition() const;

protected:
    void DisposeManaged() override;

private:
    void Bind(Framework::RenderTarget2D* target, bool clear);
    void BindBackBuffer();
    // Runs one stage between the two buffers; `other` carries on to the next stage.
    void RunStage(std::vector<PostprocessingEffect*>& stage, Framework::RenderTarget2D*& other);
    void FinishStages();
    Framework::RenderTarget2D* OtherBuffer() const;
    void Copy(const Framework::Texture2D& source, const Framework::Rectangle& destination,
              const Framework::SamplerState& sampler, Framework::Effect* effect);
    static void Set(Framework::EffectParameter* parameter, Framework::Vector2 value);

    Framework::GraphicsDevice& device;
    const IEngineTime& time;
    PixelScalingMode scalingMode = PixelScalingMode::STRETCHED_PIXELS;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int pixelScale = 1;
    double pixelRatio = 0;
    Framework::Rectangle screenRect;
    Framework::Rectangle metaTargetRect;
    Framework::Rectangle outTargetRect;
    Framework::Rectangle targetRect;
    Framework::Rectangle pixelRect;
    std::unique_ptr<Framework::RenderTarget2D> metaTarget;
    std::unique_ptr<Framework::RenderTarget2D> outTarget;
    std::unique_ptr<Framework::RenderTarget2D> buffer1;
    std::unique_ptr<Framework::RenderTarget2D> buffer2;
    Framework::RenderTarget2D* currentBuffer = nullptr;
    std::unique_ptr<Framework::SpriteBatch> screenBatch;
    Framework::Effect* pixelFilter;
    Framework::Effect* ntscPreFilter;
    Framework::Effect* ntscOutFilter;
    Framework::EffectParameter* preTimeVariable;
    Framework::EffectParameter* outTimeVariable;
    std::vector<PostprocessingEffect*> preUIEffects;
    std::vector<PostprocessingEffect*> preLutEffects;
    std::vector<PostprocessingEffect*> skillFeedbackEffects;
    std::vector<PostprocessingEffect*> lutEffects;
    std::vector<PostprocessingEffect*> postLutEffects;
};

} // namespace Zividuz::Engine
