/*
 * Binds to the given member by reference, so that member must outlive it; plainName is computed
 * from name, which must therefore stay declared before it.
 */
#include "GettableSettable.h"

namespace VorluneJson {

GettableSettable::GettableSettable(const Reflection::Member& member, const CachedType* memberType)
    : name(member.Name()), memberType(memberType), directStorage(member.GetDirectStorage()),
      plainName(!name.empty() && name.find_first_of("\"\\\r\n") == std::string::npos), member(member)
{
}

} // namespace VorluneJson
