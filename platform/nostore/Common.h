#pragma once
#include "PlatformEnums.h"
#include <cstdint>
#include <span>
#include <string>

namespace PlatformAPI {

// Shared by the storefront back ends.
class Common {
public:
    // The name the storefronts know the achievement by; empty for COUNT and any other value.
    static std::string PlatformAchievementToAPI(PlatformAchievement achievement);
    // Index of the first zero byte, or the length when there is none.
    static std::int32_t ZeroTerminatedLength(std::span<const std::uint8_t> buffer);
};

} // namespace PlatformAPI
