/*
 * Draws a frame at a small pixel resolution and scales it to the window. Setting a pixel
 * resolution creates the two buffers, so it must come before Begin, and UpdateScale must follow it
 * to work out targetRect. In a frame, Begin binds buffer1, drawing lands in currentBuffer, the two
 * render calls run the scheduled effects by passing the picture between the buffers, and End
 * scales the result onto the back buffer. currentBuffer links these steps: it points at the latest
 * picture and owns nothing.
 */
#include "engine/display/LowResScreen.h"

#include "engine/display/DisplayModes.h"
#include "engine/errors/EngineException.h"
#include "engine/time/IEngineTime.h"
#include "engine/output/Out.h"

#include "ContentManager.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "Mouse.h"

#include <cmath>

namespace Zividuz::Engine {

using Framework::Rectangle;
using Framework::RenderTarget2D;

namespace {

// An empty effect list with room for four, so a stage of up to four effects needs no allocation
// during a frame.
std::vector<PostprocessingEffect*> Stage()
{
    std::vector<PostprocessingEffect*> list;
    list.reserve(4);
    return list;
}

} // namespace

// The time parameters are looked up through the shader pointers, so the header must keep declaring
// the shaders before them: members are initialised in declaration order.
LowResScreen::LowResScreen(Framework::GraphicsDevice& device, Framework::ContentManager& content,
                           const IEngineTime& time)
    : device(device), time(time), screenBatch(std::make_unique<Framework::SpriteBatch>(device)),
      pixelFilter(&content.Load<Framework::Effect>(pixelFilterName)),
      ntscPreFilter(&content.Load<Framework::Effect>(ntscPreFilterName)),
      ntscOutFilter(&content.Load<Framework::Effect>(ntscOutFilterName)),
      preTimeVariable(ntscPreFilter->Parameters()["Time"]), outTimeVariable(ntscOutFilter->Parameters()["Time"]),
      preUIEffects(Stage()), preLutEffects(Stage()), skillFeedbackEffects(Stage()), lutEffects(Stage()),
      postLutEffects(Stage())
{
}

bool LowResScreen::MatchPixelResolution(int windowWidth, int windowHeight, int& newWidth, int& newHeight)
{
    // Zeroes go out with every false result, whether the window gives no resolution or the one
    // already in use.
    newWidth = newHeight = 0;
    const DisplayResolution best = DisplayModes::FindBestPixelResolution(windowWidth, windowHeight);
    if (best.width <= 0 || (best.width == pixelWidth && best.height == pixelHeight))
        return false;
    UpdatePixelResolution(best.width, best.height);
    newWidth = best.width;
    newHeight = best.height;
    return true;
}

void LowResScreen::UpdatePixelResolution(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    pixelWidth = width;
    pixelHeight = height;
    pixelRect = screenRect = {0, 0, width, height};
    pixelRatio = static_cast<double>(width) / static_cast<double>(height);

    // A current pointer into the old pair would dangle after the resets below. An external target
    // is not destroyed here and stays current.
    const bool wasCurrent = currentBuffer && (currentBuffer == buffer1.get() || currentBuffer == buffer2.get());
    if (wasCurrent)
        currentBuffer = nullptr;
    buffer1.reset();
    buffer2.reset();
    auto make = [&] {
        // PreserveContents matters because FinishStages binds a buffer that already holds the
        // picture; a discarding target could lose it on that bind.
        return std::make_unique<RenderTarget2D>(device, width, height, false, Framework::SurfaceFormat::Color,
                                                Framework::DepthFormat::Depth16, 0,
                                                Framework::RenderTargetUsage::PreserveContents);
    };
    buffer1 = make();
    buffer2 = make();

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Set(pixelFilter->Parameters()["PixelSize"], {w, h});
    Set(pixelFilter->Parameters()["InvPixelSize"], {1.0f / w, 1.0f / h});
    Set(ntscPreFilter->Parameters()["PixelSize"], {0.5f / w, 2.0f / h});
    Set(ntscOutFilter->Parameters()["PixelSize"], {0.4f / w, 2.0f / h});
}

void LowResScreen::UpdateScale()
{
    const auto& presentation = device.PresentationParameters();
    // The layout is computed before anything is released, so an early return leaves the previous
    // targets and rectangles intact.
    const std::optional<ScreenLayout> layout = ScreenLayout::Compute(
        presentation.BackBufferWidth, presentation.BackBufferHeight, pixelWidth, pixelHeight, scalingMode);
    if (!layout)
        return;
    metaTarget.reset();
    outTarget.reset();
    pixelScale = layout->pixelScale;
    outTargetRect = layout->outTargetRect;
    // Only the CRT mode needs the two intermediate targets; in the other modes they stay null
    // after the resets above.
    if (scalingMode == PixelScalingMode::CRT_EFFECT) {
        metaTargetRect = {0, 0, pixelWidth, pixelHeight};
        metaTarget = std::make_unique<RenderTarget2D>(device, pixelWidth, pixelHeight, false,
                                                      Framework::SurfaceFormat::Vector4);
        outTarget = std::make_unique<RenderTarget2D>(device, outTargetRect.Width, outTargetRect.Height, false,
                                                     Framework::SurfaceFormat::Color);
    }
    targetRect = layout->targetRect;
    Set(pixelFilter->Parameters()["ScreenSize"],
        {static_cast<float>(targetRect.Width), static_cast<float>(targetRect.Height)});
}

void LowResScreen::SetScalingMode(PixelScalingMode mode)
{
    // U+E0B0, U+28B0 "Screen filter mode:", U+E0A0, a space and the name.
    Out::Log("\xEE\x82\xB0\xE2\xA2\xB0Screen filter mode:\xEE\x82\xA0 " + std::string(PixelScalingModeName(mode)));
    // Stored before UpdateScale, which reads it both for the layout and to decide whether the CRT
    // targets are made.
    scalingMode = mode;
    UpdateScale();
}

// Maps one unit to one pixel with (0, 0) at the top left and y growing downwards, since the height
// is passed as the bottom edge and 0 as the top.
Framework::Matrix LowResScreen::OrthographicMatrix() const
{
    return Framework::Matrix::CreateOrthographicOffCenter(0, static_cast<float>(pixelWidth),
                                                          static_cast<float>(pixelHeight), 0, -1, 1);
}

void LowResScreen::Bind(RenderTarget2D* target, bool clear)
{
    device.SetRenderTarget(target);
    if (clear)
        device.Clear(Framework::Color::Transparent());
}

void LowResScreen::Begin()
{
    currentBuffer = nullptr;
    SwitchBuffer();
}

void LowResScreen::ClearToBlack()
{
    device.Clear(Framework::Color::Black());
}

void LowResScreen::SwitchBuffer()
{
    if (!buffer1)
        throw EngineException("The screen has no pixel resolution yet.");
    // Anything other than buffer1 leads to buffer1, including null. This is why Begin clears the
    // pointer first: the frame then starts there whichever buffer the last one ended in.
    currentBuffer = currentBuffer == buffer1.get() ? buffer2.get() : buffer1.get();
    Bind(currentBuffer, true);
}

void LowResScreen::SwitchToExternalBuffer(RenderTarget2D& target)
{
    currentBuffer = &target;
    Bind(currentBuffer, true);
}

// The clear empties the current buffer as well; FinishStages is the variant that binds it and
// keeps its picture.
void LowResScreen::RestoreRenderTarget() { Bind(currentBuffer, true); }

void LowResScreen::DrawInactiveBuffer(const Framework::Texture2D& texture, Framework::Point offset,
                                      Framework::Color colour, Framework::Effect* effect,
                                      const Framework::BlendState& blendState,
                                      std::optional<Framework::Matrix> transform)
{
    // Moving the source the opposite way shifts the picture: offset (3, 0) gives source X -3, so
    // texture column 0 lands on screen column 3. Without an effect or transform, the clamping
    // sampler fills columns 0 to 2 with the edge column.
    const Rectangle source{screenRect.X - offset.X, screenRect.Y - offset.Y, screenRect.Width, screenRect.Height};
    screenBatch->Begin(Framework::SpriteSortMode::Deferred, &blendState, &Framework::SamplerState::PointClamp(),
                       nullptr, nullptr, effect, transform);
    screenBatch->Draw(texture, screenRect, source, colour);
    screenBatch->End();
}

// Activity is tested now, not when the stage runs. The lists hold plain pointers, so an effect
// must live until its stage has run or been cleared.
void LowResScreen::SchedulePostprocessingEffect(PostprocessingEffect& effect)
{
    if (!effect.IsActive())
        return;
    switch (effect.order) {
    case PostprocessingOrder::PRE_UI: preUIEffects.push_back(&effect); break;
    case PostprocessingOrder::SKILL_FEEDBACK: skillFeedbackEffects.push_back(&effect); break;
    case PostprocessingOrder::PRE_LUT: preLutEffects.push_back(&effect); break;
    case PostprocessingOrder::LUT: lutEffects.push_back(&effect); break;
    case PostprocessingOrder::POST_LUT: postLutEffects.push_back(&effect); break;
    }
}

// With an external target current this gives buffer1, so the effects can still write to a
// different target from the one they read.
RenderTarget2D* LowResScreen::OtherBuffer() const
{
    return currentBuffer == buffer1.get() ? buffer2.get() : buffer1.get();
}

void LowResScreen::RunStage(std::vector<PostprocessingEffect*>& stage, RenderTarget2D*& other)
{
    for (PostprocessingEffect* effect : stage) {
        // True means the effect drew its result into other, so the two swap roles. False leaves
        // the picture where it is: of three effects with an idle middle one, the third reads the
        // first one's output and two swaps happen.
        if (effect->RenderUnlessIdentity(device, *screenBatch, pixelRect, *currentBuffer, *other))
            std::swap(currentBuffer, other);
    }
    stage.clear();
}

void LowResScreen::FinishStages()
{
    // What is drawn next lands on top of the processed picture.
    Bind(currentBuffer, false);
}

void LowResScreen::RenderPreUIPostprocessing()
{
    RenderTarget2D* other = OtherBuffer();
    RunStage(preUIEffects, other);
    RunStage(skillFeedbackEffects, other);
    FinishStages();
}

void LowResScreen::RenderPostprocessing()
{
    RenderTarget2D* other = OtherBuffer();
    RunStage(preLutEffects, other);
    RunStage(lutEffects, other);
    RunStage(postLutEffects, other);
    FinishStages();
}

void LowResScreen::ClearPostprocessing()
{
    preUIEffects.clear();
    preLutEffects.clear();
    lutEffects.clear();
    postLutEffects.clear();
}

void LowResScreen::Copy(const Framework::Texture2D& source, const Rectangle& destination,
                        const Framework::SamplerState& sampler, Framework::Effect* effect)
{
    screenBatch->Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(), &sampler, nullptr,
                       nullptr, effect);
    screenBatch->Draw(source, destination, Framework::Color::White());
    screenBatch->End();
}

