/*
 * An abstract per-update hook whose virtual destructor allows deletion through the interface.
 */
#pragma once

namespace Zividuz::Engine {

class IKeyCombinationManager {
public:
    virtual ~IKeyCombinationManager() = default;
    virtual void Update() = 0;
};

} // namespace Zividuz::Engine
