#pragma once
// Reads a graph script in one pass into a tree. The first error ends the parse and nothing is
// returned; one parser reads several texts in turn.
#include "scripting/graph/GraphSymbols.h"
#include "scripting/graph/GraphTree.h"
#include "scripting/graph/GraphWarning.h"
#include "scripting/graph/ICharacterReader.h"
#include "scripting/graph/ParserMode.h"
#include "scripting/graph/ScriptPosition.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Scripting {

class GraphParser {
public:
    static constexpr size_t blockSize = 256;
    // Counted in UTF-16 units, as the script's characters; line breaks inside count too.
    static constexpr int32_t maxInstructionLength = 1024;
    static constexpr char instructionSeparator = ';';
    static constexpr std::string_view whiteChars = " \n\r\t";
    static constexpr char comment = '#';
    static constexpr char directive = '%';
    static constexpr std::string_view connectionOperator = "->";
    static constexpr std::string_view invocationOperator = ":";
    static constexpr std::string_view propertyOperator = ".";
    static constexpr std::string_view assignmentOperator = "=";
    static constexpr std::string_view targetlessInvocationOperator = "(";

    GraphParser();

    // symbols: none treats every symbol as undefined.
    GraphTree Parse(ICharacterReader& reader, const GraphSymbols* symbols = nullptr);

    ScriptPosition Position() const { return currentPosition; }
    // Of the last parse.
    const std::vector<GraphWarning>& Warnings() const { return warnings; }

private:
    void Feed(char c);
    void CountLine(char c);
    void Append(char c);
    void ParseInstruction();
    void RunDirective();

    // Over the instruction text, from instructionPosition.
    bool AtEnd() const { return instructionPosition >= instruction.size(); }
    char Peek() const { return instruction[instructionPosition]; }
    void SkipWhite();
    bool Matches(std::string_view text) const;
    [[noreturn]] void ThrowUnexpected(char expected = 0) const;
    std::string ReadIdentifier();
    void ReadKeyword(std::string_view keyword);
    void Require(char expected);

    void ParseExpression(bool checkWhiteSpaces);
    bool ParseOperator(bool rollbackOnFail);
    void ParseConnection();
    void ParseInvocation();
    void ParsePropertyAccess();
    void ParseAssignment();
    void ParseTargetlessInvocation();
    std::vector<std::shared_ptr<GraphTree::ResolvableToValueNode>> ParseArguments();
    void ParseString();
    void ParseNumber();
    void ParseCameraSweep();

    std::array<char, blockSize> block{};
    // UTF-8 text; its length in UTF-16 units is instructionLength.
    std::string instruction;
    std::string tmpBuffer;
    const GraphSymbols* symbols = nullptr;
    int32_t instructionLength = 0;
    size_t instructionPosition = 0;
    int32_t ifdefDepth = 0;
    int32_t skipCodeAtDepth = std::numeric_limits<int32_t>::max();
    std::stack<int32_t> skipStack;
    std::vector<GraphWarning> warnings;
    ParserMode mode = ParserMode::INDENT;
    ScriptPosition currentPosition{1};
    std::shared_ptr<GraphTree::ResolvableToValueNode> currentResolvableToValue;
    std::shared_ptr<GraphTree::Lines> root;
    bool lineStart = true;
    // The break that may pair with the next character (CR LF, LF CR); 0 for none.
    char openBreak = 0;
};

} // namespace Zividuz::Scripting
