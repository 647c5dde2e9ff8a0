#pragma once
#include <cstdint>

namespace Zividuz::Physics {

enum class FluidType : std::uint8_t { NONE = 0, WATER = 1, GOO = 2 };

// How deep a body's centre is below the top of the fluid it is in; depth -1 when in none.
struct FluidSubmergence {
    float depth = -1.0f;
    FluidType fluidType = FluidType::NONE;

    void Clear()
    {
        depth = -1.0f;
        fluidType = FluidType::NONE;
    }
    friend bool operator==(const FluidSubmergence&, const FluidSubmergence&) = default;
};

} // namespace Zividuz::Physics
