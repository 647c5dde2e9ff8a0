#pragma once

namespace Reflection {

// Type or member marker: scripts (graph scripts and the Lua bindings) may reach the member.
// Scripts are downloaded data, so nothing is callable from them unless its type says so
// where it registers; a marker on a type marks every member it declares.
struct ScriptCallable {};

} // namespace Reflection
