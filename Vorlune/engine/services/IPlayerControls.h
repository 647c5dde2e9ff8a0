#pragma once

namespace Zividuz::Engine {

// What the host calls of the player's control layouts; PlayerControls implements it.
class IPlayerControls {
public:
    virtual ~IPlayerControls() = default;
    // Once per drawn frame, after the input's.
    virtual void UpdateInFrame() = 0;
    // The active control scheme polls its key combinations (when there is one).
    virtual void Poll() = 0;
    virtual void RemoveListeners() = 0;
};

} // namespace Zividuz::Engine
