#pragma once

namespace Zividuz::Engine {

// The window's display mode and the game's pixel resolution.
class IDisplayModes {
public:
    virtual ~IDisplayModes() = default;
    virtual void SetResolutionFromSettings() = 0;
    // Full screen at the native size when windowed, else the best windowed size; stored in the
    // settings.
    virtual void ToggleFullScreen() = 0;
    virtual void ClientSizeChanged() = 0;
    // The window gained or lost the focus.
    virtual void OnActivated() = 0;
    virtual void OnDeactivated() = 0;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
};

} // namespace Zividuz::Engine
