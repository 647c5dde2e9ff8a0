/*
 * Builds a fixed set of two-motor envelopes and lists them by name. A setting is read-only data:
 * VibrationSweep copies and scales its levels and marks when it starts one, and uses the priority
 * and the overtake flag to decide whether it may start. With ramps on, a motor slides from the
 * first level to the second by the first mark and on to the third by the second mark; from then on
 * it is silent, whatever the third level.
 */
#include "engine/input/VibrationCurves.h"

#include <array>

namespace Zividuz::Engine {

namespace {
// Levels and marks are given start, middle, end and first, second.
constexpr VibrationSetting Make(int priority, bool overtake, bool ramps, std::array<float, 3> hi, std::array<float, 2> hiMarks,
                      std::array<float, 3> low, std::array<float, 2> lowMarks)
{
    // The constructor takes both level arrays before both mark arrays, while the table lines keep
    // each motor's levels and marks together. Swapping the marks of the two motors would still
    // compile, as the types match.
    return VibrationSetting(priority, hi, low, hiMarks, lowMarks, overtake, ramps);
}
} // namespace

const VibrationSetting VibrationCurves::grab = Make(1, true, true, {0, 0.3f, 0}, {0.1f, 0.2f}, {0, 0.2f, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::cobweb = Make(5, true, true, {0.2f, 0.1f, 0}, {0.1f, 0.5f}, {0, 0.2f, 0}, {0.1f, 0.5f});
const VibrationSetting VibrationCurves::cobwebCapture = Make(1, true, true, {0, 0.3f, 0}, {0.1f, 0.2f}, {0, 0.2f, 0}, {0.1f, 0.2f});
// Without overtake, a request repeated during the rumble is ignored instead of restarting it;
// constant restarts would hold the level near its starting 0.
const VibrationSetting VibrationCurves::wiggling = Make(5, false, true, {0, 0.2f, 0}, {0.1f, 0.2f}, {0, 0.1f, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::eating = Make(1, true, true, {0.5f, 0.5f, 0}, {0.1f, 0.2f}, {1, 1, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::decapitation = Make(1, true, true, {0, 0.5f, 0.5f}, {0.2f, 0.3f}, {0, 1, 1}, {0.2f, 0.3f});
const VibrationSetting VibrationCurves::lightBending = Make(3, true, true, {0, 0, 0}, {0.3f, 0.6f}, {0, 0.15f, 0}, {0.3f, 0.6f});
const VibrationSetting VibrationCurves::lightBendingOff = Make(3, true, true, {0, 0, 0}, {0.15f, 0.4f}, {0, 0.15f, 0}, {0.15f, 0.4f});
const VibrationSetting VibrationCurves::spikeArmor = Make(3, true, true, {0, 0, 0}, {0.3f, 0.6f}, {0, 0.15f, 0}, {0.3f, 0.6f});
const VibrationSetting VibrationCurves::spikeArmorOff = Make(3, true, true, {0, 0, 0}, {0.15f, 0.4f}, {0, 0.15f, 0}, {0.15f, 0.4f});
const VibrationSetting VibrationCurves::spikeArmorImpale = Make(3, true, true, {0, 0.3f, 0}, {0.1f, 0.2f}, {0, 0.2f, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::keratosis = Make(3, true, true, {0, 0, 0}, {0.3f, 0.6f}, {0, 0.15f, 0}, {0.3f, 0.6f});
const VibrationSetting VibrationCurves::keratosisOff = Make(3, true, true, {0, 0, 0}, {0.15f, 0.4f}, {0, 0.15f, 0}, {0.15f, 0.4f});
// A first mark of 0 skips the first ramp: the high motor starts at 0.3 and is down to 0.15 after
// 0.1 s.
const VibrationSetting VibrationCurves::hurt = Make(1, true, true, {0.3f, 0.3f, 0}, {0, 0.2f}, {0.2f, 0.2f, 0}, {0, 0.2f});
const VibrationSetting VibrationCurves::dash = Make(1, true, true, {0.5f, 0.5f, 0}, {0.1f, 0.2f}, {1, 1, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::dashNoTarget = Make(2, true, true, {0.2f, 0.2f, 0}, {0.1f, 0.2f}, {0.2f, 0.2f, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::tentacleVortex = Make(1, true, true, {0.3f, 0, 0}, {0.5f, 1}, {1, 0.2f, 0}, {0.5f, 1});
const VibrationSetting VibrationCurves::tentacleVortexReturn = Make(1, true, true, {0.3f, 0, 0}, {0.1f, 0.2f}, {1, 0.2f, 0}, {0.1f, 0.2f});
// Priority 0 is the lowest number in the table, so this replaces whichever of these is playing.
// The high motor ends at 0.4 s and the low one at 0.7 s, which sets the length.
const VibrationSetting VibrationCurves::explosion = Make(0, true, true, {0.5f, 0.5f, 0}, {0.2f, 0.4f}, {1, 1, 0}, {0.5f, 0.7f});
const VibrationSetting VibrationCurves::upgrade = Make(5, true, true, {0, 0, 0}, {0.2f, 0.4f}, {0, 0.3f, 0}, {1, 2});
const VibrationSetting VibrationCurves::impersonationLaunch = Make(2, true, true, {0.15f, 0, 0}, {0.1f, 0.2f}, {0.5f, 0.2f, 0}, {0.1f, 0.2f});
const VibrationSetting VibrationCurves::impersonation = Make(2, true, true, {0.15f, 0.12f, 0}, {1, 1.5f}, {0.5f, 0.4f, 0}, {1, 1.5f});
const VibrationSetting VibrationCurves::shoot = Make(6, true, true, {0.5f, 0.5f, 0}, {0, 0.2f}, {1, 1, 0}, {0, 0.2f});
const VibrationSetting VibrationCurves::taserShoot = Make(7, true, true, {0.2f, 0.2f, 0}, {0, 0.2f}, {0.2f, 0.2f, 0}, {0, 0.2f});
const VibrationSetting VibrationCurves::flamethrowerShoot = Make(7, false, true, {0, 0, 0}, {0.15f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.15f, 0.3f});
// Without ramps the levels are steps: 0 until 0.25 s, 1 until 0.5 s, then 0, so the third level is
// never used.
const VibrationSetting VibrationCurves::test = Make(1, true, false, {0, 1, 1}, {0.25f, 0.5f}, {0, 1, 1}, {0.25f, 0.5f});

std::span<const std::pair<std::string_view, const VibrationSetting*>> VibrationCurves::All()
{
    // A new setting needs the 26 raised along with its entry; too large a number would leave null
    // pointers at the end.
    static const std::array<std::pair<std::string_view, const VibrationSetting*>, 26> all{{
        {"grab", &grab}, {"cobweb", &cobweb}, {"cobwebCapture", &cobwebCapture}, {"wiggling", &wiggling},
        {"eating", &eating}, {"decapitation", &decapitation}, {"lightBending", &lightBending},
        {"lightBendingOff", &lightBendingOff}, {"spikeArmor", &spikeArmor}, {"spikeArmorOff", &spikeArmorOff},
        {"spikeArmorImpale", &spikeArmorImpale}, {"keratosis", &keratosis}, {"keratosisOff", &keratosisOff},
        {"hurt", &hurt}, {"dash", &dash}, {"dashNoTarget", &dashNoTarget}, {"tentacleVortex", &tentacleVortex},
        {"tentacleVortexReturn", &tentacleVortexReturn}, {"explosion", &explosion}, {"upgrade", &upgrade},
        {"impersonationLaunch", &impersonationLaunch}, {"impersonation", &impersonation}, {"shoot", &shoot},
        {"taserShoot", &taserShoot}, {"flamethrowerShoot", &flamethrowerShoot}, {"test", &test},
    }};
    return all;
}

} // namespace Zividuz::Engine
