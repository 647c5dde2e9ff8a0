#include "GraphicsDeviceManager.h"

#include "Game.h"
#include "GraphicsException.h"
#include "Mouse.h"

#include <SDL.h>

#include <string>
#include <string_view>

namespace Framework {

GraphicsDeviceManager::GraphicsDeviceManager(Game& owner) : game(owner)
{
    game.manager = this;
}

GraphicsDeviceManager::~GraphicsDeviceManager()
{
    device.reset();
    game.window.Attach(nullptr);
    if (window)
        SDL_DestroyWindow(window);
    // The video system stays up for the rest of the process: shutting it down unloads the
    // OpenGL driver, and games and tests may create another window later.
    if (game.manager == this)
        game.manager = nullptr;
}

PresentationParameters GraphicsDeviceManager::CurrentParameters() const
{
    PresentationParameters p;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    p.BackBufferWidth = w;
    p.BackBufferHeight = h;
    p.IsFullScreen = fullScreen;
    p.HardwareModeSwitch = hardwareModeSwitch;
    p.SynchronizeWithVerticalRetrace = vsync;
    p.DepthStencilFormat = createdDepthFormat;
    return p;
}

void GraphicsDeviceManager::CreateDevice()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw GraphicsException(std::string("The video system does not start: ") + SDL_GetError());
    // Hold the OpenGL library for the whole process, so closing the last window does not
    // unload the driver (a later window would load it again, and leak checks could not name
    // the driver's own allocations).
    static const bool libraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)libraryHeld;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    const int depthBits = depthFormat == DepthFormat::None      ? 0
                          : depthFormat == DepthFormat::Depth16 ? 16
                                                                : 24;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthFormat == DepthFormat::Depth24Stencil8 ? 8 : 0);
    createdDepthFormat = depthFormat;
    window = MakeWindow(preferredWidth, preferredHeight,
                        !fullScreen ? 0 : hardwareModeSwitch ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    game.window.Attach(window);
    device = std::make_unique<Framework::GraphicsDevice>(window, CurrentParameters());
    SDL_ShowCursor(game.IsMouseVisible() ? SDL_ENABLE : SDL_DISABLE);
}

SDL_Window* GraphicsDeviceManager::MakeWindow(int width, int height, uint32_t fullScreenFlags)
{
    // Made full screen from the start rather than switched later: a driver whose surface
    // keeps its first size would show only the corner of the old size.
    Uint32 flags = SDL_WINDOW_OPENGL | fullScreenFlags;
    if (game.window.AllowUserResizing())
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* made = SDL_CreateWindow(game.window.Title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, flags);
    if (!made)
        throw GraphicsException("The window of " + std::to_string(width) + "x" + std::to_string(height) +
                                " cannot be created: " + SDL_GetError());
    SDL_GetWindowSize(made, &surfaceSize.X, &surfaceSize.Y);
    return made;
}

bool GraphicsDeviceManager::SurfaceKeepsFirstSize()
{
    // SDL's offscreen driver draws into a buffer made with the window and never resized.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "offscreen";
}

void GraphicsDeviceManager::FitSurfaceToWindow()
{
    Point size;
    SDL_GetWindowSize(window, &size.X, &size.Y);
    if (size == surfaceSize || !SurfaceKeepsFirstSize())
        return;
    const Uint32 fullScreenFlags = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* old = window;
    const bool mouseHere = Mouse::Window() == old;
    window = MakeWindow(size.X, size.Y, fullScreenFlags);
    device->MoveToWindow(window);
    game.window.Attach(window);
    if (mouseHere)
        Mouse::SetWindow(window);
    SDL_DestroyWindow(old);
}

void GraphicsDeviceManager::ApplyChanges()
{
    if (preferredWidth < 1 || preferredHeight < 1)
        throw GraphicsException("The back buffer needs a size of at least 1x1.");
    if (!device)
        CreateDevice();
    else if (depthFormat != createdDepthFormat)
        throw GraphicsException("The back buffer's depth format is fixed once the window is made.");
    if (fullScreen && hardwareModeSwitch) {
        // Switch the display to the mode closest to the wanted size.
        SDL_DisplayMode wanted{};
        wanted.w = preferredWidth;
        wanted.h = preferredHeight;
        SDL_DisplayMode closest{};
        const int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest))
            SDL_SetWindowDisplayMode(window, &closest);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    } else if (fullScreen) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, preferredWidth, preferredHeight);
    }
    device->Reset(CurrentParameters());
    HandleClientSizeChanged();
}

void GraphicsDeviceManager::ToggleFullScreen()
{
    fullScreen = !fullScreen;
    ApplyChanges();
}

void GraphicsDeviceManager::HandleClientSizeChanged()
{
    if (!device)
        return;
    FitSurfaceToWindow();
    const Rectangle bounds = game.window.ClientBounds();
    const Point size{bounds.Width, bounds.Height};
    if (size == lastClientSize)
        return;
    const bool first = lastClientSize == Point();
    lastClientSize = size;
    device->Reset(CurrentParameters());
    if (!first)
        game.window.ClientSizeChanged.Raise();
}

} // namespace Framework
