#include "GameWindow.h"

#include "SystemEvents.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace Framework {

Event<const SDL_Event&>& SystemEvents::Received()
{
    static Event<const SDL_Event&> event;
    return event;
}

void GameWindow::Attach(SDL_Window* sdlWindow)
{
    window = sdlWindow;
    if (!window)
        return;
    SDL_SetWindowTitle(window, title.c_str());
    SDL_SetWindowResizable(window, allowUserResizing ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowBordered(window, borderless ? SDL_FALSE : SDL_TRUE);
    ApplyIcon();
}

void GameWindow::SetIcon(std::span<const std::uint8_t> bmp)
{
    SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
    if (!surface)
        throw std::invalid_argument(std::string("The window icon is not a BMP picture: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    icon.assign(bmp.begin(), bmp.end());
    ApplyIcon();
}

void GameWindow::ApplyIcon() const
{
    if (!window || icon.empty())
        return;
    if (SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(icon.data(), static_cast<int>(icon.size())), 1)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

Rectangle GameWindow::ClientBounds() const
{
    if (!window)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return {x, y, w, h};
}

Point GameWindow::Position() const
{
    const Rectangle r = ClientBounds();
    return {r.X, r.Y};
}

void GameWindow::SetPosition(Point position)
{
    if (window)
        SDL_SetWindowPosition(window, position.X, position.Y);
}

void GameWindow::SetTitle(std::string value)
{
    title = std::move(value);
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

void GameWindow::SetAllowUserResizing(bool value)
{
    allowUserResizing = value;
    if (window)
        SDL_SetWindowResizable(window, value ? SDL_TRUE : SDL_FALSE);
}

void GameWindow::SetIsBorderless(bool value)
{
    borderless = value;
    if (window)
        SDL_SetWindowBordered(window, value ? SDL_FALSE : SDL_TRUE);
}

} // namespace Framework
