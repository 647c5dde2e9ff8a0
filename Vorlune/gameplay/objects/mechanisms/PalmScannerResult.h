#pragma once
// What a palm reader tells of the hand laid on it, sent as its node's value.
#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class PalmScannerResult : int32_t { NONE = 0, ALIEN = 1, IMPERSONATION = 2, ULTIMATE_IMPERSONATION = 3 };

} // namespace Zividuz::Gameplay::Objects
