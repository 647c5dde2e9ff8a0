/*
 * Ties the text names of the class values to the enum through one table, which serves both parsing
 * and the reflection description, so the two accept the same spellings. The size-change modes are
 * described by hand instead. The registration objects at the bottom exist once per enum.
 */
#include "gameplay/objects/MonsterClass.h"

#include "VorluneModule.h"
#include "engine/text/EnumPref.h"

#include <array>
#include <utility>

namespace Zividuz::Gameplay::Objects {

namespace {

using M = MonsterClass;
constexpr std::array<std::pair<std::string_view, MonsterClass>, 15> names{{
    {"NONE", M::NONE},
    {"DEAD", M::DEAD},
    {"INFILTRATOR", M::INFILTRATOR},
    {"ENFORCER", M::ENFORCER},
    {"EXTERMINATOR", M::EXTERMINATOR},
    {"BEHEMOTH", M::BEHEMOTH},
    {"NO_FLAVOR", M::NO_FLAVOR},
    {"DARK", M::DARK},
    {"DARK_DEAD", M::DARK_DEAD},
    {"DARK_INFILTRATOR", M::DARK_INFILTRATOR},
    {"DARK_ENFORCER", M::DARK_ENFORCER},
    {"DARK_EXTERMINATOR", M::DARK_EXTERMINATOR},
    {"DARK_BEHEMOTH", M::DARK_BEHEMOTH},
    {"FLAVOR", M::FLAVOR},
    {"ANY", M::ANY},
}};

} // namespace

// Scans the table for an exact, case-sensitive match, so "enforcer" fails. On failure value keeps
// what the caller had in it.
bool TryParseMonsterClass(std::string_view name, MonsterClass& value)
{
    for (const auto& [text, v] : names)
        if (text == name) {
            value = v;
            return true;
        }
    return false;
}

void DescribeType(Reflection::TypeBuilder<MonsterClass>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterClass", vorluneModule).Mark<Engine::EnumPrefEnableAttribute>();
    // Each table row becomes an enumerator, the masks NO_FLAVOR, FLAVOR and ANY included.
    for (const auto& [text, v] : names)
        type.Enumerator(text, v).Mark<Engine::EnumPrefAttribute>();
}

void DescribeType(Reflection::TypeBuilder<MonsterSizeChangeMode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterSizeChangeMode", vorluneModule);
    type.Enumerator("NO_CHANGE", MonsterSizeChangeMode::NO_CHANGE);
    type.Enumerator("GROWTH", MonsterSizeChangeMode::GROWTH);
    type.Enumerator("DAMAGE", MonsterSizeChangeMode::DAMAGE);
}

namespace {
const Reflection::Registration<MonsterClass> classRegistration;
const Reflection::Registration<MonsterSizeChangeMode> modeRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
