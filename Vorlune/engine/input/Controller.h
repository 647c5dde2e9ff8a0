#pragma once
// The intentions that drive a character: movement, aim and a row of action flags. The
// player's controls and every AI controller fill the same fields.
#include "ControllerAimMode.h"

namespace Zividuz::Engine {

class Controller {
public:
    virtual ~Controller() = default;

    virtual void Update() = 0;
    virtual void DrawDebug() = 0;
    virtual void Reset() = 0;

    bool IsAimMode(ControllerAimMode mode) const
    {
        return (static_cast<int>(aimMode) & static_cast<int>(mode)) != 0;
    }
    // No movement and no action; sneaking, the aim and the aim mode stay.
    void ResetValuesToDefault()
    {
        x = y = 0.0f;
        isDefaultAim = isMoving = isRotating = isAlarmed = interaction = interactionTrigger = false;
        interactionSpecial = offensiveAction = defensiveAction = utilityAction = splitAction = false;
        impersonation = isRunning = isDroppingWeapon = isSwitching = false;
    }

    float x = 0.0f; // movement, y down
    float y = 0.0f;
    float aimX = 0.0f;
    float aimY = 0.0f;
    bool isDefaultAim = false;
    bool isMoving = false;
    bool isRotating = false;
    bool isAlarmed = false;
    bool interaction = false;
    bool interactionTrigger = false;
    bool interactionSpecial = false;
    bool offensiveAction = false;
    bool defensiveAction = false;
    bool utilityAction = false;
    bool splitAction = false;
    bool impersonation = false;
    bool isSneaking = false;
    bool isRunning = false;
    bool isDroppingWeapon = false;
    bool isSwitching = false;
    ControllerAimMode aimMode = ControllerAimMode::NONE;
};

} // namespace Zividuz::Engine
