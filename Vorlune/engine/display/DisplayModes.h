#pragma once
// The window or full-screen mode of the game and its pixel resolution, with the two
// pixel-sized render targets gameplay shares (the light map and the full-screen fog buffer).
#include "engine/display/DisplayResolution.h"
#include "engine/display/IDisplayModes.h"
#include "FrameworkEvent.h"
#include "engine/display/IDisplayOutput.h"
#include "engine/display/IDisplaySettings.h"
#include "engine/display/IPixelScreen.h"
#include "RenderTarget2D.h"

#include <memory>

namespace Zividuz::Engine {

class DisplayModes final : public IDisplayModes {
public:
    DisplayModes(IDisplayOutput& output, IDisplaySettings& settings, IPixelScreen& screen);
    ~DisplayModes() override;
    DisplayModes(const DisplayModes&) = delete;
    DisplayModes& operator=(const DisplayModes&) = delete;

    // 360, 400 or 480 pixels high by the window's aspect ratio, as wide as that ratio gives.
    // (0, 0) for a side that is not positive or a ratio beyond 8:1 either way.
    static DisplayResolution FindBestPixelResolution(int width, int height);
    // The largest whole multiple of the native size's pixel picture that fits strictly inside it.
    static DisplayResolution FindBestWindowedResolution(int nativeWidth, int nativeHeight);
    DisplayResolution FindBestWindowedResolution() const;

    // Reads the desktop size of the first display (at start-up).
    void ReadNativeResolution();
    int NativeWidth() const { return nativeWidth; }
    int NativeHeight() const { return nativeHeight; }

    // A side of 0 (a settings text such as "1280x0") stands for the desktop; so does, with a
    // log line, a window size out of bounds: a side below 1 or above the device's largest
    // texture, or a ratio beyond 8:1.
    void SetResolution(int width, int height, bool fullScreen, bool vsync, bool hardwareModeSwitch,
                       bool changeSettings);
    void SetResolutionFromSettings() override;
    void SetNativeResolution(bool vsync);
    // Alt+Enter: full screen at the desktop size when windowed, else the best windowed size.
    void ToggleFullScreen() override;

    // Forces the pixel resolution the window size (w, h) would give; sizes that give none are
    // ignored.
    void SetFixedAspectRatio(int width, int height);
    // The pixel resolution follows the window again from its next size change.
    void SetUnfixedAspectRatio() { isFixedAspectRatio = false; }
    bool IsFixedAspectRatio() const { return isFixedAspectRatio; }

    // Window events.
    void ClientSizeChanged() override;
    void OnActivated() override;
    void OnDeactivated() override;
    bool WasFullscreenWhenActive() const { return wasFullscreenWhenActive; }

    int PixelWidth() const override { return pixelWidth; }
    int PixelHeight() const override { return pixelHeight; }
    Framework::RenderTarget2D* LightMap() const { return lightMap.get(); }
    Framework::RenderTarget2D* FullScreenFogBuffer() const { return fullScreenFogBuffer.get(); }

    // After the pixel resolution changed and the two targets were made anew: the screen-freeze
    // and colour-lookup effects, the console display and the game system follow it.
    Framework::Event<int, int> PixelResolutionChanged;

private:
    bool IsSaneWindowSize(int width, int height);
    void OnPixelResolutionChange(DisplayResolution resolution);
    // The screen takes the fixed resolution; the rest follows it.
    void ApplyFixedAspectRatio();

    IDisplayOutput& output;
    IDisplaySettings& settings;
    IPixelScreen& screen;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int nativeWidth = 0;
    int nativeHeight = 0;
    bool isFixedAspectRatio = false;
    DisplayResolution fixedAspectRatio;
    bool wasFullscreenWhenActive = false;
    std::unique_ptr<Framework::RenderTarget2D> lightMap;
    std::unique_ptr<Framework::RenderTarget2D> fullScreenFogBuffer;
};

} // namespace Zividuz::Engine
