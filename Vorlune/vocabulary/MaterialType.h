#pragma once
#include <cstdint>

namespace Zividuz::Scene {

// Surface material of sprites and tiles (stored in one byte in files), with the channel codes
// of multichannel sprites at the top of the range.
enum class MaterialType : int32_t {
    CONCRETE = 0,
    DIRT = 1,
    METAL = 2,
    WET = 3,
    BUSH_DRY = 4,
    BUSH_WET = 5,
    WOOD = 6,
    BLOOD = 7,
    BLOOD_MONSTER = 8,
    GLASS = 9,
    COUNT = 10,
    MULTICHANNEL_B = 253,
    MULTICHANNEL_G = 254,
    MULTICHANNEL_R = 255,
};

} // namespace Zividuz::Scene
