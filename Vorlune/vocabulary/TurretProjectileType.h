/*
 * Defines the projectile kinds as 32-bit numbers from 0 to 3.
 */
#pragma once
// What a turret fires.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class TurretProjectileType : int32_t {
    BULLET = 0,
    FLAME = 1,
    ROCKET = 2,
    SCOUT_PROBE = 3,
};

// Kept in the enum's namespace, where argument-dependent lookup can find it.
void DescribeType(Reflection::TypeBuilder<TurretProjectileType>& type);

} // namespace Zividuz::Gameplay::Objects
