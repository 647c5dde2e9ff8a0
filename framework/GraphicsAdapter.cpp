#include "GraphicsAdapter.h"

#include "GraphicsDevice.h"

#include <SDL.h>

namespace Framework {

GraphicsAdapter::GraphicsAdapter(int index, std::string text) : displayIndex(index), description(std::move(text)) {}

std::vector<GraphicsAdapter> GraphicsAdapter::Adapters()
{
    std::vector<GraphicsAdapter> list;
    const int count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < count; ++i) {
        std::string text = GraphicsDevice::RendererDescription();
        if (text.empty())
            if (const char* name = SDL_GetDisplayName(i))
                text = name;
        list.push_back(GraphicsAdapter(i, std::move(text)));
    }
    return list;
}

GraphicsAdapter GraphicsAdapter::DefaultAdapter()
{
    auto list = Adapters();
    return list.empty() ? GraphicsAdapter(0, std::string()) : list.front();
}

DisplayMode GraphicsAdapter::CurrentDisplayMode() const
{
    SDL_DisplayMode mode{};
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(displayIndex, &mode) != 0)
        return {};
    return {mode.w, mode.h, SurfaceFormat::Color, mode.refresh_rate};
}

} // namespace Framework
