#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// How a level runs: FREE_FLOAT is the editing mode.
enum class GameMode : int32_t { NORMAL = 0, FREE_FLOAT = 1 };

} // namespace Zividuz::Engine
