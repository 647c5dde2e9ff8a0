/*
 * Names the command-line options by which CLIParser stores its values.
 */
#pragma once
#include <cstdint>

namespace Zividuz {

enum class CLIArgument : int32_t { LEVEL = 0, RUNMOD = 1, DISABLEMODS = 2, DELAY = 3 };

} // namespace Zividuz
