#pragma once
#include "GraphicsDevice.h"
#include "Point.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace Framework {

class Game;

enum class GraphicsProfile { Reach, HiDef };

// Owns the window's OpenGL device and applies the wanted back-buffer size, full-screen mode
// and v-sync. Nothing changes until ApplyChanges; the first ApplyChanges creates the window
// and the device.
class GraphicsDeviceManager {
public:
    static constexpr int DefaultBackBufferWidth = 800;
    static constexpr int DefaultBackBufferHeight = 480;

    explicit GraphicsDeviceManager(Game& game);
    ~GraphicsDeviceManager();
    GraphicsDeviceManager(const GraphicsDeviceManager&) = delete;
    GraphicsDeviceManager& operator=(const GraphicsDeviceManager&) = delete;

    int PreferredBackBufferWidth() const { return preferredWidth; }
    void SetPreferredBackBufferWidth(int value) { preferredWidth = value; }
    int PreferredBackBufferHeight() const { return preferredHeight; }
    void SetPreferredBackBufferHeight(int value) { preferredHeight = value; }
    bool IsFullScreen() const { return fullScreen; }
    void SetIsFullScreen(bool value) { fullScreen = value; }
    // Full screen by switching the display's mode (true) or by covering the desktop (false).
    bool HardwareModeSwitch() const { return hardwareModeSwitch; }
    void SetHardwareModeSwitch(bool value) { hardwareModeSwitch = value; }
    bool SynchronizeWithVerticalRetrace() const { return vsync; }
    void SetSynchronizeWithVerticalRetrace(bool value) { vsync = value; }
    // The back buffer's depth and stencil; fixed when the window is made (the first
    // ApplyChanges), so a later change is refused there.
    DepthFormat PreferredDepthStencilFormat() const { return depthFormat; }
    void SetPreferredDepthStencilFormat(DepthFormat value) { depthFormat = value; }
    Framework::GraphicsProfile GraphicsProfile() const { return profile; }
    void SetGraphicsProfile(Framework::GraphicsProfile value) { profile = value; }

    void ApplyChanges();
    void ToggleFullScreen();

    // Present after the first ApplyChanges.
    Framework::GraphicsDevice* GraphicsDevice() const { return device.get(); }

    // From the game loop: the window's client area changed size.
    void HandleClientSizeChanged();

private:
    void CreateDevice();
    SDL_Window* MakeWindow(int width, int height, uint32_t fullScreenFlags);
    static bool SurfaceKeepsFirstSize();
    // Where the driver cannot resize the window's drawing surface, a window of the new size
    // takes the old one's place and the device moves to it.
    void FitSurfaceToWindow();
    Framework::PresentationParameters CurrentParameters() const;

    Game& game;
    int preferredWidth = DefaultBackBufferWidth;
    int preferredHeight = DefaultBackBufferHeight;
    bool fullScreen = false;
    bool hardwareModeSwitch = true;
    bool vsync = true;
    Framework::GraphicsProfile profile = Framework::GraphicsProfile::HiDef;
    DepthFormat depthFormat = DepthFormat::Depth24Stencil8;
    DepthFormat createdDepthFormat = DepthFormat::Depth24Stencil8;
    SDL_Window* window = nullptr;
    std::unique_ptr<Framework::GraphicsDevice> device;
    Point lastClientSize;
    Point surfaceSize;
};

} // namespace Framework
