/*
 * Decides the window size and the size of the low-resolution game picture, and keeps the render
 * targets in step with the latter. Settings, toggles and focus changes all go through
 * SetResolution, which configures the output, derives the picture size, applies the mode and then
 * rescales the screen. OnPixelResolutionChange is where the light map and fog buffer are rebuilt
 * and listeners told. ReadNativeResolution has to run before anything that falls back on the
 * native size.
 */
#include "engine/display/DisplayModes.h"

#include "GraphicsDevice.h"
#include "NumericCast.h"
#include "engine/output/Out.h"

#include <algorithm>

namespace Zividuz::Engine {

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Wider or taller than this, a window or picture is a mistyped or damaged setting.
constexpr int64_t maxAspectRatio = 8;

bool IsSaneAspectRatio(int width, int height)
{
    // Multiplying in 64 bits avoids both overflow and division: 800x100 passes, since 800 <= 8 *
    // 100, while 801x100 fails.
    return int64_t{width} <= maxAspectRatio * height && int64_t{height} <= maxAspectRatio * width;
}

} // namespace

DisplayModes::DisplayModes(IDisplayOutput& output, IDisplaySettings& settings, IPixelScreen& screen)
    : output(output), settings(settings), screen(screen)
{
}

DisplayModes::~DisplayModes() = default;

DisplayResolution DisplayModes::FindBestPixelResolution(int width, int height)
{
    if (width <= 0 || height <= 0 || !IsSaneAspectRatio(width, height))
        return DisplayResolution::desktop;
    // 1920x1080 gives 1.7778, so height 360 and width 640; 1280x800 gives 1.6, so 640x400;
    // 1024x768 falls to the last class and gives 640x480.
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    // Just below 16:9 and 16:10, so those ratios land in their own class despite rounding.
    const int pixelHeight = ratio > 1.7777677777777776 ? 360 : ratio > 1.59999 ? 400 : 480;
    return {Framework::SaturatingCast<int32_t>(ratio * pixelHeight), pixelHeight};
}

DisplayResolution DisplayModes::FindBestWindowedResolution(int nativeWidth, int nativeHeight)
{
    const DisplayResolution pixels = FindBestPixelResolution(nativeWidth, nativeHeight);
    // The largest whole multiple that stays smaller than the desktop. For 1920x1080 the picture is
    // 640x360, and 1920 / 641 and 1080 / 361 both give 2, hence 1280x720; without the + 1 the
    // factor would be 3 and the window would fill the desktop.
    const int scale = std::max(1, std::min(nativeWidth / (pixels.width + 1), nativeHeight / (pixels.height + 1)));
    return {scale * pixels.width, scale * pixels.height};
}

DisplayResolution DisplayModes::FindBestWindowedResolution() const
{
    return FindBestWindowedResolution(nativeWidth, nativeHeight);
}

void DisplayModes::ReadNativeResolution()
{
    const Framework::Point desktop = output.DesktopSize();
    nativeWidth = desktop.X;
    nativeHeight = desktop.Y;
}

void DisplayModes::SetResolution(int width, int height, bool fullScreen, bool vsync, bool hardwareModeSwitch,
                                 bool changeSettings)
{
    settings.SetSupressEvents(true);
    // Turns the settings' events back on at every exit, including when a call below throws.
    struct Unmute {
        IDisplaySettings& settings;
        ~Unmute() { settings.SetSupressEvents(false); }
    } unmute{settings};

    // Stored before width and height are replaced below, so the settings keep the requested
    // values, even 0x0.
    if (changeSettings) {
        settings.SetVideo({width, height}, fullScreen, hardwareModeSwitch, vsync);
        settings.Apply();
    }
    // Full screen uses the native size whatever was asked for; a zero in either dimension selects
    // it for a window too.
    if (width == 0 || height == 0 || fullScreen) {
        width = nativeWidth;
        height = nativeHeight;
    } else if (!IsSaneWindowSize(width, height)) {
        // Kept in the settings as it is, but never asked of the driver: it would fail at every start.
        Out::Log("Window size " + SizeText(width, height) + " is out of bounds; the desktop size is used.");
        width = nativeWidth;
        height = nativeHeight;
    }
    output.SetPreferredBackBufferSize(width, height);
    output.SetIsFullScreen(fullScreen);
    output.SetSynchronizeWithVerticalRetrace(vsync);
    output.SetHardwareModeSwitch(hardwareModeSwitch);

    // A fixed ratio keeps its own picture size, so the window size is not matched against it.
    if (isFixedAspectRatio) {
        ApplyFixedAspectRatio();
    } else {
        int newWidth = 0, newHeight = 0;
        if (screen.MatchPixelResolution(width, height, newWidth, newHeight))
            OnPixelResolutionChange({newWidth, newHeight});
    }

    Out::InitStart("Changing display mode...");
    Out::InitLine("Display resolution", SizeText(width, height));
    Out::InitLine("Full screen", fullScreen);
    Out::InitLine("V-sync", vsync);
    Out::InitLine("In-game resolution", SizeText(pixelWidth, pixelHeight));
    output.ApplyChanges();
    Out::InitDone();

    // Centred only after ApplyChanges, from the client size then in force: 1280x720 on a 1920x1080
    // desktop goes to (320, 180).
    if (!fullScreen) {
        const Framework::Point desktop = output.DesktopSize();
        const Framework::Point client = output.ClientSize();
        output.SetWindowPosition({(desktop.X - client.X) / 2, (desktop.Y - client.Y) / 2});
    }
    screen.UpdateScale();
}

