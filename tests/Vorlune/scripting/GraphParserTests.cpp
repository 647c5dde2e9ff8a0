// The text format of graph scripts: reading modes, lines, directives, limits, lexical
// elements, grammar and camera sweeps, with the messages a script's author reads.
#include "ScriptTestSupport.h"

#include "scripting/graph/GraphInstructionTooLong.h"
#include "scripting/graph/GraphSyntaxError.h"

#include <gtest/gtest.h>

using namespace ScriptTesting;

namespace {

// The error of a text, "" when it parses.
std::string ErrorOf(std::string_view text, const GraphSymbols* symbols = nullptr)
{
    // GraphException alone is turned into text; another kind of exception leaves the helper and
    // fails the test.
    try {
        Parse(text, symbols);
    } catch (const GraphException& e) {
        return e.what();
    }
    return {};
}

// The reference points into `tree`, so a temporary tree serves only until the end of the full
// expression, as in `RootOf(Parse(text)).lines.size()`.
const Tree::Lines& RootOf(const GraphTree& tree) { return tree.Root(); }

template <class N>
const N& As(const std::shared_ptr<Tree::Node>& node)
{
    // Casting the raw pointer gives null on a mismatch instead of throwing, which lets the error
    // name the node's actual kind. The returned reference shares no ownership, so the tree must
    // outlive it.
    const N* cast = dynamic_cast<const N*>(node.get());
    if (cast == nullptr)
        throw std::runtime_error("node is a " + std::string(node->KindName()));
    return *cast;
}

// `instructions` counts the root's lines and is compared when the text parses; a failing case can
// leave it out.
struct Case {
    const char* text;
    const char* error; // "" when it parses
    size_t instructions = 0;
};

} // namespace

