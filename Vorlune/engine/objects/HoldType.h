/*
 * Names the two kinds of hold that GameObject's _Holdable_Hold accepts.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Engine {

enum class HoldType : int32_t {
    GRAB = 0,
    COBWEB = 1,
};

} // namespace Zividuz::Engine
