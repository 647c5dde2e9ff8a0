#pragma once
// What the input reader needs of the engine host, the window and the platform.
#include "Rectangle.h"

namespace Zividuz::Engine {

class IGameInputHost {
public:
    virtual ~IGameInputHost() = default;
    // While the developer console is shown, game input reads released.
    virtual bool IsConsoleDisplayed() const = 0;
    virtual bool IsWindowActive() const = 0;
    // The window's client area.
    virtual Framework::Rectangle WindowClientBounds() const = 0;
    // Size of the internal low-resolution picture.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // Whether the pad in a slot may be used by the current platform user.
    virtual bool IsGamepadPaired(int slot) = 0;
};

} // namespace Zividuz::Engine
