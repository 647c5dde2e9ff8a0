#pragma once
// The creature's class: the low four bits, with the DARK flavour flag above them.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class MonsterClass : int32_t {
    NONE = 0,
    DEAD = 1,
    INFILTRATOR = 2,
    ENFORCER = 3,
    EXTERMINATOR = 4,
    BEHEMOTH = 5,
    DARK = 16,
    DARK_DEAD = 17,
    DARK_INFILTRATOR = 18,
    DARK_ENFORCER = 19,
    DARK_EXTERMINATOR = 20,
    DARK_BEHEMOTH = 21,
    NO_FLAVOR = 15,
    FLAVOR = 240,
    ANY = 255,
};

void DescribeType(Reflection::TypeBuilder<MonsterClass>& type);

} // namespace Zividuz::Gameplay::Objects
