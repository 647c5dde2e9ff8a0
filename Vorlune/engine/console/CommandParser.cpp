/*
 * Turns a submitted console line into a call of a registered action. Add stores each command under
 * its lowercase name with its argument limits and usage text. OnCommandEnter then splits the line
 * into words, finds the command, checks the number of arguments and passes them on as text.
 * Conversion to numbers happens when the action asks for it, and a failure there comes back as an
 * exception that is caught and printed.
 */
#include "engine/console/CommandParser.h"

#include "engine/output/CrashLog.h"
#include "engine/output/Logger.h"
#include "engine/output/Out.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace Zividuz::Engine {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The markers of a usage text; the console draws them where its font has them.
constexpr std::string_view open = "\u0380", close = "\u0370";

} // namespace

// The whole text has to be a number, so "12abc" fails; value may already hold 12 by then, and
// callers should use it only on success.
bool CommandParser::ParseInt(std::string_view text, int32_t& value)
{
    text = Trim(text);
    // from_chars takes no plus sign, so it is removed here. In "+-5" it stays and makes the parse
    // fail.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

int32_t CommandParser::ArgumentValue::IntValue() const
{
    int32_t number = 0;
    if (!ParseInt(value, number))
        throw CommandArgumentError("Argument " + std::to_string(id) + " expects integer.");
    return number;
}

// Copies the text without its group commas and parses the copy: "1,234.5" is read as 1234.5. The
// commas are not checked for groups of three.
float CommandParser::ArgumentValue::FloatValue() const
{
    const auto fail = [this] { return CommandArgumentError("Argument " + std::to_string(id) + " expects float."); };
    std::string_view text = Trim(value);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    // Group separators belong to the whole part only, never first.
    std::string plain;
    bool inWholePart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' || c == 'e' || c == 'E')
            inWholePart = false;
        if (c == ',') {
            // Throws for a comma before the first digit, as in ",5" or "-,5", and for one after
            // the point or exponent, as in "1.2,3".
            if (!inWholePart || plain.empty() || plain == "-")
                throw fail();
            continue;
        }
        plain.push_back(c);
    }
    float number = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    // from_chars also reads words such as "inf" and "nan", which the finite test turns away.
    if (plain.empty() || result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(number))
        throw fail();
    return number;
}

// Cuts at runs of blanks, except that a blank right after a backslash stays in its word. The
// backslashes are kept for Unescape. The list has at least one word, which is empty for an empty
// text; a trailing blank would add an empty word, so the caller trims first.
std::vector<std::string> CommandParser::SplitWords(std::string_view text)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsSpace(text[i]) && (i == 0 || text[i - 1] != '\\')) {
            while (i + 1 < text.size() && IsSpace(text[i + 1]))
                ++i;
            words.emplace_back();
            continue;
        }
        words.back().push_back(text[i]);
    }
    return words;
}

std::string CommandParser::Unescape(std::string_view word)
{
    std::string plain;
    for (size_t i = 0; i < word.size(); ++i)
        if (!(word[i] == '\\' && i + 1 < word.size() && IsSpace(word[i + 1])))
            plain.push_back(word[i]);
    return plain;
}

CommandParser::CommandParser(CommandLine& commandLine, Logger* log) : commandLine(commandLine), log(log)
{
    // The callback holds this object until the destructor removes it, so the command line must
    // outlive the parser.
    subscription = commandLine.OnCommandEnter.Add(
        [this](CommandLine& sender, const std::string& text) { OnCommandEnter(sender, text); });
}

CommandParser::~CommandParser()
{
    commandLine.OnCommandEnter.Remove(subscription);
}

void CommandParser::Add(std::string_view mnemonic, CommandLineAction action, std::vector<ArgDesc> types)
{
    // Without a minimum, all declared arguments are required. The count is taken before the call,
    // because types is moved there and arguments have no fixed order of evaluation.
    const auto count = static_cast<int32_t>(types.size());
    Add(mnemonic, std::move(action), count, std::move(types));
}

