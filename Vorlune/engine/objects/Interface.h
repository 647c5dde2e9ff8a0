#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// The capability flags of a GameObject: a plain set of 32-bit constants. An object qualifies
// for a set when it has every bit of it.
struct Interface {
    static constexpr uint32_t HOLDABLE = 0x1;
    static constexpr uint32_t HURTABLE = 0x2;
    static constexpr uint32_t IMPALEABLE = 0x4;
    static constexpr uint32_t CAN_HEAR_SOUNDS = 0x8;
    static constexpr uint32_t CHARACTER = 0x10;
    static constexpr uint32_t FOLLOWABLE = 0x20;
    static constexpr uint32_t HAS_BODY = 0x40;
    static constexpr uint32_t HAS_BRAIN = 0x80;
    static constexpr uint32_t INTERACTIVE = 0x100;
    static constexpr uint32_t IMPERSONATION_INTERACTIVE = 0x200;
    static constexpr uint32_t CIRCUIT_OBJECT = 0x400;
    static constexpr uint32_t DROPPABLE = 0x800;
    static constexpr uint32_t MATERIAL = 0x1000;
    static constexpr uint32_t CAMOUFLAGE = 0x2000;
    static constexpr uint32_t BOMB_TARGET = 0x4000;
    static constexpr uint32_t CORPSE_PART = 0x8000;
    static constexpr uint32_t HAS_PASSENGERS = 0x10000;
    static constexpr uint32_t UNGRABBABLE_THROUGH_WALL = 0x20000;
    static constexpr uint32_t DONT_TRIGGER_DRONES = 0x40000;
    static constexpr uint32_t CUSTOM_INTERACTION_UI = 0x80000;

    static constexpr bool Has(uint32_t interfaces, uint32_t required) { return (interfaces & required) == required; }
};

} // namespace Zividuz::Engine
