#pragma once
#include <cstdint>

namespace Zividuz::Engine {

// The stage a post-processing effect runs in: the first two before the interface is drawn,
// the rest after it.
enum class PostprocessingOrder : int32_t { PRE_UI = 0, SKILL_FEEDBACK = 1, PRE_LUT = 2, LUT = 3, POST_LUT = 4 };

} // namespace Zividuz::Engine
