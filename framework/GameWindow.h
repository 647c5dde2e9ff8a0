#pragma once
#include "FrameworkEvent.h"
#include "Point.h"
#include "Rectangle.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;

namespace Framework {

// The game's window. Settings made before the window exists are applied when it is created.
class GameWindow {
public:
    GameWindow() = default;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The client area: its top-left on the desktop and its size.
    Rectangle ClientBounds() const;
    Point Position() const;
    void SetPosition(Point position);
    const std::string& Title() const { return title; }
    void SetTitle(std::string value);
    bool AllowUserResizing() const { return allowUserResizing; }
    void SetAllowUserResizing(bool value);
    bool IsBorderless() const { return borderless; }
    void SetIsBorderless(bool value);
    // The window's icon from the bytes of a BMP file; kept until the window exists. Throws
    // std::invalid_argument when the bytes are not a BMP picture.
    void SetIcon(std::span<const std::uint8_t> bmp);
    bool HasIcon() const { return !icon.empty(); }

    SDL_Window* Handle() const { return window; }

    // The client area changed size (by the user or by the program).
    Event<> ClientSizeChanged;

private:
    friend class GraphicsDeviceManager;
    void Attach(SDL_Window* sdlWindow);

    SDL_Window* window = nullptr;
    void ApplyIcon() const;

    std::string title;
    std::vector<std::uint8_t> icon;
    bool allowUserResizing = false;
    bool borderless = false;
};

} // namespace Framework
