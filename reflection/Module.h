#pragma once
#include <string_view>

namespace Reflection {

// The module (library) a type belongs to; part of the type's qualified name.
struct Module {
    std::string_view name;
    std::string_view version; // four parts: "1.0.0.0"
};

// Module of the types the registry itself describes (numbers, text, containers).
inline constexpr Module builtinModule{"Reflection", "1.0.0.0"};

} // namespace Reflection
