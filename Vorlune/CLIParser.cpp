/*
 * Turns the argument list into a map from option to value, out of which ConsumeArgument moves each
 * entry, so an option can be taken once per Parse. Unknown words are skipped.
 */
#include "CLIParser.h"

namespace Zividuz {

void CLIParser::Parse(std::span<const std::string> args)
{
    arguments.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        CLIArgument key;
        if (arg == "-level")
            key = CLIArgument::LEVEL;
        else if (arg == "-runmod")
            key = CLIArgument::RUNMOD;
        else if (arg == "-delay")
            key = CLIArgument::DELAY;
        else {
            // This option takes no value; the empty string just marks it as present.
            if (arg == "-disablemods")
                arguments[CLIArgument::DISABLEMODS] = "";
            continue;
        }
        // Stepping i past the value keeps it from being read as an option. An option that ends the
        // line without a value is not stored.
        if (i + 1 < args.size())
            arguments[key] = args[++i];
    }
}

bool CLIParser::ConsumeArgument(CLIArgument key, std::string& value)
{
    const auto it = arguments.find(key);
    if (it == arguments.end())
        return false;
    value = std::move(it->second);
    arguments.erase(it);
    return true;
}

bool CLIParser::ConsumeArgument(CLIArgument key)
{
    std::string ignored;
    return ConsumeArgument(key, ignored);
}

} // namespace Zividuz
