#pragma once
// What a taser's electrode does to a machine it touches that can be shorted out (the sentry
// drone): found with a cast on the touched body's owner, so the weapons never include the
// machines.
namespace Zividuz::Gameplay::Weapons {

class IShortCircuitable {
public:
    virtual ~IShortCircuitable() = default;
    virtual void ShortCircuit() = 0;
};

} // namespace Zividuz::Gameplay::Weapons
