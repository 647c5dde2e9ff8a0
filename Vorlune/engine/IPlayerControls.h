#pragma once

namespace Zividuz::Engine {

// What the host calls of the player's control layouts.
class IPlayerControls {
public:
    virtual ~IPlayerControls() = default;
    virtual void FrameUpdate() = 0;
    // The active control scheme polls its key combinations (when there is one).
    virtual void PollActiveScheme() = 0;
};

} // namespace Zividuz::Engine
