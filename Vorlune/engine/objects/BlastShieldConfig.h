/*
 * Holds a flag and a charge that start off and at zero.
 */
#pragma once
#include <cstdint>

namespace Zividuz::Engine {

struct BlastShieldConfig {
    bool isOn = false;
    int32_t charge = 0;
};

} // namespace Zividuz::Engine
