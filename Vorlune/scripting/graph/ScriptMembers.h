#pragma once
// The members a script may reach: public ones that their type marked callable from scripts
// (Reflection::ScriptCallable on the member, or on the type that declares it). Everything
// else of a type, public or not, does not exist for a script.
#include "Reflection.h"

#include <string_view>
#include <vector>

namespace Zividuz::Scripting {

class ScriptMembers {
public:
    static bool IsVisible(const Reflection::Member& member);
    static bool IsVisible(const Reflection::Method& method);
    // The property of that name, else the field; nullptr when neither is visible.
    static const Reflection::Member* FindMember(const Reflection::Type* type, std::string_view name);
    // Every visible method of that name (more than one is ambiguous).
    static std::vector<const Reflection::Method*> FindMethods(const Reflection::Type* type, std::string_view name);
};

} // namespace Zividuz::Scripting
