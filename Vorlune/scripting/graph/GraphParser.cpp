/*
 * Turns script text into a GraphTree in two layers. Feed is a state machine that takes one
 * character at a time, drops comments and skipped code, and collects an instruction or directive
 * in a buffer; RunDirective or ParseInstruction then works on that buffer through
 * instructionPosition. The expression methods descend recursively and share one result slot,
 * currentResolvableToValue: each leaves its node there, and an operator takes the slot as its left
 * operand, so a caller must save a node before parsing the next. Errors are thrown and end the
 * parse.
 */
#include "scripting/graph/GraphParser.h"

#include "scripting/graph/GraphInstructionTooLong.h"
#include "scripting/graph/GraphSyntaxError.h"
#include "scripting/graph/SpeedDeprecatedWarning.h"

#include <charconv>

namespace Zividuz::Scripting {

namespace {

using Tree = GraphTree;

bool IsWhite(char c) { return GraphParser::whiteChars.find(c) != std::string_view::npos; }
// ASCII only and independent of the locale, so an accented letter can't be part of an identifier.
// The underscore counts as a letter and may come first.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// UTF-16 units a UTF-8 byte adds: a lead byte of four starts a surrogate pair, continuation
// bytes add nothing.
int32_t Utf16Units(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparison below. "é" (C3 A9) counts 1 + 0 = 1, and a four-byte emoji (F0 9F 98 80) counts 2
    // + 0 + 0 + 0 = 2.
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) == 0x80)
        return 0;
    return b >= 0xF0 ? 2 : 1;
}

// What may stand left of "->" and be an element of a chain.
bool Connectable(const Tree::Node& node)
{
    // Other kinds, such as number and string literals or an assignment, are refused by
    // ParseConnection.
    return dynamic_cast<const Tree::IdentifierNode*>(&node) || dynamic_cast<const Tree::Invocation*>(&node) ||
           dynamic_cast<const Tree::TargetlessInvocation*>(&node) || dynamic_cast<const Tree::CameraSweepNode*>(&node) ||
           dynamic_cast<const Tree::PropertyAccess*>(&node);
}

} // namespace

GraphParser::GraphParser()
{
    // The limit counts UTF-16 units, and one unit needs at most three bytes of valid UTF-8, so
    // four per unit leaves room to fill the buffers without reallocating.
    instruction.reserve(4 * maxInstructionLength);
    tmpBuffer.reserve(4 * maxInstructionLength);
}

GraphTree GraphParser::Parse(ICharacterReader& reader, const GraphSymbols* symbolSet)
{
    // All state is reset here, so one parser can be used again, even after a parse that threw. The
    // symbol set is borrowed and must live until Parse returns.
    symbols = symbolSet;
    warnings.clear();
    skipStack = {};
    currentPosition = ScriptPosition{1};
    ifdefDepth = 0;
    // The maximum means that nothing is skipped, as every real depth lies below it.
    skipCodeAtDepth = std::numeric_limits<int32_t>::max();
    mode = ParserMode::INDENT;
    lineStart = true;
    openBreak = 0;
    instruction.clear();
    instructionLength = 0;
    currentResolvableToValue.reset();
    root = std::make_shared<GraphTree::Lines>(ScriptPosition{1});
    try {
        for (size_t count = reader.Read(block); count > 0; count = reader.Read(block))
            for (size_t i = 0; i < count; ++i) {
                // Feed must come before CountLine: a separator or line break is handled while
                // position and lineStart still describe the line it stands on, and only the next
                // character sees the new line.
                Feed(block[i]);
                CountLine(block[i]);
            }
        // The last instruction needs no separator, and a directive on the last line has no
        // following character to trigger it, so both are finished here.
        if (mode == ParserMode::INSTRUCTION && !instruction.empty())
            ParseInstruction();
        else if (mode == ParserMode::DIRECTIVE)
            RunDirective();
        if (ifdefDepth != 0)
            throw GraphSyntaxError(currentPosition, "Too many ifdef directives.");
    } catch (...) {
        // A failed parse leaves no half-built tree in the parser.
        root.reset();
        currentResolvableToValue.reset();
        throw;
    }
    currentResolvableToValue.reset();
    return GraphTree(std::move(root));
}

