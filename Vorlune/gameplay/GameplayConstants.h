/*
 * Compile-time numbers only: there is no state, no function and nothing to construct, so the
 * values can be used in constant expressions and array sizes. Most stand alone, but a few are tied
 * to a neighbour by arithmetic that is written out by hand, so changing one means changing its
 * partner too. The two tables at the end have one entry per resistance level and share the same
 * indexing.
 */
#pragma once
// Tuning values shared by the gameplay objects.
#include <array>
#include <cstdint>

namespace Zividuz::Gameplay {

struct GameplayConstants {
    static constexpr int32_t maxBaseCharge = 240;
    static constexpr int32_t upgradeCharge = 60;
    static constexpr float maxConcussion = 5.0f;
    static constexpr float concussionFadeSpeed = 0.1f;
    static constexpr float hurtCooldownBreakdownThreshold = 0.2f;
    static constexpr float grabbingMaxBendDistance = 16.0f;
    static constexpr float grabRadius = 20.0f;
    static constexpr float bendExtension = 48.0f;
    static constexpr int32_t maxTauntCellLife = 48;
    static constexpr int32_t maxTauntLife = 100;
    static constexpr int32_t tauntCellFrameDelay = 4;
    static constexpr int32_t tauntCellSeedRange = 3;
    static constexpr int32_t maxHumanHealth = 1000;
    // Half of maxHumanHealth (500 of 1000). The compiler doesn't link the two, so a new maximum
    // leaves this threshold where it is.
    static constexpr int32_t humanHealthWarning = 500;
    static constexpr int32_t humanBurnDamage = 200;
    static constexpr int32_t maxZombieHumanHealth = 2000;
    static constexpr int32_t maxDrowningFrames = 120;
    static constexpr int32_t humanBaseHealthUnit = 100;
    static constexpr int32_t humanCorpseFlingDamage = 5;
    static constexpr float humanCorpseDamagingFlingVelocity = 15.0f;
    static constexpr float armoredHumanDamageScaler = 0.5f;
    static constexpr float humanRipApartSpeed = 8.0f;
    static constexpr int32_t sentryDroneBulletsPerHealthTier = 16;
    static constexpr float mechImpersonatedBulletVulnerability = 1.8f;
    static constexpr float mechBulletVulnerability = 2.5f;
    static constexpr int32_t aiOffCameraDeactivationFrames = 240;
    static constexpr float lightBendingDistanceCostMultiplier = 0.5f;
    static constexpr int32_t lightBendingBaseChargeCost = 1;
    static constexpr int32_t lightBendingBypassCost = 2;
    static constexpr int32_t spikeArmorBaseChargeCost = 40;
    // The reciprocal of spikeArmorBaseChargeCost: 1 / 40 = 0.025. Recompute it whenever the cost
    // changes.
    static constexpr float invSpikeArmorBaseChargeCost = 0.025f;
    static constexpr float monsterMaxBurning = 120.0f;
    static constexpr float monsterBaseBurnRate = 1.0f;
    static constexpr float monsterBurnBuildupRate = 1.0f;
    static constexpr float monsterMaxBurnBuildup = 1.0f;
    // The reciprocal of monsterMaxBurnBuildup, equal to it only because that maximum is 1.
    static constexpr float invMonsterMaxBurnBuildup = 1.0f;
    static constexpr float shieldVulnerabilityPeriodAfterChangingDirection = 0.25f;
    static constexpr float shootingDelayAfterChangingDirection = 0.5f;
    static constexpr float sentrySeatingDetectionRange = 150.0f;

    // Indexed by the monster's resistance level 0, 1, 2.
    static constexpr std::array<float, 3> monsterBurnResistancePerLevel = {1.0f, 0.5f, 0.5f};
    // Level 0 is 1.0, as in the table above, and the array has three entries, so an index must
    // stay within 0 to 2.
    static constexpr std::array<float, 3> monsterBurnBuildupResistancePerLevel = {1.0f, 0.04f, 0.02f};
};

} // namespace Zividuz::Gameplay
