#pragma once
// Tells pad families apart by the pad's display name.
#include "graphics/glyphs/ControllerVendorCode.h"

#include <string_view>

namespace Zividuz::Engine {

class GamepadIdentification {
public:
    static constexpr int patternCount = 5;

    // The family of the first pattern that matches the name (case-insensitive); XBOX when
    // none does.
    static ControllerVendorCode IdentifyName(std::string_view displayName);
    // The family of the pad in a framework slot, by its display name.
    static ControllerVendorCode IdentifyGamepad(int slot);
};

} // namespace Zividuz::Engine
