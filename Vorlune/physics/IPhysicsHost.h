#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// What the physics world reads of the game world and engine that own it.
class IPhysicsHost {
public:
    virtual ~IPhysicsHost() = default;
    // The engine's game time in seconds.
    virtual double Time() const = 0;
    // The engine's count of fixed physics steps.
    virtual std::uint64_t CurrentPhysicsFrame() const = 0;
};

} // namespace Zividuz::Physics
