#pragma once
// Which way an exit sign points.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class ExitSignType : int32_t {
    RIGHT = 0,
    RIGHT_UP = 1,
    RIGHT_DOWN = 2,
    LEFT_DOWN = 3,
    LEFT_UP = 4,
    LEFT = 5,
};

void DescribeType(Reflection::TypeBuilder<ExitSignType>& type);

} // namespace Zividuz::Gameplay::Objects
