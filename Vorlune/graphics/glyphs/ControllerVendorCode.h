#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// Pad families, for glyphs and prompts.
enum class ControllerVendorCode : int32_t {
    AUTO = -1,
    XBOX = 0,
    PLAYSTATION = 1,
    NINTENDO = 2,
    NINTENDO_SWITCH = 3,
    NINTENDO_SWITCH_PRO = 4,
    COUNT = 5,
};

} // namespace Zividuz::Engine
