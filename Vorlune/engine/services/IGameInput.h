#pragma once
#include "GamePad.h"

namespace Zividuz::Engine {

// What the host calls of the input reader (keyboard, mouse, pads); GameInput implements it.
class IGameInput {
public:
    virtual ~IGameInput() = default;
    // Once per drawn frame; forceRealPosition when the window is inactive or an interface screen is up.
    virtual void UpdateInFrame(bool forceRealPosition) = 0;
    // Once per game step, before the key-combination trees.
    virtual void UpdateInPhysicsFrame(Framework::GamePadDeadZone deadZone, bool bypassPairedTest) = 0;
    // The input switch; every new game mode turns it on.
    virtual void SetMouseCaptured(bool captured) = 0;
    // Once the window exists, at the end of loading.
    virtual void InitMouse() = 0;
    virtual void RemoveListeners() = 0;
};

} // namespace Zividuz::Engine
