#pragma once
// How a flood gate lies.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class FloodGateMode : int32_t {
    HORIZONTAL = 0,
    VERTICAL = 1,
};

void DescribeType(Reflection::TypeBuilder<FloodGateMode>& type);

} // namespace Zividuz::Gameplay::Objects
