/*
 * Gives each state of the parser a fixed 32-bit number.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Scripting {

enum class ParserMode : int32_t { INDENT = 0, INSTRUCTION = 1, INSTRUCTION_SKIP = 2, COMMENT = 3, DIRECTIVE = 4 };

} // namespace Zividuz::Scripting
