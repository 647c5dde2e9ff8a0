#include "GraphicsAdapter.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace Framework {

std::vector<DisplayMode> GraphicsAdapter::SupportedDisplayModes() const
{
    std::vector<DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(displayIndex);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(displayIndex, i, &m) != 0 || m.w <= 0 || m.h <= 0)
            continue;
        DisplayMode mode;
        mode.Width = m.w;
        mode.Height = m.h;
        mode.RefreshRate = m.refresh_rate;
        modes.push_back(mode);
    }
    // Some video drivers list nothing; the desktop's own mode is always there.
    if (modes.empty()) {
        const DisplayMode desktop = CurrentDisplayMode();
        if (desktop.Width > 0 && desktop.Height > 0)
            modes.push_back(desktop);
    }
    // SDL lists a size once per pixel format; the game tells modes apart by size and rate.
    auto key = [](const DisplayMode& m) { return std::tuple(m.Width, m.Height, m.RefreshRate); };
    std::sort(modes.begin(), modes.end(), [&](const DisplayMode& a, const DisplayMode& b) { return key(a) < key(b); });
    modes.erase(std::unique(modes.begin(), modes.end(), [&](const DisplayMode& a, const DisplayMode& b) { return key(a) == key(b); }),
                modes.end());
    return modes;
}

} // namespace Framework
