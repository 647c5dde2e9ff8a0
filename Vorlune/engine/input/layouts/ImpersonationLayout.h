#pragma once
// The controls of a possessed human.
#include "PlayerControlsLayout.h"

namespace Zividuz::Engine {

class ConfigurationFile;

class ImpersonationLayout final : public PlayerControlsLayout {
public:
    // The position of the gamepad entry in each movement action.
    static constexpr int gamepadIndex = 1;

    ImpersonationLayout(ConfigurationFile& settings, KeyCombinationManager& manager);

    void ProcessControls(PlayerControls& controls) override;
    void UpdateInFrame(PlayerControls&) override {}
    // Points the movement actions' gamepad entries at the d-pad, the left stick, or (any
    // other code) the right stick.
    void ConfigureMovement(GameKeyCode newConfig);

    KeyCombinationEntryVariants& moveLeft;
    KeyCombinationEntryVariants& moveRight;
    KeyCombinationEntryVariants& moveUp;
    KeyCombinationEntryVariants& moveDown;
    KeyCombinationEntryVariants* look = nullptr;
    KeyCombinationEntryVariants* run = nullptr;
    KeyCombinationEntryVariants* interact = nullptr;
    KeyCombinationEntryVariants* offensive = nullptr;
    KeyCombinationEntryVariants* defensive = nullptr;
    KeyCombinationEntryVariants* endHuman = nullptr;
    ConfigurationFile& settings;
    Framework::Vector2 aimStick;
};

} // namespace Zividuz::Engine
