#include "GettableSettable.h"

namespace VorluneJson {

GettableSettable::GettableSettable(const Reflection::Member& member, const CachedType* memberType)
    : name(member.Name()), memberType(memberType), directStorage(member.GetDirectStorage()), member(member)
{
}

} // namespace VorluneJson
