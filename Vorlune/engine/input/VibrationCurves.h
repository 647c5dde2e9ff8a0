#pragma once
// The game's rumbles, one setting each.
#include "engine/input/VibrationSetting.h"

#include <span>
#include <string_view>
#include <utility>

namespace Zividuz::Engine {

struct VibrationCurves {
    static const VibrationSetting grab, cobweb, cobwebCapture, wiggling, eating, decapitation, lightBending,
        lightBendingOff, spikeArmor, spikeArmorOff, spikeArmorImpale, keratosis, keratosisOff, hurt, dash,
        dashNoTarget, tentacleVortex, tentacleVortexReturn, explosion, upgrade, impersonationLaunch, impersonation,
        shoot, taserShoot, flamethrowerShoot, test;

    // Every setting with its name, in table order.
    static std::span<const std::pair<std::string_view, const VibrationSetting*>> All();
};

} // namespace Zividuz::Engine
