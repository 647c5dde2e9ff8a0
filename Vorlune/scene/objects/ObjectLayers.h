#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace Zividuz::Scene {

// The update and draw passes of object systems. In the CUSTOM passes a system begins and ends
// its own batch or effect; in the others the caller has begun the shared sprite batch.
enum class ObjectLayers : int32_t {
    UPDATE = 0,
    CUSTOM_LEVEL_BG = 1,
    LEVEL_BG = 2,
    CUSTOM = 3,
    BG1 = 4,
    CUSTOM_BG1 = 5,
    BG2 = 6,
    CUSTOM_BG2 = 7,
    ENEMIES = 8,
    CUSTOM_ENEMIES = 9,
    FG1 = 10,
    CUSTOM_FG1 = 11,
    FG2 = 12,
    CUSTOM_FG2 = 13,
    LIGHT_MASK = 14,
    ADDITIVE = 15,
    TRANSLUCENT = 16,
    UI = 17,
    COUNT = 18,
};

inline constexpr std::size_t objectLayerCount = static_cast<std::size_t>(ObjectLayers::COUNT);

inline constexpr std::array<std::string_view, objectLayerCount> objectLayerNames = {
    "UPDATE", "CUSTOM_LEVEL_BG", "LEVEL_BG", "CUSTOM", "BG1", "CUSTOM_BG1", "BG2", "CUSTOM_BG2", "ENEMIES",
    "CUSTOM_ENEMIES", "FG1", "CUSTOM_FG1", "FG2", "CUSTOM_FG2", "LIGHT_MASK", "ADDITIVE", "TRANSLUCENT", "UI",
};

} // namespace Zividuz::Scene