// Copies the current picture at its own size and position into target. The target stays bound
// afterwards while currentBuffer is unchanged. A target that is itself current is refused, since
// it cannot be read while being drawn to.
void LowResScreen::RenderScreenPart(RenderTarget2D& target, Framework::Effect* effect)
{
    if (&target == currentBuffer || !currentBuffer)
        return;
    Bind(&target, true);
    screenBatch->Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                       &Framework::SamplerState::PointClamp(), nullptr, nullptr, effect);
    screenBatch->Draw(*currentBuffer, screenRect, screenRect, Framework::Color::White());
    screenBatch->End();
}

// The window outside the picture is black, whatever the last frame left there.
void LowResScreen::BindBackBuffer()
{
    device.SetRenderTarget(nullptr);
    device.Clear(Framework::Color::Black());
}

void LowResScreen::End()
{
    // The shader's time moves in steps of 0.5, fifty a second: at 1.03 seconds, 51.5 is floored to
    // 51 and gives 25.5.
    if (preTimeVariable)
        preTimeVariable->SetValue(static_cast<float>(std::floor(time.Time() * 50.0) * 0.5));
    // Past this point pixelHeight is positive, which the remainder below relies on.
    if (!currentBuffer || pixelHeight <= 0)
        return;
    switch (scalingMode) {
    case PixelScalingMode::STRETCHED_PIXELS:
        // A picture 360 high fits 1080 exactly three times and takes the plain point copy below.
        // One 400 high leaves a remainder of 280, so its uneven pixels go through the smoothing
        // shader.
        if (targetRect.Height % pixelHeight != 0) {
            BindBackBuffer();
            Copy(*currentBuffer, targetRect, Framework::SamplerState::LinearClamp(), pixelFilter);
            break;
        }
        [[fallthrough]];
    case PixelScalingMode::CRISPY_PIXELS:
        BindBackBuffer();
        Copy(*currentBuffer, targetRect, Framework::SamplerState::PointClamp(), nullptr);
        break;
    case PixelScalingMode::CRT_EFFECT:
        if (!metaTarget || !outTarget)
            return;
        // Three copies in a chain: the picture through the first shader into metaTarget, that
        // through the second into outTarget, then the plain scaling to the window. metaTarget
        // holds floating-point colours, so values between the shaders are not rounded to eight
        // bits.
        Bind(metaTarget.get(), false);
        Copy(*currentBuffer, metaTargetRect, Framework::SamplerState::LinearClamp(), ntscPreFilter);
        Bind(outTarget.get(), false);
        Copy(*metaTarget, outTargetRect, Framework::SamplerState::LinearClamp(), ntscOutFilter);
        BindBackBuffer();
        Copy(*outTarget, targetRect, Framework::SamplerState::LinearClamp(), nullptr);
        break;
    }
}

// Uses the targetRect of the last UpdateScale, so the result matches the picture as End places it.
Framework::Point LowResScreen::GetMousePosition() const
{
    return ScreenLayout::ToPixels(Framework::Mouse::GetState().Position(), targetRect, pixelWidth, pixelHeight);
}

// A null parameter is skipped, so a shader without that variable does no harm.
void LowResScreen::Set(Framework::EffectParameter* parameter, Framework::Vector2 value)
{
    if (parameter)
        parameter->SetValue(value);
}

// Afterwards Begin and SwitchBuffer throw, because buffer1 is gone, and End returns early on the
// null current buffer.
void LowResScreen::DisposeManaged()
{
    currentBuffer = nullptr;
    buffer1.reset();
    buffer2.reset();
    metaTarget.reset();
    outTarget.reset();
    screenBatch.reset();
    // The shaders belong to the content manager.
    pixelFilter = ntscPreFilter = ntscOutFilter = nullptr;
    preTimeVariable = outTimeVariable = nullptr;
}

} // namespace Zividuz::Engine
