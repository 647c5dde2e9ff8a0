#pragma once
// A window size in the settings; (0, 0) stands for the desktop's own size.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

struct DisplayResolution {
    int32_t width = 0;
    int32_t height = 0;

    static const DisplayResolution desktop;

    // All bits for the desktop, so it sorts after every real size.
    constexpr uint32_t SortKey() const
    {
        if (width == 0 && height == 0)
            return 0xFFFFFFFFu;
        return (static_cast<uint32_t>(width) << 16) + static_cast<uint32_t>(height);
    }
    constexpr bool Equals(const DisplayResolution& other) const { return width == other.width && height == other.height; }
    constexpr int32_t GetHashCode() const
    {
        return static_cast<int32_t>((static_cast<uint32_t>(width) * 16777619u) ^ static_cast<uint32_t>(height));
    }
    constexpr int CompareTo(const DisplayResolution& other) const
    {
        const uint32_t a = SortKey(), b = other.SortKey();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // "desktop" when either side is 0, else width "x" height (1920x1080).
    std::string ToString() const;
    // "desktop" gives (0, 0); otherwise exactly two decimal integers around one "x" (blanks
    // and a sign allowed). Anything else gives (0, 0) and false. The values are not checked
    // further: users of a size ignore sides that are not positive.
    static bool FromString(std::string_view text, DisplayResolution& value);

    friend constexpr bool operator==(const DisplayResolution&, const DisplayResolution&) = default;
};

inline constexpr DisplayResolution DisplayResolution::desktop{0, 0};

} // namespace Zividuz::Engine
