/*
 * Defines the armour kinds as fixed 32-bit numbers, with NONE as the value of an empty
 * ArmorType{}.
 */
#pragma once
// A human's armour.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class ArmorType : int32_t {
    NONE = 0,
    HAZMAT = 1,
    FLAMETHROWER = 2,
    SWAT = 3,
    SWAT_SHOTGUN = 4,
    PARKA = 5,
};

void DescribeType(Reflection::TypeBuilder<ArmorType>& type);

} // namespace Zividuz::Gameplay::Objects
