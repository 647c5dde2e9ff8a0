#pragma once
#include "scripting/graph/GraphException.h"

#include <string_view>

namespace Zividuz::Scripting {

// An error while a tree runs; the run ends and what ran before it stays.
class GraphRuntimeError : public GraphException {
public:
    using GraphException::GraphException;

    static GraphRuntimeError CreateUnresolvableToValue(ScriptPosition position);
    // Short type names; "null" for no held value.
    static GraphRuntimeError CreateExpectedType(ScriptPosition position, std::string_view expected, std::string_view got);
    // typeName: the short type name of the object searched.
    static GraphRuntimeError CreateMethodNotFound(ScriptPosition position, std::string_view typeName, std::string_view name);
    static GraphRuntimeError CreatePropertyNotFound(ScriptPosition position, std::string_view typeName, std::string_view name);
    static GraphRuntimeError CreatePropertyIsNotSettable(ScriptPosition position, std::string_view typeName,
                                                         std::string_view name);
    static GraphRuntimeError CreatePropertyIsNotGettable(ScriptPosition position, std::string_view typeName,
                                                         std::string_view name);
};

} // namespace Zividuz::Scripting
