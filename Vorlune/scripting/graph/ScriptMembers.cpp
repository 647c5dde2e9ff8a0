/*
 * Filters reflected members down to those a script may use. Both lookups go through IsVisible, so
 * a hidden member gives the same result as a missing one.
 */
#include "scripting/graph/ScriptMembers.h"

namespace Zividuz::Scripting {

namespace {

template <class M>
bool Marked(const M& member)
{
    // The declaring type counts, not the type being searched: marking a derived type does not open
    // what it inherits from an unmarked base.
    return member.Markers().template Has<Reflection::ScriptCallable>() ||
           (member.DeclaringType() != nullptr && member.DeclaringType()->Markers().template Has<Reflection::ScriptCallable>());
}

} // namespace

bool ScriptMembers::IsVisible(const Reflection::Member& member)
{
    return member.GetAccess() == Reflection::Access::Public && Marked(member);
}

bool ScriptMembers::IsVisible(const Reflection::Method& method)
{
    return method.GetAccess() == Reflection::Access::Public && Marked(method);
}

const Reflection::Member* ScriptMembers::FindMember(const Reflection::Type* type, std::string_view name)
{
    if (type == nullptr)
        return nullptr;
    // Properties come first, so a visible property wins over a field of the same name. A hidden
    // property does not end the search, and the field can still be found.
    for (const auto* list : {&type->Properties(), &type->Fields()})
        for (const Reflection::Member* member : *list)
            if (member->Name() == name && IsVisible(*member))
                return member;
    return nullptr;
}

std::vector<const Reflection::Method*> ScriptMembers::FindMethods(const Reflection::Type* type, std::string_view name)
{
    std::vector<const Reflection::Method*> visible;
    if (type == nullptr || type->MethodCount(name) == 0)
        return visible;
    for (const Reflection::Method* method : type->FindMethods(name))
        if (IsVisible(*method))
            visible.push_back(method);
    return visible;
}

} // namespace Zividuz::Scripting