void CommandParser::Add(std::string_view mnemonic, CommandLineAction action, int32_t minArguments,
                        std::vector<ArgDesc> types)
{
    std::string key = ToLowerAscii(mnemonic);
    // Tested before anything is stored, so a refused name leaves the earlier command untouched.
    if (commands.contains(key))
        throw std::logic_error("The console command " + key + " is registered twice.");
    Command command;
    command.description = GenerateDescription(mnemonic, minArguments, types);
    command.minArguments = minArguments;
    // One slot for each declared argument; the number of slots later serves as the upper limit.
    command.argumentValues.resize(types.size());
    command.action = std::move(action);
    // Copied here because the next line moves the key away.
    mnemonics.push_back(key);
    commands.emplace(std::move(key), std::move(command));
}

std::string CommandParser::GetCommandDescription(std::string_view name) const
{
    const auto found = commands.find(name);
    return found != commands.end() ? found->second.description : "Unknown command: " + std::string(name);
}

std::string CommandParser::GenerateDescription(std::string_view mnemonic, int32_t minArguments,
                                               const std::vector<ArgDesc>& types)
{
    std::string text = std::string(mnemonic) + " " + std::string(open);
    for (size_t i = 0; i < types.size(); ++i) {
        const ArgDesc& arg = types[i];
        if (i > 0)
            text += " ";
        // Arguments past the minimum are marked as optional. Leaving out the colour markers and
        // type signs, a required integer "count" reads "[count:integer]" and an optional one
        // "[?count:integer]".
        text += static_cast<int32_t>(i) < minArguments ? "[" : "[?";
        text += std::string(close) + arg.name + std::string(open) + ":";
        switch (arg.type) {
        case ArgType::STRING: text += "\u03A0string"; break;
        case ArgType::INTEGER: text += "\u03B0integer"; break;
        case ArgType::FLOAT: text += "\u03C0float"; break;
        case ArgType::ENUMERATION:
            text += "\u03D0";
            for (size_t n = 0; n < arg.enumNames.size(); ++n)
                text += (n > 0 ? "," : "") + arg.enumNames[n];
            break;
        case ArgType::BOOLEAN: break;
        }
        text += std::string(open) + "]";
    }
    return text + std::string(close);
}

void CommandParser::OnCommandEnter(CommandLine&, const std::string& text)
{
    std::vector<std::string> words = SplitWords(Trim(text));
    // SplitWords returns at least one word, so front() is valid even for a line of blanks.
    const std::string name = ToLowerAscii(words.front());
    const auto found = commands.find(name);
    if (found == commands.end()) {
        Out::Error("Unknown command:", name);
        return;
    }
    Command& command = found->second;
    // The first word is the command's name and does not count as an argument.
    const auto given = static_cast<int32_t>(words.size()) - 1;
    const auto declared = static_cast<int32_t>(command.argumentValues.size());
    if (given < command.minArguments || given > declared) {
        if (command.minArguments == declared)
            Out::Error("Command", name, "expects", declared, "arguments, got", given);
        else
            Out::Error("Command", name, "expects", command.minArguments, "to", declared, "arguments, got", given);
        return;
    }
    // Numbered from 1 for the error messages. Escapes are undone only now, after the split, or the
    // kept blanks would have divided the word.
    for (int32_t i = 0; i < given; ++i)
        command.argumentValues[static_cast<size_t>(i)] = {i + 1, Unescape(words[static_cast<size_t>(i) + 1])};
    try {
        // The slots are reused by each call of the command, so the span ends at the given count
        // and hides values left from a longer call. An action that needs the arguments later has
        // to copy them.
        command.action(given, std::span<const ArgumentValue>(command.argumentValues.data(), static_cast<size_t>(given)));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A wrong argument type also ends here, so it prints a message and the console goes on.
        Out::Error("An exception occured:", CrashLog::FailureText(failure));
        if (log)
            log->LogLine(CrashLog::StackTraceOf(failure));
    }
}

} // namespace Zividuz::Engine
