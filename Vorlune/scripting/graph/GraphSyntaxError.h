/*
 * Declares the exception for malformed script text, with named constructors that fix the wording
 * of each case. They return the error by value, and the inherited constructors still allow a free
 * message.
 */
#pragma once
#include "scripting/graph/GraphException.h"

#include <string_view>

namespace Zividuz::Scripting {

class GraphSyntaxError : public GraphException {
public:
    using GraphException::GraphException;

    static GraphSyntaxError CreateUnexpectedEndOfInstruction(ScriptPosition position);
    // expected 0: none.
    static GraphSyntaxError CreateUnexpectedCharacter(ScriptPosition position, char c, char expected = 0);
    // position is only what the error reports; readPosition is the index into instruction that
    // selects the case.
    static GraphSyntaxError CreateUnexpectedCharacterOrEndOfInstruction(ScriptPosition position, std::string_view instruction,
                                                                        size_t readPosition, char expected = 0);
    // kind: the node kind's short name ("StringNode").
    static GraphSyntaxError CreateUnexpectedExpressionType(ScriptPosition position, std::string_view kind);
};

} // namespace Zividuz::Scripting
