#pragma once
// The animation a human plays at an interaction spot.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay {

enum class InteractionAnimationType : int32_t {
    OPEN = 0,
    PICK_UP = 1,
    PLACE = 2,
    PULL = 3,
    EXAMINE = 4,
    NO_ANIMATION = 5,
};

void DescribeType(Reflection::TypeBuilder<InteractionAnimationType>& type);

} // namespace Zividuz::Gameplay
