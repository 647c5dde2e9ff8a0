#pragma once
// Where a hive place is in its activation.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class HiveCheckpointActivationState : int32_t {
    OVERWORLD_COVER_DESTRUCTION = 0,
    BEFORE_ACTIVATION = 1,
    SQUEEZING_MONSTER = 2,
    BEFORE_ACTIVATION_SWEEP = 3,
    CORRUPTION = 4,
    SQUEEZING_CORRUPTED = 5,
    OVERWORLD_DESTROYED = 6,
    SQUEEZING_OVERWORLD = 7,
};

void DescribeType(Reflection::TypeBuilder<HiveCheckpointActivationState>& type);

} // namespace Zividuz::Gameplay::Objects