// A character that changes the mode is fed again in the new one; the line counter sees it once.
void GraphParser::Feed(char c)
{
    for (;;) {
        switch (mode) {
        case ParserMode::INDENT:
            if (IsWhite(c))
                return;
            if (c == comment) {
                mode = ParserMode::COMMENT;
            } else if (c == directive && lineStart) {
                mode = ParserMode::DIRECTIVE;
                instruction.clear();
                instructionLength = 0;
            } else {
                instruction.clear();
                instructionLength = 0;
                // Code is kept only while the depth lies below the skipping depth: with skipping
                // set at 1, code at depth 1 or deeper goes to INSTRUCTION_SKIP. Directives are
                // recognised before this point, so an endif is still seen inside skipped code.
                mode = ifdefDepth < skipCodeAtDepth ? ParserMode::INSTRUCTION : ParserMode::INSTRUCTION_SKIP;
                lineStart = false;
                continue;
            }
            lineStart = false;
            return;
        case ParserMode::INSTRUCTION:
            // Inside an instruction a line break does not make the next '%' a directive.
            if (!IsWhite(c))
                lineStart = false;
            // The separator ends the instruction wherever it stands, inside a string literal too,
            // since quotes are not looked at until the buffer is parsed. Line breaks don't end it,
            // so an instruction may span lines.
            if (c == instructionSeparator)
                ParseInstruction();
            else
                Append(c);
            return;
        // Skipped text is not buffered, so neither its length nor its syntax can cause an error.
        case ParserMode::INSTRUCTION_SKIP:
            if (!IsWhite(c))
                lineStart = false;
            if (c == instructionSeparator) {
                mode = ParserMode::INDENT;
                instruction.clear();
                instructionLength = 0;
            }
            return;
        case ParserMode::COMMENT:
            // lineStart was cleared when the comment began and comes back only through CountLine,
            // so this is the first character of the next line and must be read afresh.
            if (!lineStart)
                return;
            mode = ParserMode::INDENT;
            continue;
        case ParserMode::DIRECTIVE:
            if (!lineStart) {
                Append(c);
                return;
            }
            RunDirective();
            mode = ParserMode::INDENT;
            continue;
        }
    }
}

void GraphParser::CountLine(char c)
{
    // Two different break characters in a row count as one break, two equal ones as two. "\r\n"
    // adds 1: '\r' counts and opens a pair, and '\n' closes it. "\n\n" adds 2, and "\r\n\r\n" adds
    // 2 as well.
    if (c != '\r' && c != '\n') {
        openBreak = 0;
        return;
    }
    if (openBreak != 0 && openBreak != c) {
        openBreak = 0;
        return;
    }
    ++currentPosition.line;
    lineStart = true;
    openBreak = c;
}

void GraphParser::Append(char c)
{
    // Counted before the character is stored: exactly maxInstructionLength units pass and one more
    // throws. Directives go through here too and share the limit.
    instructionLength += Utf16Units(c);
    if (instructionLength > maxInstructionLength)
        throw GraphInstructionTooLong(currentPosition);
    instruction += c;
}

// ---------------------------------------------------------------- directives

void GraphParser::RunDirective()
{
    // The buffer starts after the directive mark, and the word must follow it at once, because
    // ReadIdentifier skips no white space.
    instructionPosition = 0;
    const std::string word = ReadIdentifier();
    if (word == "ifdef") {
        ++ifdefDepth;
        // Inside skipped code a nested ifdef is only counted, so that its endif pairs up; its
        // symbol isn't read. With an undefined A, "ifdef A" sets depth 1 and skipping 1, a nested
        // ifdef makes depth 2, its endif returns to 1, and the last endif matches 1, restores the
        // old skipping depth and leaves 0.
        if (ifdefDepth >= skipCodeAtDepth)
            return;
        if (AtEnd())
            throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
        if (!IsWhite(Peek()))
            ThrowUnexpected();
        SkipWhite();
        const std::string symbol = ReadIdentifier();
        SkipWhite();
        if (!AtEnd())
            ThrowUnexpected();
        // Without a symbol set no symbol is defined, and the code under each ifdef is skipped.
        if (symbols != nullptr && symbols->Contains(symbol))
            return;
        skipStack.push(skipCodeAtDepth);
        skipCodeAtDepth = ifdefDepth;
    } else if (word == "endif") {
        // Compared before the depth is lowered, since skipCodeAtDepth holds the depth of the very
        // ifdef that began the skipping.
        if (ifdefDepth == skipCodeAtDepth) {
            if (skipStack.empty())
                throw GraphSyntaxError(currentPosition, "Unmatched endif directive.");
            skipCodeAtDepth = skipStack.top();
            skipStack.pop();
        }
        // An endif with no open ifdef takes the depth from 0 to -1 and fails here.
        if (--ifdefDepth < 0)
            throw GraphSyntaxError(currentPosition, "Unmatched endif directive.");
    } else {
        throw GraphSyntaxError(currentPosition, "Unknown directive.");
    }
    instruction.clear();
    instructionLength = 0;
}

