/*
 * Builds the errors a running tree reports, each from a script position and a fixed English
 * sentence. The functions return the exception and leave the throw to the caller, so a call
 * without throw in front has no effect on the run. Type and member names pass through one quoting
 * helper, so they look alike in every message that carries them.
 */
#include "scripting/graph/GraphRuntimeError.h"

namespace Zividuz::Scripting {

namespace {

// Appended piece by piece: g++ 12 at -O3 sees a false overlap in "'" + std::string(text).
std::string Quoted(std::string_view text)
{
    // The reserve covers the text and its two quotes, so the appends need no second allocation:
    // Int32 is 5 characters and comes out as 7.
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out.append(text);
    out += '\'';
    return out;
}

} // namespace

GraphRuntimeError GraphRuntimeError::CreateUnresolvableToValue(ScriptPosition position)
{
    return GraphRuntimeError(position, "Unresolvable to value node.");
}

GraphRuntimeError GraphRuntimeError::CreateExpectedType(ScriptPosition position, std::string_view expected,
                                                        std::string_view got)
{
    // The expected type comes first and the held one second; both are string views, so swapped
    // arguments would compile and just read backwards.
    return GraphRuntimeError(position, "Expected type " + Quoted(expected) + ", got " + Quoted(got) + ".");
}

GraphRuntimeError GraphRuntimeError::CreateMethodNotFound(ScriptPosition position, std::string_view typeName,
                                                          std::string_view name)
{
    // The sentence names the member before the type, the reverse of the parameter order; the
    // property errors below do the same.
    return GraphRuntimeError(position,
                             "Method " + Quoted(name) + " doesn't exist in an object of type " + Quoted(typeName) + ".");
}

GraphRuntimeError GraphRuntimeError::CreatePropertyNotFound(ScriptPosition position, std::string_view typeName,
                                                            std::string_view name)
{
    return GraphRuntimeError(position, "Property or field " + Quoted(name) + " doesn't exist in an object of type " +
                                           Quoted(typeName) + ".");
}

GraphRuntimeError GraphRuntimeError::CreatePropertyIsNotSettable(ScriptPosition position, std::string_view typeName,
                                                                 std::string_view name)
{
    return GraphRuntimeError(position, "Property or field " + Quoted(name) + " in type " + Quoted(typeName) +
                                           " is not settable/writable.");
}

GraphRuntimeError GraphRuntimeError::CreatePropertyIsNotGettable(ScriptPosition position, std::string_view typeName,
                                                                 std::string_view name)
{
    return GraphRuntimeError(position, "Property or field " + Quoted(name) + " in type " + Quoted(typeName) +
                                           " is not gettable/readable.");
}

} // namespace Zividuz::Scripting
