#pragma once
// The sprites a simple plant grows.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class SimplePlantSpriteClass : int32_t {
    GRASS = 0,
    ROOTS = 1,
    DRY_PLANTS = 2,
    DRY_GRASS = 3,
    SPRUCE = 4,
    SPRUCE_SNOW = 5,
};

void DescribeType(Reflection::TypeBuilder<SimplePlantSpriteClass>& type);

} // namespace Zividuz::Gameplay::Objects