// ---------------------------------------------------------------- instructions

void GraphParser::ParseInstruction()
{
    instructionPosition = 0;
    SkipWhite();
    // An empty instruction, such as between two separators in a row, adds no line to the tree.
    if (!AtEnd()) {
        ParseExpression(false);
        // An operator is mandatory: a lone name or literal is no instruction and fails here.
        ParseOperator(false);
        SkipWhite();
        if (!AtEnd())
            ThrowUnexpected();
        root->lines.push_back(currentResolvableToValue);
        currentResolvableToValue.reset();
    }
    instruction.clear();
    instructionLength = 0;
    mode = ParserMode::INDENT;
}

void GraphParser::SkipWhite()
{
    while (!AtEnd() && IsWhite(Peek()))
        ++instructionPosition;
}

bool GraphParser::Matches(std::string_view text) const
{
    // The position never passes the buffer's end, so substr can't throw; at the end the view is
    // empty and no operator matches.
    return std::string_view(instruction).substr(instructionPosition).starts_with(text);
}

void GraphParser::ThrowUnexpected(char expected) const
{
    throw GraphSyntaxError::CreateUnexpectedCharacterOrEndOfInstruction(currentPosition, instruction, instructionPosition,
                                                                        expected);
}

std::string GraphParser::ReadIdentifier()
{
    tmpBuffer.clear();
    if (AtEnd() || !IsLetter(Peek()))
        ThrowUnexpected();
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek())))
        tmpBuffer += instruction[instructionPosition++];
    // Returns a copy, because strings, numbers and later identifiers reuse tmpBuffer.
    return tmpBuffer;
}

void GraphParser::ReadKeyword(std::string_view keyword)
{
    // What follows the keyword isn't checked, so "duration5" reads as the keyword and then the
    // number 5.
    for (char c : keyword) {
        if (AtEnd() || Peek() != c)
            ThrowUnexpected();
        ++instructionPosition;
    }
}

void GraphParser::Require(char expected)
{
    if (AtEnd() || Peek() != expected)
        ThrowUnexpected(expected);
    ++instructionPosition;
}

void GraphParser::ParseExpression(bool checkWhiteSpaces)
{
    // With false the caller has already skipped white space or wants none here; a leading blank
    // would then fail as an unexpected character.
    if (checkWhiteSpaces)
        SkipWhite();
    if (AtEnd())
        throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
    const char c = Peek();
    if (c == '"') {
        ParseString();
    } else if (c == '-' || IsDigit(c)) {
        // A minus can only begin a number literal; "-x" fails in ParseNumber.
        ParseNumber();
    } else if (c == '(') {
        // Parentheses must hold an operation: "(a -> b)" parses, while "(a)" fails because
        // ParseOperator may not come back empty-handed.
        ++instructionPosition;
        ParseExpression(true);
        ParseOperator(false);
        SkipWhite();
        Require(')');
    } else if (c == '[') {
        ++instructionPosition;
        ParseCameraSweep();
        SkipWhite();
        Require(']');
    } else {
        std::string name = ReadIdentifier();
        currentResolvableToValue = std::make_shared<Tree::IdentifierNode>(currentPosition, std::move(name));
    }
}

