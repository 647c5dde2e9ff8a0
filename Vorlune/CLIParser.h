#pragma once
#include "CLIArgument.h"

#include <map>
#include <span>
#include <string>

namespace Zividuz {

// The options of the command line, taken one by one by the parts that need them. Main thread.
class CLIParser {
public:
    // Replaces what an earlier Parse stored. A repeated option keeps its last value.
    static void Parse(std::span<const std::string> args);

    // Gives the option's value and removes it; false (value untouched) when it is not there.
    static bool ConsumeArgument(CLIArgument key, std::string& value);
    static bool ConsumeArgument(CLIArgument key);

    static bool Has(CLIArgument key) { return arguments.contains(key); }

private:
    static inline std::map<CLIArgument, std::string> arguments;
};

} // namespace Zividuz
