#pragma once
// Reading a MonsterClass: its class bits, its flavour bits, and a value by its name.
#include "gameplay/objects/MonsterClass.h"

#include <cstdint>
#include <string_view>

namespace Zividuz::Gameplay::Objects {

constexpr int32_t ToInt(MonsterClass c) { return static_cast<int32_t>(c); }
constexpr MonsterClass operator&(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) & ToInt(b)); }
constexpr MonsterClass operator|(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) | ToInt(b)); }
constexpr MonsterClass ClassBits(MonsterClass c) { return c & MonsterClass::NO_FLAVOR; }
constexpr MonsterClass FlavorBits(MonsterClass c) { return c & MonsterClass::FLAVOR; }
constexpr bool IsDark(MonsterClass c) { return FlavorBits(c) == MonsterClass::DARK; }

// A value by its exact registered name ("ENFORCER"); false for any other text.
bool TryParseMonsterClass(std::string_view name, MonsterClass& value);

} // namespace Zividuz::Gameplay::Objects