bool GraphParser::ParseOperator(bool rollbackOnFail)
{
    // Remembered so that a failed optional attempt also gives back the white space it skipped. The
    // result slot then still holds the operand, untouched.
    const size_t before = instructionPosition;
    SkipWhite();
    if (Matches(connectionOperator)) {
        instructionPosition += connectionOperator.size();
        ParseConnection();
    } else if (Matches(invocationOperator)) {
        instructionPosition += invocationOperator.size();
        ParseInvocation();
    } else if (Matches(propertyOperator)) {
        instructionPosition += propertyOperator.size();
        ParsePropertyAccess();
    } else if (Matches(assignmentOperator)) {
        instructionPosition += assignmentOperator.size();
        ParseAssignment();
    } else if (Matches(targetlessInvocationOperator)) {
        // The argument list starts at this '('.
        ParseTargetlessInvocation();
    } else {
        if (!rollbackOnFail)
            ThrowUnexpected();
        instructionPosition = before;
        return false;
    }
    return true;
}

void GraphParser::ParseConnection()
{
    std::vector<std::shared_ptr<Tree::ResolvableToValueNode>> elements{currentResolvableToValue};
    if (!Connectable(*elements.front()))
        throw GraphSyntaxError::CreateUnexpectedExpressionType(currentPosition, elements.front()->KindName());
    for (;;) {
        // Reads a single operand without its operators, so a call inside a chain needs
        // parentheses: "a -> (STATE(1)) -> b".
        ParseExpression(true);
        if (!Connectable(*currentResolvableToValue))
            throw GraphSyntaxError::CreateUnexpectedExpressionType(currentPosition, currentResolvableToValue->KindName());
        elements.push_back(currentResolvableToValue);
        const size_t before = instructionPosition;
        SkipWhite();
        if (!Matches(connectionOperator)) {
            instructionPosition = before;
            break;
        }
        instructionPosition += connectionOperator.size();
    }
    // Built from the right, since each link holds the rest of the chain: a -> b -> c becomes
    // Connect(a, Connect(b, Connect(c, null))).
    std::shared_ptr<Tree::Connect> chain;
    for (auto element = elements.rbegin(); element != elements.rend(); ++element)
        chain = std::make_shared<Tree::Connect>(currentPosition, *element, std::move(chain));
    currentResolvableToValue = chain;
}

void GraphParser::ParseInvocation()
{
    // Saved first, because parsing the arguments overwrites the shared slot.
    auto target = currentResolvableToValue;
    SkipWhite();
    if (AtEnd())
        throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
    std::string name = ReadIdentifier();
    auto arguments = ParseArguments();
    currentResolvableToValue =
        std::make_shared<Tree::Invocation>(currentPosition, std::move(target), std::move(name), std::move(arguments));
    // A call or a member may be the left operand of one more operator (`door.IsOpen = 1`).
    ParseOperator(true);
}

void GraphParser::ParsePropertyAccess()
{
    auto target = currentResolvableToValue;
    SkipWhite();
    if (AtEnd())
        throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
    std::string name = ReadIdentifier();
    currentResolvableToValue = std::make_shared<Tree::PropertyAccess>(currentPosition, std::move(target), std::move(name));
    // Continuing from the new node makes access group to the left: in a.b.c, the member c is
    // looked up on the result of a.b.
    ParseOperator(true);
}

void GraphParser::ParseAssignment()
{
    auto target = currentResolvableToValue;
    // Only a name or a property can be assigned to; this is checked before the right side is read.
    if (!dynamic_cast<Tree::IdentifierNode*>(target.get()) && !dynamic_cast<Tree::PropertyAccess*>(target.get()))
        throw GraphSyntaxError::CreateUnexpectedExpressionType(currentPosition, target->KindName());
    ParseExpression(true);
    // The right side takes its own operators before the node is made, so "a = b = 1" becomes a =
    // (b = 1), and "a = b -> c" assigns the whole chain.
    ParseOperator(true);
    currentResolvableToValue = std::make_shared<Tree::Assignment>(currentPosition, std::move(target), currentResolvableToValue);
}

void GraphParser::ParseTargetlessInvocation()
{
    // The name must be a plain identifier. Unlike ParseInvocation, this method looks for no
    // further operator, so using the result as a left operand takes parentheses.
    auto identifier = std::dynamic_pointer_cast<Tree::IdentifierNode>(currentResolvableToValue);
    if (identifier == nullptr)
        throw GraphSyntaxError::CreateUnexpectedExpressionType(currentPosition, currentResolvableToValue->KindName());
    auto arguments = ParseArguments();
    currentResolvableToValue =
        std::make_shared<Tree::TargetlessInvocation>(currentPosition, std::move(identifier), std::move(arguments));
}

