#pragma once

namespace Zividuz::Engine {

// What the host calls of the key-combination trees; KeyCombinationManager implements it.
class IKeyCombinationManager {
public:
    virtual ~IKeyCombinationManager() = default;
    // Once per game step, right after the input's step update.
    virtual void Update() = 0;
};

} // namespace Zividuz::Engine
