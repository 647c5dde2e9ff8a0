/*
 * Converts a window size between its stored value and its settings text. Both directions use the
 * same form, so 1280 by 720 is written as "1280x720" and read back as those numbers.
 */
#include "DisplayResolutionField.h"

namespace Zividuz::Engine {

std::string DisplayResolutionField::ToString() const
{
    const DisplayResolution& v = Value();
    if (v.width == 0 || v.height == 0)
        return "desktop";
    return std::to_string(v.width) + "x" + std::to_string(v.height);
}

bool DisplayResolutionField::FromString(std::optional<std::string_view> text)
{
    if (!text)
        return false;
    DisplayResolution resolution = DisplayResolution::desktop;
    if (*text != "desktop") {
        const std::size_t x = text->find('x');
        // A second 'x' is refused, so "800x600x32" fails before its numbers are looked at.
        if (x == std::string_view::npos || text->find('x', x + 1) != std::string_view::npos)
            return false;
        // Parts that are not numbers fail this setting alone.
        const std::optional<int32_t> width = SettingsText::ParseInt(text->substr(0, x));
        const std::optional<int32_t> height = SettingsText::ParseInt(text->substr(x + 1));
        if (!width || !height)
            return false;
        // Zero is accepted here; "0x600" parses, and ToString gives "desktop" for such a value.
        resolution = {*width, *height};
    }
    SetValues(resolution);
    return true;
}

} // namespace Zividuz::Engine
