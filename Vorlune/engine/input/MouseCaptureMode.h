#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// CAPTURED keeps the system cursor in the window centre and moves a virtual cursor by the
// motion; REAL_POSITION follows the system cursor.
enum class MouseCaptureMode : int32_t {
    REAL_POSITION = 0,
    CAPTURED = 1,
};

} // namespace Zividuz::Engine
