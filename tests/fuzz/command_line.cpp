// The command line on arbitrary arguments (split at each 0 byte): every option found is taken
// exactly once, and the "-delay" value always comes out as a wait from 0 to the cap.
#include "CLIParser.h"
#include "Program.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz;
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    CLIParser::Parse(args);
    for (const CLIArgument key : {CLIArgument::LEVEL, CLIArgument::RUNMOD, CLIArgument::DISABLEMODS, CLIArgument::DELAY}) {
        const bool present = CLIParser::Has(key);
        std::string value;
        if (CLIParser::ConsumeArgument(key, value) != present || CLIParser::Has(key) || CLIParser::ConsumeArgument(key))
            __builtin_trap();
        if (key == CLIArgument::DELAY && present) {
            const int wait = Program::DelayMilliseconds(value);
            if (wait < 0 || wait > Program::maxDelayMilliseconds)
                __builtin_trap();
        }
    }
    return 0;
}
