/*
 * Gives MonsterClass its bitwise operators by way of int32_t and builds the masks on them. Each
 * mask drops the other half of the value, so a class can be switched on whatever its flavour.
 */
#pragma once
// Reading a MonsterClass: its class bits and its flavour bits.
#include "vocabulary/MonsterClass.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

constexpr int32_t ToInt(MonsterClass c) { return static_cast<int32_t>(c); }
constexpr MonsterClass operator&(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) & ToInt(b)); }
constexpr MonsterClass operator|(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) | ToInt(b)); }
constexpr MonsterClass ClassBits(MonsterClass c) { return c & MonsterClass::NO_FLAVOR; }
constexpr MonsterClass FlavorBits(MonsterClass c) { return c & MonsterClass::FLAVOR; }
// Compares the whole masked flavour, so a value with another flavour bit set beside DARK does not
// count as dark.
constexpr bool IsDark(MonsterClass c) { return FlavorBits(c) == MonsterClass::DARK; }

} // namespace Zividuz::Gameplay::Objects
