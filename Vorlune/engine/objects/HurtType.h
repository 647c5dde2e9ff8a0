/*
 * Names the kinds of harm passed to GameObject's hurt, damage-absorbing and fall-down members, so
 * an override can treat each kind differently.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Engine {

enum class HurtType : int32_t {
    DEFAULT = 0,
    MACHINE_GUN = 1,
    MELEE = 2,
    MELEE_FORCED = 3,
    SAW_BLADES = 4,
    SHIELD = 5,
    GRAB = 6,
    GRAB_HURT = 7,
    FLAME = 8,
    EXPLOSION = 9,
    COLLISION = 10,
    SPIKE_ARMOR = 11,
    IMPERSONATION = 12,
    TRANSFORMATION = 13,
    IMPERSONATION_END = 14,
    DEATH_RAY = 15,
    HARPOON_PULL = 16,
    INSTAKILL_GRID = 17,
};

} // namespace Zividuz::Engine
