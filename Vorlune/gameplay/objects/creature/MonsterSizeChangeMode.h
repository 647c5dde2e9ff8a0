#pragma once
// Why the creature's node count changed, for the class choice.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class MonsterSizeChangeMode : int32_t {
    NO_CHANGE = 0,
    GROWTH = 1,
    DAMAGE = 2,
};

void DescribeType(Reflection::TypeBuilder<MonsterSizeChangeMode>& type);

} // namespace Zividuz::Gameplay::Objects
