#include "engine/localization/FontLocalization.h"

namespace Zividuz::Engine {

// Resolved on first use, so the token file is read when a font is first asked for.
const LocToken& FontLocalization::FONT_DEFAULT()
{
    static const LocToken token = LocToken::Create("font_default");
    return token;
}

const LocToken& FontLocalization::FONT_MENU_LARGE()
{
    static const LocToken token = LocToken::Create("font_menu_large");
    return token;
}

const LocToken& FontLocalization::FONT_MENU_SMALL()
{
    static const LocToken token = LocToken::Create("font_menu_small");
    return token;
}

const LocToken& FontLocalization::FONT_SMALL()
{
    static const LocToken token = LocToken::Create("font_small");
    return token;
}

} // namespace Zividuz::Engine
