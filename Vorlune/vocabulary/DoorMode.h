#pragma once
// Where a large door closes to.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class DoorMode : int32_t {
    CLOSE_TO_CEILING = 0,
    CLOSE_TO_FLOOR = 1,
};

void DescribeType(Reflection::TypeBuilder<DoorMode>& type);

} // namespace Zividuz::Gameplay::Objects
