#pragma once
// The flag word of a human's animation states; the OR over the current states says what the
// human may do in a step and what its corpse and its mind read.
#include <cstdint>

namespace Zividuz::Gameplay::Objects {

struct HumanAnimationFlags {
    static constexpr uint32_t NONE = 0;
    static constexpr uint32_t WEAPON_VISIBLE = 0x1;
    static constexpr uint32_t LYING = 0x2;
    static constexpr uint32_t WALKING_NOD = 0x4;
    static constexpr uint32_t LOCK_MOVEMENT = 0x8;
    static constexpr uint32_t HAS_REVERSED_SKIN = 0x10;
    static constexpr uint32_t SPECIAL_ACTION = 0x20;
    static constexpr uint32_t INTERACTION = 0x40;
    static constexpr uint32_t USING_PROP = 0x80;
    static constexpr uint32_t RUNNING = 0x100;
    static constexpr uint32_t TURNING_BACK = 0x200;
    static constexpr uint32_t LOCK_FACING = 0x400;
    static constexpr uint32_t CLIMBING = 0x800;
    static constexpr uint32_t IMPERSONATION = 0x1000;
    static constexpr uint32_t ANTENNA_FRONT = 0x2000;
    static constexpr uint32_t BOTH_ARMS_FRONT = 0x4000;
    static constexpr uint32_t SUBSYSTEM = 0x8000;
    static constexpr uint32_t CALM = 0x10000000;
    static constexpr uint32_t PANIC = 0x20000000;
    static constexpr uint32_t ONE_SHOT = 0x40000000;
};

} // namespace Zividuz::Gameplay::Objects
