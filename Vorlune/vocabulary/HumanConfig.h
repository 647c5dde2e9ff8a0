#pragma once
#include "vocabulary/ArmorType.h"
#include "vocabulary/PropActionType.h"

#include <cstdint>
#include <string>

namespace Zividuz::Gameplay::Objects {

// How a human taken from the pool is dressed and what it does.
struct HumanConfig {
    std::string weaponType;
    int32_t facingDirection = 0;
    bool isScientist = false;
    bool hasAntenna = false;
    ArmorType armor = ArmorType::NONE;
    PropActionType propAction = PropActionType::NONE;
    float color = 0;
    int32_t model = 0;

    bool operator==(const HumanConfig&) const = default;
};

} // namespace Zividuz::Gameplay::Objects