TEST(GraphParser, ReadsEveryCaseOfTheTableWithItsMessage)
{
    const Case cases[] = {
        // ';' ends an instruction even inside a quoted string.
        {"x = \"a;b\";", "Error at 1: Unexpected end of instruction."},
        // '#' is a comment only between instructions.
        {"a -> b # note;", "Error at 1: Unexpected character: '#'."},
        {"a -> b; # note\nc -> d;", "", 2},
        {"# only\n  # comments\n\n", "", 0},
        // '%' is a directive only as the first non-white character of a line.
        {"  %ifdef A\nx = 1;\n%endif\n", "", 0},
        {"x = 1; %ifdef A", "Error at 1: Unexpected character: '%'."},
        {"x = 1 %2;", "Error at 1: Unexpected character: '%'."},
        {"x =\n1; %endif", "Error at 2: Unexpected character: '%'."},
        // The last instruction needs no ';', the last directive no line break.
        {"y = 2;\nx = 5", "", 2},
        {"%ifdef A\n%endif", "", 0},
        {"a -> b;;\n# closing note\n", "", 1},
        {";;;", "", 0},
        // Directives.
        {"%ifdef\n", "Error at 2: Unexpected end of instruction."},
        {"%ifdef", "Error at 1: Unexpected end of instruction."},
        {"%ifdef A B\n%endif\n", "Error at 2: Unexpected character: 'B'."},
        {"%ifdefA\n%endif\n", "Error at 2: Unknown directive."},
        {"%else\nx = 1;", "Error at 2: Unknown directive."},
        {"% ifdef A\n", "Error at 2: Unexpected character: ' '."},
        {"%\n", "Error at 2: Unexpected character: '\n'."},
        {"x = 1;\n%endif\n", "Error at 3: Unmatched endif directive."},
        {"x = 1;\n%ifdef A\ny = 2;\n", "Error at 4: Too many ifdef directives."},
        {"%ifdef A\n  this is not ( a script;\n%endif\n", "", 0},
        {"%ifdef A\n%ifdef\n%endif\n%endif\nx = 1;", "", 1},
        {"%ifdef A\n%ifdef B\n%endif\nx = 1;\n%endif\ny = 2;", "", 1},
        // Lexical elements.
        {"x = .5;", "Error at 1: Unexpected character: '.'."},
        {"x = -;", "Error at 1: Unexpected end of instruction."},
        {"x = -a;", "Error at 1: Unexpected character: 'a'."},
        {"x = \"open;", "Error at 1: Unexpected end of instruction."},
        {"x = \"ends in \\", "Error at 1: Unexpected end of instruction."},
        // Numbers that are no number of their kind.
        {"x = 1.2.3;", "Error at 1: Invalid number: '1.2.3'."},
        {"\n\nx = 4294967296;", "Error at 3: Invalid number: '4294967296'."},
        {"x = -2147483648;", "", 1},
        // Grammar.
        {"AND() -> door;", "Error at 1: Unexpected character: '-'."},
        {"(AND()) -> door;", "", 1},
        {"gate = AND(); switch1 -> gate;", "", 2},
        {"switch1 -> AND() -> door;", "Error at 1: Unexpected character: '('."},
        {"switch1 -> (AND()) -> door;", "", 1},
        {"(5);", "Error at 1: Unexpected character: ')'."},
        {"(door);", "Error at 1: Unexpected character: ')'."},
        {"(a.b;", "Error at 1: Unexpected end of instruction."},
        {"(a.b c);", "Error at 1: Invalid character: 'c' (expected: ')')."},
        {"\"s\" -> door;", "Error at 1: Unexpected expression type: 'StringNode'"},
        {"\"s\"(1);", "Error at 1: Unexpected expression type: 'StringNode'"},
        {"5 = x;", "Error at 1: Unexpected expression type: 'IntNode'"},
        {"a -> 5;", "Error at 1: Unexpected expression type: 'IntNode'"},
        {"a ->;", "Error at 1: Unexpected end of instruction."},
        {"a", "Error at 1: Unexpected end of instruction."},
        {"a b;", "Error at 1: Unexpected character: 'b'."},
        {"obj:Method(1,);", "", 1},
        {"obj:Method(1 2);", "Error at 1: Invalid character: '2' (expected: ')')."},
        {"obj:Method(a.b);", "Error at 1: Invalid character: '.' (expected: ')')."},
        {"obj:Method((a.b));", "", 1},
        {"obj:Method;", "Error at 1: Unexpected end of instruction."},
        {"obj:Method 1;", "Error at 1: Invalid character: '1' (expected: '(')."},
        {"obj: ;", "Error at 1: Unexpected end of instruction."},
        {"obj:();", "Error at 1: Unexpected character: '('."},
        {"obj:M(1, 2, ) = 3;", "Error at 1: Unexpected expression type: 'Invocation'"},
        {"obj:M() -> door;", "", 1},
        {"(door.Partner).Label = 1;", "", 1},
        {"door.Partner.Label = 1;", "", 1},
        {"door.IsOpen = 1;", "", 1},
        {"x = y = 2;", "", 1},
        // Camera sweeps.
        {"s -> [lookout, duration 2.5];", "", 1},
        {"s -> [lookout,duration2.5];", "", 1},
        {"s -> [m, duration 1, speed 2];", "", 1},
        {"s -> [m, 1];", "Error at 1: Unexpected character: '1'."},
        {"s -> [m duration 1];", "Error at 1: Invalid character: 'd' (expected: ',')."},
        {"s -> [m, duration 1;", "Error at 1: Unexpected end of instruction."},
        {"s -> [m, duration 1 2];", "Error at 1: Invalid character: '2' (expected: ']')."},
        {"s -> [m, duration 1, fast 2];", "Error at 1: Unexpected character: 'f'."},
        {"s -> [", "Error at 1: Unexpected end of instruction."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const GraphTree tree = Parse(c.text);
            EXPECT_STREQ("", c.error);
            EXPECT_EQ(RootOf(tree).lines.size(), c.instructions);
            EXPECT_EQ(RootOf(tree).Position().line, 1);
        } catch (const GraphException& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(GraphParser, IfdefKeepsOrSkipsByTheSymbolSet)
{
    const std::string text = "%ifdef RELEASE\nx = 1;\nthis ( is broken;\n%endif\ny = 2;\n";
    const GraphSymbols release{"RELEASE"};
    const GraphSymbols empty;
    // With the symbol defined, the block is parsed like ordinary text and its malformed third line
    // is reported. Without it, the block is skipped whatever it contains, and `y = 2;` is the
    // single instruction left.
    EXPECT_EQ(ErrorOf(text, &release), "Error at 3: Invalid character: 'b' (expected: ')').");
    EXPECT_EQ(RootOf(Parse(text, &empty)).lines.size(), 1u);
    EXPECT_EQ(RootOf(Parse(text)).lines.size(), 1u);
    const GraphTree kept = Parse("%ifdef RELEASE\nx = 1;\n%endif\ny = 2;", &release);
    EXPECT_EQ(RootOf(kept).lines.size(), 2u);
    // Symbols are case-sensitive.
    const GraphSymbols lower{"release"};
    EXPECT_EQ(RootOf(Parse("%ifdef RELEASE\nx = 1;\n%endif\n", &lower)).lines.size(), 0u);
}

TEST(GraphParser, CountsLinesAlikeForEveryLineEnding)
{
    // Each text passed in contains a deliberate error whose line reveals how the breaks before it
    // were counted. A text that parses gives 0, which no case expects, so a missing error shows up
    // as well.
    auto lineOf = [](const std::string& text) {
        try {
            Parse(text);
        } catch (const GraphException& e) {
            return e.ErrorPosition().line;
        }
        return 0;
    };
    EXPECT_EQ(lineOf("a = 1;\r\nb = 2;\r\nc ? 3;"), 3);
    EXPECT_EQ(lineOf("a = 1;\nb = 2;\nc ? 3;"), 3);
    EXPECT_EQ(lineOf("a = 1;\n\rb = 2;\n\rc ? 3;"), 3);
    EXPECT_EQ(lineOf("a = 1;\r\rc ? 3;"), 3);
    EXPECT_EQ(lineOf("a = 1;\n\nc ? 3;"), 3);
    EXPECT_EQ(lineOf("a = 1;\r\n\r\nc ? 3;"), 3);
    // A character fed again after a mode change (the comment's end, the directive's end) is
    // counted once.
    EXPECT_EQ(lineOf("# note\nc ? 3;"), 2);
    EXPECT_EQ(lineOf("%ifdef A\n%endif\n%else"), 3);
    // An instruction over lines 3 to 5 is at line 5, and so is every node of it.
    EXPECT_EQ(lineOf("\n\nobj:Method(\n1,\n2 3);"), 5);
    const GraphTree tree = Parse("\n\nx = obj:Method(\n\"a\",\n(b.c));");
    const auto& assignment = As<Tree::Assignment>(RootOf(tree).lines.at(0));
    EXPECT_EQ(assignment.Position().line, 5);
    const auto& invocation = dynamic_cast<const Tree::Invocation&>(*assignment.source);
    EXPECT_EQ(invocation.Position().line, 5);
    EXPECT_EQ(invocation.target->Position().line, 5);
    EXPECT_EQ(invocation.arguments.at(0)->Position().line, 5);
    EXPECT_EQ(invocation.arguments.at(1)->Position().line, 5);
}

TEST(GraphParser, AnInstructionOrDirectiveHoldsAtMost1024Characters)
{
    // "x = " and a string: 4 + 2 + n characters; a two-byte character is one.
    auto instruction = [](size_t total, const std::string& fill) {
        std::string text = "x = \"";
        // Starts at 6 because `x = ` and the opening quote take 5 and the closing quote, added at
        // the end, is the sixth. The `;` is not counted. A total of 1024 therefore needs 1018
        // fillers, each one character whatever its number of bytes.
        size_t count = 6;
        while (count < total) {
            text += fill;
            ++count;
        }
        return text + "\";";
    };
    EXPECT_EQ(ErrorOf(instruction(1024, "a")), "");
    EXPECT_EQ(ErrorOf(instruction(1025, "a")), "Error at 1: The instruction exceeded 1024 characters.");
    EXPECT_EQ(ErrorOf(instruction(1024, "\xC3\xA9")), "");
    EXPECT_EQ(ErrorOf(instruction(1025, "\xC3\xA9")), "Error at 1: The instruction exceeded 1024 characters.");
    // A character beyond the basic plane counts two units.
    std::string wide;
    for (int i = 0; i < 509; ++i)
        wide += "\xF0\x9F\x90\x99";
    // 509 characters of two units give 1018, and with the 6 around them exactly 1024; one more `a`
    // makes 1025.
    EXPECT_EQ(ErrorOf("x = \"" + wide + "\";"), "");
    EXPECT_EQ(ErrorOf("x = \"" + wide + "a\";"), "Error at 1: The instruction exceeded 1024 characters.");
    // Line breaks inside count: the 1025th character is the closing quote, on line 1020.
    EXPECT_EQ(ErrorOf(instruction(1024, "\n")), "");
    EXPECT_EQ(ErrorOf(instruction(1025, "\n")), "Error at 1020: The instruction exceeded 1024 characters.");
    // A directive's own line break is part of it.
    const std::string directive = "%ifdef " + std::string(1024 - 6, 'A');
    // The `%` is not counted: `ifdef ` and 1018 letters make 1024, so the line break is the one
    // too many. With one letter less, the break is the 1024th character and the directive passes.
    EXPECT_EQ(ErrorOf(directive + "\n%endif"), "Error at 1: The instruction exceeded 1024 characters.");
    EXPECT_EQ(ErrorOf(directive.substr(0, directive.size() - 1) + "\n%endif"), "");
}

TEST(GraphParser, BuildsTheNodesOfEachConstruct)
{
    // The eight instructions stand in the order of the indices used below. The comma before the
    // closing parenthesis is deliberate: it must not add a third argument.
    const GraphTree tree = Parse("x = -3; x = 2.0; x = \"say \\\"hi\\\" \\\\ \\n\"; a -> b -> c; x = door.IsOpen; "
                                 "obj:Method(1, \"t\",); F(); s -> [m, duration 2];");
    const auto& lines = RootOf(tree).lines;
    ASSERT_EQ(lines.size(), 8u);
    // The reference form of dynamic_cast throws std::bad_cast, so a wrong node type ends the test
    // here.
    EXPECT_EQ(dynamic_cast<const Tree::IntNode&>(*As<Tree::Assignment>(lines[0]).source).value, -3);
    EXPECT_EQ(dynamic_cast<const Tree::FloatNode&>(*As<Tree::Assignment>(lines[1]).source).value, 2.0f);
    // A backslash makes the next character literal, so the script's `\n` gives the letter n and
    // not a line break.
    EXPECT_EQ(dynamic_cast<const Tree::StringNode&>(*As<Tree::Assignment>(lines[2]).source).value, "say \"hi\" \\ n");
    // a -> b -> c: Connect(a, Connect(b, Connect(c))).
    const auto& chain = As<Tree::Connect>(lines[3]);
    EXPECT_EQ(dynamic_cast<const Tree::IdentifierNode&>(*chain.nodeFetch).identifier, "a");
    ASSERT_TRUE(chain.tail);
    EXPECT_EQ(dynamic_cast<const Tree::IdentifierNode&>(*chain.tail->nodeFetch).identifier, "b");
    ASSERT_TRUE(chain.tail->tail);
    EXPECT_EQ(dynamic_cast<const Tree::IdentifierNode&>(*chain.tail->tail->nodeFetch).identifier, "c");
    EXPECT_FALSE(chain.tail->tail->tail);
    const auto& property = dynamic_cast<const Tree::PropertyAccess&>(*As<Tree::Assignment>(lines[4]).source);
    EXPECT_EQ(property.propertyName, "IsOpen");
    const auto& invocation = As<Tree::Invocation>(lines[5]);
    EXPECT_EQ(invocation.methodName, "Method");
    EXPECT_EQ(invocation.arguments.size(), 2u);
    EXPECT_EQ(As<Tree::TargetlessInvocation>(lines[6]).identifier->identifier, "F");
    const auto& sweep = As<Tree::Connect>(lines[7]);
    // The bracketed step is an ordinary chain element, held in `nodeFetch` of the tail. The
    // pointer form of the cast gives null for another type, which EXPECT_TRUE reports.
    EXPECT_TRUE(dynamic_cast<const Tree::CameraSweepNode*>(sweep.tail->nodeFetch.get()));
}

TEST(GraphParser, OneParserReadsTextsInTurnAndAFailedParseLeavesNothingBehind)
{
    // One parser serves all the texts, because the test is about what may carry over between calls
    // of Parse: open directives, the line count and the warnings.
    GraphParser parser;
    StringCharacterReader first("s -> [m, duration 1, speed 2];");
    const GraphTree warned = parser.Parse(first);
    ASSERT_EQ(parser.Warnings().size(), 1u);
    EXPECT_EQ(parser.Warnings()[0].Message(), "Camera sweep: 'speed' parameter is deprecated.");
    EXPECT_EQ(parser.Warnings()[0].ToString(), "[Warning at 1]: Camera sweep: 'speed' parameter is deprecated.");
    EXPECT_EQ(warned.Root().lines.size(), 1u);

    // An open ifdef and a half-read instruction of a failed parse do not reach the next one.
    StringCharacterReader broken("%ifdef A\n%ifdef B\nx = (1");
    EXPECT_THROW(parser.Parse(broken), GraphSyntaxError);
    StringCharacterReader next("x = 1;\n%endif\n");
    try {
        parser.Parse(next);
        ADD_FAILURE() << "a lone endif parsed";
    } catch (const GraphSyntaxError& e) {
        EXPECT_STREQ(e.what(), "Error at 3: Unmatched endif directive.");
    }
    StringCharacterReader clean("y = 2;");
    EXPECT_EQ(parser.Parse(clean).Root().lines.size(), 1u);
    // The first parse left a warning, so an empty list shows that warnings do not pile up from one
    // text to the next.
    EXPECT_TRUE(parser.Warnings().empty());
}

TEST(GraphParser, ATextLongerThanOneBlockReadsAsOne)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "a" + std::to_string(i) + " -> b;\r\n";
    text += "c ? 1;";
    EXPECT_EQ(ErrorOf(text), "Error at 201: Unexpected character: '?'.");
}
