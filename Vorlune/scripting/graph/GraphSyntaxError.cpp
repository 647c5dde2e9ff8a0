/*
 * Builds the errors for script text that can't be read, returning them for the caller to throw.
 * The variant that takes the instruction text chooses between the other two by whether the read
 * position is still inside it.
 */
#include "scripting/graph/GraphSyntaxError.h"

namespace Zividuz::Scripting {

GraphSyntaxError GraphSyntaxError::CreateUnexpectedEndOfInstruction(ScriptPosition position)
{
    return GraphSyntaxError(position, "Unexpected end of instruction.");
}

GraphSyntaxError GraphSyntaxError::CreateUnexpectedCharacter(ScriptPosition position, char c, char expected)
{
    // 0 means no particular character was awaited, so the message names only the one found.
    if (expected == 0)
        return GraphSyntaxError(position, "Unexpected character: '" + std::string(1, c) + "'.");
    return GraphSyntaxError(position,
                            "Invalid character: '" + std::string(1, c) + "' (expected: '" + std::string(1, expected) + "').");
}

GraphSyntaxError GraphSyntaxError::CreateUnexpectedCharacterOrEndOfInstruction(ScriptPosition position,
                                                                               std::string_view instruction,
                                                                               size_t readPosition, char expected)
{
    // This test must come before the indexing below: with the 3-character text "a->", position 3
    // is the end and has no character to show.
    if (readPosition >= instruction.size())
        return CreateUnexpectedEndOfInstruction(position);
    return CreateUnexpectedCharacter(position, instruction[readPosition], expected);
}

GraphSyntaxError GraphSyntaxError::CreateUnexpectedExpressionType(ScriptPosition position, std::string_view kind)
{
    return GraphSyntaxError(position, "Unexpected expression type: '" + std::string(kind) + "'");
}

} // namespace Zividuz::Scripting
