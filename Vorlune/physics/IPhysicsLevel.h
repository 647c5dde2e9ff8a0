#pragma once
#include "physics/ICollisionLayer.h"

namespace Zividuz::Physics {

// What the physics engine needs of a loaded level.
class IPhysicsLevel {
public:
    virtual ~IPhysicsLevel() = default;
    virtual ICollisionLayer* ForegroundLayer() = 0;
};

} // namespace Zividuz::Physics
