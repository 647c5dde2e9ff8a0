#pragma once
// What an explosion does to a body's owner besides hurting it. The owners' classes implement
// these beside GameObject, and the world's explosion handler finds them with a cast.
#include "Vector2.h"

#include <algorithm>

namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Gameplay {

// An obstacle that a blast tears off its anchors.
class IExplodingObstacle {
public:
    virtual ~IExplodingObstacle() = default;
    // Tears the obstacle off in the force's direction, the force limited to that length.
    virtual void Unattach(Framework::Vector2 force, Physics::Body& part, float strength, float maxForceLength) = 0;
};

// A container that a blast sets spinning.
class ISpinningContainer {
public:
    static constexpr float maxSpin = 10.0f;
    virtual ~ISpinningContainer() = default;
    virtual float Spin() const = 0;
    virtual void SetSpin(float spin) = 0;
    // A blast's sideways push, kept within ±maxSpin.
    void AddSpin(float push) { SetSpin(std::clamp(Spin() + push, -maxSpin, maxSpin)); }
};

// A prop that a blast breaks.
class IDestructibleProp {
public:
    virtual ~IDestructibleProp() = default;
    virtual void Destroy(Framework::Vector2 force, Framework::Vector2 position) = 0;
};

} // namespace Zividuz::Gameplay
