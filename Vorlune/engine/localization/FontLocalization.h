#pragma once
// The tokens whose texts name the fonts of each language.
#include "engine/localization/LocToken.h"

namespace Zividuz::Engine {

struct FontLocalization {
    static const LocToken& FONT_DEFAULT();
    static const LocToken& FONT_MENU_LARGE();
    static const LocToken& FONT_MENU_SMALL();
    static const LocToken& FONT_SMALL();
};

} // namespace Zividuz::Engine
