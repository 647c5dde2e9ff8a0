#pragma once

namespace Zividuz::Engine {

// What the display modes ask of the low-resolution screen: its pixel resolution and its
// scaling to the window.
class IPixelScreen {
public:
    virtual ~IPixelScreen() = default;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // Picks the pixel resolution for a window; true (with the new size) when it changed.
    virtual bool MatchPixelResolution(int windowWidth, int windowHeight, int& newWidth, int& newHeight) = 0;
    virtual void UpdatePixelResolution(int width, int height) = 0;
    // Fits the picture to the window's back buffer again.
    virtual void UpdateScale() = 0;
};

} // namespace Zividuz::Engine
