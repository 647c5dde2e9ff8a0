// The words the three behaviours share: a side is blocked by a wall or a ledge.
#pragma once

#include "gameplay/objects/humans/Human.h"

#include <cstdint>

namespace Zividuz::Gameplay::AI::BehaviorTerms {

inline int32_t Sign(float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; }
inline bool BlockedLeft(const Objects::Human& h) { return h.isNearWallOnLeft || h.isOnLeftEdge; }
inline bool BlockedRight(const Objects::Human& h) { return h.isNearWallOnRight || h.isOnRightEdge; }
inline bool Blocked(const Objects::Human& h, int32_t direction)
{
    return (direction > 0 && BlockedRight(h)) || (direction < 0 && BlockedLeft(h));
}

} // namespace Zividuz::Gameplay::AI::BehaviorTerms
