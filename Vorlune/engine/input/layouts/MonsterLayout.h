/*
 * Declares the creature's layout, whose action references point at objects owned by the
 * ControlsLayout base. They stay valid for the layout's lifetime and are bound in declaration
 * order.
 */
#pragma once
// The creature's controls.
#include "PlayerControlsLayout.h"

#include "engine/time/SweepVector2.h"

namespace Zividuz::Engine {

class ConfigurationFile;
class IEngineTime;

class MonsterLayout final : public PlayerControlsLayout {
public:
    MonsterLayout(const IEngineTime& time, ConfigurationFile& settings, KeyCombinationManager& manager);

    void ProcessControls(PlayerControls& controls) override;
    void UpdateInFrame(PlayerControls& controls) override;

    KeyCombinationEntryVariants& move;
    KeyCombinationEntryVariants& look;
    KeyCombinationEntryVariants& tentacle;
    KeyCombinationEntryVariants& grab;
    KeyCombinationEntryVariants& roar;
    KeyCombinationEntryVariants& offensive;
    KeyCombinationEntryVariants& defensive;
    KeyCombinationEntryVariants& interact;
    KeyCombinationEntryVariants& impersonation;
    // The gamepad aim: target is the latest smoothed stick, and current is what reaches the
    // controller, with Y negated.
    SweepVector2 padGrabAim;
    ConfigurationFile& settings;
    // Smoothed stick kept between gamepad steps and zeroed by each mouse and keyboard step.
    Framework::Vector2 aimStick;

private:
    void ProcessGamepadControls(PlayerControls& c);
    void ProcessMouseKeyboardControls(PlayerControls& c);
};

} // namespace Zividuz::Engine
