#pragma once
// Which sides of an elevator cabin are closed.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class ElevatorConfig : int32_t {
    LEFT_CLOSED = 0,
    RIGHT_CLOSED = 1,
    FULLY_OPEN = 2,
};

void DescribeType(Reflection::TypeBuilder<ElevatorConfig>& type);

} // namespace Zividuz::Gameplay::Objects
