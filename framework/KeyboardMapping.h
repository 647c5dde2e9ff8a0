#pragma once
#include "Keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace Framework {

// The key an SDL key event means: by its layout key code where that names one of our keys,
// else by the physical key (letters of non-Latin layouts, the key beside left shift ...).
Keys KeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode);

} // namespace Framework
