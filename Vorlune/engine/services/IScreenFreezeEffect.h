/*
 * Lets a holder switch the effect off without knowing its class.
 */
#pragma once

namespace Zividuz::Engine {

class IScreenFreezeEffect {
public:
    virtual ~IScreenFreezeEffect() = default;
    virtual void SwitchOff() = 0;
};

} // namespace Zividuz::Engine
