#pragma once
#include <cstdint>

namespace Zividuz::Engine::UI {

// Which menus a style variant serves; a variant applies when it shares a bit with the request.
enum class StylesheetContext : uint8_t {
    ANY = 255,
    MAIN_MENU = 1,
    PAUSE_MENU = 2,
};

constexpr bool SharesFlag(StylesheetContext a, StylesheetContext b)
{
    return (static_cast<uint8_t>(a) & static_cast<uint8_t>(b)) != 0;
}

} // namespace Zividuz::Engine::UI
