/*
 * Turns a class name into its value by asking the reflected enum for a member, leaving the output
 * untouched when none matches.
 */
#include "gameplay/objects/MonsterClassFlags.h"

#include "Reflection.h"

namespace Zividuz::Gameplay::Objects {

bool TryParseMonsterClass(std::string_view name, MonsterClass& value)
{
    const Reflection::EnumMember* member = Reflection::TypeOf<MonsterClass>()->Enum()->FindName(name);
    if (!member)
        return false;
    value = static_cast<MonsterClass>(static_cast<int32_t>(member->bits));
    return true;
}

} // namespace Zividuz::Gameplay::Objects
