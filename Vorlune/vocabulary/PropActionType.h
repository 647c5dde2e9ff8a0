/*
 * Numbers the prop actions from 0 and gives the lack of one its own value.
 */
#pragma once
// What prop a human uses.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class PropActionType : int32_t {
    // Below zero, so it must be ruled out before an action is used as an index.
    NONE = -1,
    SITTING_AT_COMPUTER = 0,
    SITTING_ON_TOILET = 1,
    SITTING_VISAVIS = 2,
    PLAYING_VIDEOGAME = 3,
    COUNT = 4,
};

void DescribeType(Reflection::TypeBuilder<PropActionType>& type);

} // namespace Zividuz::Gameplay::Objects
