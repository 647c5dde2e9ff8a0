#pragma once
// Turns a line submitted in the console into a call of a registered command: the words of the
// line, the command by its lower-case name, the argument count, and every failure reported as
// a console line, never thrown to the console.
#include "engine/console/CommandLine.h"
#include "engine/text/AsciiCase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zividuz::Engine {

class Logger;

// The names of an enumeration a command takes, in declaration order, each with its value.
template <class E> struct CommandEnum;

// An argument the user typed that doesn't fit its declared type.
class CommandArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandParser {
public:
    enum class ArgType { STRING, INTEGER, FLOAT, BOOLEAN, ENUMERATION };

    struct ArgDesc {
        std::string name;
        ArgType type = ArgType::STRING;
        // For ENUMERATION: the names, in declaration order.
        std::vector<std::string> enumNames;
    };

    template <class T> static ArgDesc Arg(std::string name)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            return {std::move(name), ArgType::STRING, {}};
        } else if constexpr (std::is_same_v<T, bool>) {
            return {std::move(name), ArgType::BOOLEAN, {}};
        } else if constexpr (std::is_enum_v<T>) {
            std::vector<std::string> names;
            for (const auto& [n, v] : CommandEnum<T>::values)
                names.emplace_back(n);
            return {std::move(name), ArgType::ENUMERATION, std::move(names)};
        } else if constexpr (std::is_floating_point_v<T>) {
            return {std::move(name), ArgType::FLOAT, {}};
        } else {
            static_assert(std::is_integral_v<T>, "A console argument is text, a number, a switch or an enumeration.");
            return {std::move(name), ArgType::INTEGER, {}};
        }
    }

    struct ArgumentValue {
        int32_t id = 0;
        std::string value;

        const std::string& StringValue() const { return value; }
        // A whole number in the invariant form; white space around it and a leading sign allowed.
        int32_t IntValue() const;
        // A finite number in the invariant form: sign, decimal point, exponent and "," as the
        // group separator of the whole part.
        float FloatValue() const;
        // One of the names (any case) or the number of a named value.
        template <class E> E GetEnumValue() const
        {
            const std::string upper = ToUpperAscii(value);
            for (const auto& [n, v] : CommandEnum<E>::values)
                if (upper == n)
                    return v;
            int32_t number = 0;
            if (ParseInt(value, number))
                for (const auto& [n, v] : CommandEnum<E>::values)
                    if (static_cast<int32_t>(v) == number)
                        return v;
            std::string names;
            for (const auto& [n, v] : CommandEnum<E>::values)
                names += (names.empty() ? "" : ", ") + std::string(n);
            throw CommandArgumentError("Argument " + std::to_string(id) + " expects " + names);
        }
    };

    // The given argument count and the command's arguments (only that many leading entries).
    using CommandLineAction = std::function<void(int32_t, std::span<const ArgumentValue>)>;

    struct Command {
        std::string description;
        int32_t minArguments = 0;
        // Sized to the declared arguments once and shared by every call.
        std::vector<ArgumentValue> argumentValues;
        CommandLineAction action;
    };

    // Listens to the command line until destroyed; `log` (may be null) gets the stack of a
    // failing command.
    CommandParser(CommandLine& commandLine, Logger* log);
    ~CommandParser();
    CommandParser(const CommandParser&) = delete;
    CommandParser& operator=(const CommandParser&) = delete;

    // Every argument required.
    void Add(std::string_view mnemonic, CommandLineAction action, std::vector<ArgDesc> types);
    // A name registered twice is a programming error (std::logic_error).
    void Add(std::string_view mnemonic, CommandLineAction action, int32_t minArguments, std::vector<ArgDesc> types);

    // The usage text of the command registered under exactly that key.
    std::string GetCommandDescription(std::string_view name) const;
    const std::vector<std::string>& GetMnemonics() const { return mnemonics; }

    void OnCommandEnter(CommandLine& sender, const std::string& text);

    static std::string GenerateDescription(std::string_view mnemonic, int32_t minArguments,
                                           const std::vector<ArgDesc>& types);
    // Split at every run of white space not preceded by a backslash.
    static std::vector<std::string> SplitWords(std::string_view text);
    // Removes the backslash in front of every white-space character.
    static std::string Unescape(std::string_view word);
    static bool ParseInt(std::string_view text, int32_t& value);

private:
    CommandLine& commandLine;
    Logger* log;
    CommandLine::CommandLineEvent::Token subscription = 0;
    std::map<std::string, Command, std::less<>> commands;
    std::vector<std::string> mnemonics;
};

} // namespace Zividuz::Engine
