#pragma once
// The look and sound of a power switch.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class PowerSwitchVariant : int32_t {
    SLIDE = 0,
    LEVER = 1,
    DETONATOR = 2,
    DERELICT = 3,
};

void DescribeType(Reflection::TypeBuilder<PowerSwitchVariant>& type);

} // namespace Zividuz::Gameplay::Objects
