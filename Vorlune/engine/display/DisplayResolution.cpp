/*
 * Turns a window size into its settings text and back, with "desktop" standing for (0, 0).
 */
#include "engine/display/DisplayResolution.h"

#include "engine/configuration/SettingsText.h"

namespace Zividuz::Engine {

std::string DisplayResolution::ToString() const
{
    if (width == 0 || height == 0)
        return "desktop";
    return std::to_string(width) + "x" + std::to_string(height);
}

bool DisplayResolution::FromString(std::string_view text, DisplayResolution& value)
{
    // Set first, so that each failing return below leaves the desktop size in value.
    value = desktop;
    if (text == "desktop")
        return true;
    const std::size_t x = text.find('x');
    // A second "x" fails here: "1280x720x2" never reaches the integer parsing.
    if (x == std::string_view::npos || text.find('x', x + 1) != std::string_view::npos)
        return false;
    const std::optional<int32_t> w = SettingsText::ParseInt(text.substr(0, x));
    const std::optional<int32_t> h = SettingsText::ParseInt(text.substr(x + 1));
    if (!w || !h)
        return false;
    value = {*w, *h};
    return true;
}

} // namespace Zividuz::Engine
