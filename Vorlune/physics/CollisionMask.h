/*
 * Defines 64-bit category sets and the operators that combine them. A scoped enum has no bitwise
 * operators of its own, so the ones here go through the underlying integer and back. Meets builds
 * on the and-operator and is false whenever either set is NONE.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// What a body or a level wall is, and what it collides with: one bit per category.
enum class CollisionMask : std::uint64_t {
    NONE = 0x0,
    LEVEL_BLOCK = 0x1,
    LIGHT_BIOMASS = 0x2,
    CHARACTER = 0x4,
    RAGDOLL = 0x8,
    LEVEL_PLATFORM = 0x10,
    DESTRUCTIBLE = 0x20,
    STATIC_OBSTACLE = 0x40,
    DYNAMIC_OBSTACLE = 0x80,
    INTERACTIVE = 0x100,
    TRANSPARENT_IF_SLOW = 0x200,
    AI_INTERACTIVE = 0x400,
    WATER = 0x800,
    WATER_BLOCK = 0x1000,
    DESTRUCTIBLE_BG = 0x2000,
    PUZZLE_ITEMS = 0x4000,
    DARK_BIOMASS = 0x8000,
    VERLET_OPAQUE = 0x10000,
    LIGHT_OPAQUE = 0x20000,
    VEHICLE = 0x40000,
    PIPE_BLOCK = 0x80000,
    COCOON = 0x100000,
    SIMPLE_PLANT = 0x200000,
    HUMAN_CRIMINAL = 0x400000,
    AI_OBSCURER = 0x800000,
    MELEE_RECEIVER = 0x1000000,
    SHIELD = 0x2000000,
    DAMAGING_BLADE = 0x4000000,

    // LIGHT_BIOMASS, DARK_BIOMASS and COCOON: 0x2 + 0x8000 + 0x100000.
    BIOMASS = 0x108002,
    // LEVEL_BLOCK, WATER_BLOCK and PIPE_BLOCK; platforms are left out.
    LEVEL_SOLID = 0x81001,
    // LEVEL_SOLID without PIPE_BLOCK.
    LEVEL_SHADOW = 0x1001,
    // LEVEL_SOLID plus LEVEL_PLATFORM (0x10).
    LEVEL_ALL = 0x81011,
    // Sets all 64 bits, including those no category names yet.
    ALL = 0xFFFFFFFFFFFFFFFF,
};

constexpr CollisionMask operator|(CollisionMask a, CollisionMask b)
{
    return static_cast<CollisionMask>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}
constexpr CollisionMask operator&(CollisionMask a, CollisionMask b)
{
    return static_cast<CollisionMask>(static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(b));
}
// Flips the unnamed bits too, so ~NONE equals ALL.
constexpr CollisionMask operator~(CollisionMask a)
{
    return static_cast<CollisionMask>(~static_cast<std::uint64_t>(a));
}
constexpr CollisionMask& operator|=(CollisionMask& a, CollisionMask b) { return a = a | b; }
constexpr CollisionMask& operator&=(CollisionMask& a, CollisionMask b) { return a = a & b; }

// True when the two sets share a category.
constexpr bool Meets(CollisionMask a, CollisionMask b) { return (a & b) != CollisionMask::NONE; }

} // namespace Zividuz::Physics
