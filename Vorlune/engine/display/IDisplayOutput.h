#pragma once
#include "Point.h"

namespace Framework {
class GraphicsDevice;
}

namespace Zividuz::Engine {

// The graphics device manager and the window as the display modes drive them. Nothing of the
// back buffer changes until ApplyChanges.
class IDisplayOutput {
public:
    virtual ~IDisplayOutput() = default;
    // The first display's desktop mode.
    virtual Framework::Point DesktopSize() const = 0;
    virtual void SetPreferredBackBufferSize(int width, int height) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetIsFullScreen(bool value) = 0;
    virtual void SetSynchronizeWithVerticalRetrace(bool value) = 0;
    virtual bool HardwareModeSwitch() const = 0;
    virtual void SetHardwareModeSwitch(bool value) = 0;
    virtual void ApplyChanges() = 0;
    virtual Framework::Point ClientSize() const = 0;
    virtual void SetWindowPosition(Framework::Point position) = 0;
    virtual void SetMouseVisible(bool visible) = 0;
    // Where the pixel-sized render targets are made.
    virtual Framework::GraphicsDevice& Device() = 0;
};

} // namespace Zividuz::Engine
