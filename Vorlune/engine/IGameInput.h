#pragma once
#include "GamePad.h"

namespace Zividuz::Engine {

// What the host calls of the input reader (keyboard, mouse, pads).
class IGameInput {
public:
    virtual ~IGameInput() = default;
    // Once per frame; forceRealPosition when the window is inactive or an interface screen is up.
    virtual void FrameUpdate(bool forceRealPosition) = 0;
    // Once per game step.
    virtual void StepUpdate(Framework::GamePadDeadZone deadZone, bool bypassPairedDevices) = 0;
    virtual void MarkMouseCaptured() = 0;
};

} // namespace Zividuz::Engine
