#pragma once
#include "FrameworkEvent.h"

union SDL_Event;

namespace Framework {

// Every event the game loop takes from SDL, passed on before the loop handles it itself;
// input readers subscribe here (text input, wheel, controllers being added).
struct SystemEvents {
    static Event<const SDL_Event&>& Received();
};

} // namespace Framework
