#include "GettableSettable.h"

namespace VorluneJson {

GettableSettable::GettableSettable(const Reflection::Member& member, const CachedType* memberType)
    : name(member.Name()), memberType(memberType), member(member)
{
}

} // namespace VorluneJson
