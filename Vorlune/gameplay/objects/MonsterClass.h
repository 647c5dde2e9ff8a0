#pragma once
// The creature's size class: the class proper in the low four bits, the flavour in the high ones.
#include "Reflection.h"

#include <cstdint>
#include <string_view>

namespace Zividuz::Gameplay::Objects {

enum class MonsterClass : int32_t {
    NONE = 0,
    DEAD = 1,
    INFILTRATOR = 2,
    ENFORCER = 3,
    EXTERMINATOR = 4,
    BEHEMOTH = 5,
    NO_FLAVOR = 15,
    DARK = 16,
    DARK_DEAD = 17,
    DARK_INFILTRATOR = 18,
    DARK_ENFORCER = 19,
    DARK_EXTERMINATOR = 20,
    DARK_BEHEMOTH = 21,
    FLAVOR = 240,
    ANY = 255,
};

// Why the node count changed, for the class choice.
enum class MonsterSizeChangeMode : int32_t {
    NO_CHANGE = 0,
    GROWTH = 1,
    DAMAGE = 2,
};

constexpr int32_t ToInt(MonsterClass c) { return static_cast<int32_t>(c); }
constexpr MonsterClass operator&(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) & ToInt(b)); }
constexpr MonsterClass operator|(MonsterClass a, MonsterClass b) { return MonsterClass(ToInt(a) | ToInt(b)); }
constexpr MonsterClass ClassBits(MonsterClass c) { return c & MonsterClass::NO_FLAVOR; }
constexpr MonsterClass FlavorBits(MonsterClass c) { return c & MonsterClass::FLAVOR; }
constexpr bool IsDark(MonsterClass c) { return FlavorBits(c) == MonsterClass::DARK; }

// A value by its exact name ("ENFORCER"); false for any other text.
bool TryParseMonsterClass(std::string_view name, MonsterClass& value);

void DescribeType(Reflection::TypeBuilder<MonsterClass>& type);
void DescribeType(Reflection::TypeBuilder<MonsterSizeChangeMode>& type);

} // namespace Zividuz::Gameplay::Objects
