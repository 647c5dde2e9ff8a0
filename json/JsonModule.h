#pragma once
#include "Module.h"

namespace VorluneJson {

// The library's own module: a type name in data without a module part resolves against it.
inline constexpr Reflection::Module jsonModule{"VorluneJson", "1.0.0.0"};

} // namespace VorluneJson
