#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// Which player layout is active: the creature's or a possessed human's.
enum class ControlsVariant : int32_t {
    NONE = -1,
    MONSTER = 0,
    IMPERSONATION = 1,
};

} // namespace Zividuz::Engine