std::vector<std::shared_ptr<GraphTree::ResolvableToValueNode>> GraphParser::ParseArguments()
{
    std::vector<std::shared_ptr<Tree::ResolvableToValueNode>> arguments;
    SkipWhite();
    Require('(');
    for (;;) {
        SkipWhite();
        // Tested at the start of each round, which accepts an empty list and also a trailing
        // comma: "(1,)" gives one argument.
        if (!AtEnd() && Peek() == ')')
            break;
        // An argument is a single expression; one with an operator, such as a property access,
        // must stand in its own parentheses.
        ParseExpression(false);
        arguments.push_back(currentResolvableToValue);
        SkipWhite();
        if (AtEnd())
            throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
        if (Peek() != ',')
            break;
        ++instructionPosition;
    }
    SkipWhite();
    Require(')');
    return arguments;
}

void GraphParser::ParseString()
{
    ++instructionPosition;
    tmpBuffer.clear();
    for (;;) {
        if (AtEnd())
            throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
        char c = instruction[instructionPosition++];
        if (c == '"')
            break;
        // A backslash takes the next character literally, which is how a quote or backslash gets
        // into a string. There are no control escapes: backslash followed by n gives the letter n.
        if (c == '\\') {
            if (AtEnd())
                throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
            c = instruction[instructionPosition++];
        }
        tmpBuffer += c;
    }
    currentResolvableToValue = std::make_shared<Tree::StringNode>(tmpBuffer, currentPosition);
}

// A literal that is no number of its kind (two '.', an integer beyond 32 bits) fails here: a
// literal without a node would leave an instruction that cannot run.
void GraphParser::ParseNumber()
{
    tmpBuffer.clear();
    if (Peek() == '-')
        tmpBuffer += instruction[instructionPosition++];
    bool hasPoint = false;
    while (!AtEnd() && (IsDigit(Peek()) || Peek() == '.')) {
        hasPoint = hasPoint || Peek() == '.';
        tmpBuffer += instruction[instructionPosition++];
    }
    if (tmpBuffer.empty() || tmpBuffer == "-")
        ThrowUnexpected();
    const char* first = tmpBuffer.data();
    const char* last = first + tmpBuffer.size();
    // The point alone decides the type: "1" becomes an IntNode and "1.0" a FloatNode.
    if (hasPoint) {
        float number = 0;
        const auto result = std::from_chars(first, last, number, std::chars_format::fixed);
        // The whole text must be consumed: for "1.2.3" the conversion stops after "1.2", so ptr
        // isn't last and the literal is refused.
        if (result.ec == std::errc() && result.ptr == last) {
            currentResolvableToValue = std::make_shared<Tree::FloatNode>(number, currentPosition);
            return;
        }
    } else {
        int32_t number = 0;
        const auto result = std::from_chars(first, last, number);
        // 2147483647 passes, while 2147483648 is reported as out of range and falls through to the
        // error.
        if (result.ec == std::errc() && result.ptr == last) {
            currentResolvableToValue = std::make_shared<Tree::IntNode>(number, currentPosition);
            return;
        }
    }
    throw GraphSyntaxError(currentPosition, "Invalid number: '" + tmpBuffer + "'.");
}

void GraphParser::ParseCameraSweep()
{
    SkipWhite();
    if (AtEnd())
        throw GraphSyntaxError::CreateUnexpectedEndOfInstruction(currentPosition);
    // The caller handles both brackets; this reads "target, duration d" with an optional ", speed
    // s". Target and duration are copied out of the shared slot as soon as each is parsed.
    ParseExpression(false);
    auto target = currentResolvableToValue;
    SkipWhite();
    Require(',');
    SkipWhite();
    ReadKeyword("duration");
    SkipWhite();
    ParseExpression(false);
    auto duration = currentResolvableToValue;
    SkipWhite();
    if (!AtEnd() && Peek() == ',') {
        // The speed part is still checked for syntax, but its node is overwritten below, so the
        // value has no effect beyond this warning.
        warnings.push_back(SpeedDeprecatedWarning(currentPosition));
        ++instructionPosition;
        SkipWhite();
        ReadKeyword("speed");
        SkipWhite();
        ParseExpression(false);
    }
    currentResolvableToValue = std::make_shared<Tree::CameraSweepNode>(currentPosition, std::move(target), std::move(duration));
}

} // namespace Zividuz::Scripting