bool DisplayModes::IsSaneWindowSize(int width, int height)
{
    // The device's texture limit bounds the window, so the result depends on the graphics
    // hardware.
    const int largest = output.Device().MaxTextureSize();
    return width >= 1 && height >= 1 && width <= largest && height <= largest && IsSaneAspectRatio(width, height);
}

void DisplayModes::SetResolutionFromSettings()
{
    const DisplayResolution resolution = settings.VideoResolution();
    // The last argument is false because these values come from the settings and need no storing.
    SetResolution(resolution.width, resolution.height, settings.VideoFullscreen(), settings.VideoVsync(),
                  settings.VideoIsFullscreenHw(), false);
}

void DisplayModes::SetNativeResolution(bool vsync)
{
    SetResolution(nativeWidth, nativeHeight, true, vsync, output.HardwareModeSwitch(), true);
}

void DisplayModes::ToggleFullScreen()
{
    if (output.IsFullScreen()) {
        const DisplayResolution windowed = FindBestWindowedResolution();
        SetResolution(windowed.width, windowed.height, false, settings.VideoVsync(), settings.VideoIsFullscreenHw(),
                      true);
    } else {
        // The settings receive 0x0 here, while SetResolution substitutes the native size for the
        // output.
        SetResolution(0, 0, true, settings.VideoVsync(), settings.VideoIsFullscreenHw(), true);
    }
}

// Only the ratio of the arguments counts: 1920x1080 fixes the picture at 640x360. A size without a
// usable class leaves the current state alone.
void DisplayModes::SetFixedAspectRatio(int width, int height)
{
    const DisplayResolution best = FindBestPixelResolution(width, height);
    if (best.width <= 0)
        return;
    isFixedAspectRatio = true;
    fixedAspectRatio = best;
    ApplyFixedAspectRatio();
    screen.UpdateScale();
}

void DisplayModes::ApplyFixedAspectRatio()
{
    if (screen.PixelWidth() != fixedAspectRatio.width || screen.PixelHeight() != fixedAspectRatio.height)
        screen.UpdatePixelResolution(fixedAspectRatio.width, fixedAspectRatio.height);
    // Called even if the screen already has this size, since the render targets may not; it
    // returns early when they match.
    OnPixelResolutionChange(fixedAspectRatio);
}

void DisplayModes::ClientSizeChanged()
{
    const Framework::Point client = output.ClientSize();
    // A minimised window has no size to fit.
    if (client.X <= 0 || client.Y <= 0)
        return;
    // With a fixed ratio, resizing the window changes only the scale, not the picture size.
    if (!isFixedAspectRatio) {
        int newWidth = 0, newHeight = 0;
        if (screen.MatchPixelResolution(client.X, client.Y, newWidth, newHeight))
            OnPixelResolutionChange({newWidth, newHeight});
    }
    screen.UpdateScale();
}

void DisplayModes::OnPixelResolutionChange(DisplayResolution resolution)
{
    if (resolution.width <= 0 || resolution.height <= 0)
        return;
    // An unchanged size keeps the existing targets and raises no event.
    if (resolution.width == pixelWidth && resolution.height == pixelHeight)
        return;
    pixelWidth = resolution.width;
    pixelHeight = resolution.height;
    // Both old targets are released before new ones are created, so the two sets don't occupy
    // graphics memory together.
    fullScreenFogBuffer.reset();
    lightMap.reset();
    Framework::GraphicsDevice& device = output.Device();
    lightMap = std::make_unique<Framework::RenderTarget2D>(device, pixelWidth, pixelHeight, false,
                                                           Framework::SurfaceFormat::HalfVector4,
                                                           Framework::DepthFormat::Depth16, 0,
                                                           Framework::RenderTargetUsage::PreserveContents);
    fullScreenFogBuffer = std::make_unique<Framework::RenderTarget2D>(
        device, pixelWidth, pixelHeight, false, Framework::SurfaceFormat::HalfVector2, Framework::DepthFormat::None, 0,
        Framework::RenderTargetUsage::PreserveContents);
    // Raised last, so listeners find the new size and both new targets in place.
    PixelResolutionChanged.Raise(pixelWidth, pixelHeight);
}

void DisplayModes::OnDeactivated()
{
    output.SetMouseVisible(true);
    if (output.IsFullScreen() && settings.SystemWindowedOnFocusLost()) {
        wasFullscreenWhenActive = true;
        const DisplayResolution windowed = FindBestWindowedResolution();
        // Passing false leaves the stored full-screen choice untouched; OnActivated compares
        // against it to know what to restore.
        SetResolution(windowed.width, windowed.height, false, settings.VideoVsync(), settings.VideoIsFullscreenHw(),
                      false);
    } else {
        wasFullscreenWhenActive = false;
    }
}

void DisplayModes::OnActivated()
{
    output.SetMouseVisible(false);
    // Restores the mode only if losing focus caused the switch and the output still differs from
    // the settings.
    if (output.IsFullScreen() != settings.VideoFullscreen() && wasFullscreenWhenActive)
        SetResolutionFromSettings();
}

} // namespace Zividuz::Engine
