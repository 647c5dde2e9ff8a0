#pragma once
// How a grid of gate bodies is laid out over its rectangle.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects::Components {

enum class GateBodiesRoundMode : int32_t {
    FLOOR = 0,
    ROUND = 1,
    CEILING = 2,
};

struct GateBodiesConfig {
    // Half the grid's spacing, in pixels.
    int32_t unitRadius = 8;
    // Larger than unitRadius, so neighbouring circles overlap and nothing slips between them.
    float unitRealRadius = 11.0f;
    float unitRaycastRadius = 1.0f;
    GateBodiesRoundMode horizontalRounding = GateBodiesRoundMode::FLOOR;
    GateBodiesRoundMode verticalRounding = GateBodiesRoundMode::FLOOR;
    bool initiallyActive = true;

    // Owners copy it and change what they need.
    static const GateBodiesConfig Default;

    bool operator==(const GateBodiesConfig&) const = default;
};

void DescribeType(Reflection::TypeBuilder<GateBodiesRoundMode>& type);
void DescribeType(Reflection::TypeBuilder<GateBodiesConfig>& type);

} // namespace Zividuz::Gameplay::Objects::Components
