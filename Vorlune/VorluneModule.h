#pragma once
#include "Module.h"

namespace Zividuz {

// The game's main module: part of the qualified name of every type the game describes.
inline constexpr Reflection::Module vorluneModule{"Vorlune", "1.0.5.0"};

} // namespace Zividuz
